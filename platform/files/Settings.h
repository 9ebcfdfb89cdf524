// Settings: named configuration values (keys, secrets, server addresses, folders), never hard-coded
// in the game and never logged.
//
// A value is looked up, first match wins:
//   1. an override made with `set` (tests);
//   2. the environment variable `RABBIT_<NAME>` (an empty variable counts as set, to the empty text);
//   3. the member `<NAME>` of the JSON config file: the file named by the environment variable
//      `RABBIT_CONFIG`, else `$XDG_CONFIG_HOME/rabbit/config.json` (`~/.config/rabbit/config.json`
//      when XDG_CONFIG_HOME is unset or empty). The file must hold one JSON object; a text member is
//      taken as it is, a number or boolean as its JSON text, null as absent; an object or array
//      member is an error naming the file and the member;
//   4. the caller's default.
//
// Names are upper case: letters, digits and '_', starting with a letter ("API_SECRET_KEY");
// anything else is a programming error and throws. The config file is read once, on the first
// lookup that reaches it, and kept until `reset`. A missing default config file is no error; a
// missing file named by RABBIT_CONFIG, an unreadable file or one that is not a JSON object throws
// platform::Error (name "SettingsError") naming the file. Error messages name settings, never
// their values.
//
// Everything runs on the one application thread; there is no locking.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Settings {
public:
    Settings() = delete;

    // The value of the setting, or `fallback` when no source has it.
    static std::string get(std::string_view name, std::string_view fallback = {});
    // The value, or nothing when no source has it.
    static std::optional<std::string> find(std::string_view name);
    // Whether any source (override, environment, config file) has the setting.
    static bool has(std::string_view name);

    // A whole decimal number (optional sign, no blanks); a value that is not one throws naming the
    // setting.
    static long long getInt(std::string_view name, long long fallback);
    // "1", "true", "yes", "on" are true; "0", "false", "no", "off" false (any letter case);
    // anything else throws naming the setting.
    static bool getBool(std::string_view name, bool fallback);

    // Reads the config file now if no lookup has yet, so that a broken file stops a start before
    // anything depends on a setting; throws as a lookup would.
    static void load();

    // Overrides the setting above every other source until `reset` (for tests).
    static void set(std::string_view name, std::string value);
    // Drops every override and forgets the config file, which is read again on the next lookup
    // (tests change RABBIT_CONFIG and call this).
    static void reset();

    // The config file that lookups read (whether or not it exists); empty when there is none to
    // look for (no RABBIT_CONFIG, no XDG_CONFIG_HOME and no HOME).
    static std::filesystem::path configPath();
};

}  // namespace platform
