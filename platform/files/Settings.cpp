/*
 * Resolves a named setting through overrides, the environment and a JSON config file, and converts
 * the text to the type asked for. The getters and has all go through find, so the name check and
 * the order of sources live in one place. Overrides and the parsed file sit in one shared State:
 * config() fills the file part on first need, and reset empties both.
 */
#include "platform/files/Settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/codec/JsonReader.h"
#include "platform/runtime/Error.h"

namespace platform {
namespace {

constexpr const char* kEnvPrefix = "RABBIT_";
// Shares kEnvPrefix, so looking up a setting called CONFIG finds this variable's value, the path
// of the file.
constexpr const char* kConfigEnv = "RABBIT_CONFIG";
constexpr const char* kConfigRelative = "rabbit/config.json";

Error settingsError(std::string message) { return Error::named("SettingsError", std::move(message)); }

struct State {
    // The transparent std::less<> lets find search with a string_view without building a
    // std::string.
    std::map<std::string, std::string, std::less<>> overrides;
    bool configLoaded = false;
    std::map<std::string, std::string, std::less<>> config;
};

State& state() {
    static State s;
    return s;
}

void checkName(std::string_view name) {
    // The empty test comes first because front() on an empty view is undefined. "A_2" passes;
    // "2A", "_A" and "Aa" throw.
    bool ok = !name.empty() && name.front() >= 'A' && name.front() <= 'Z' &&
              std::all_of(name.begin(), name.end(), [](char c) {
                  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
              });
    if (!ok) throw settingsError("invalid setting name \"" + std::string(name) + "\" (upper-case letters, digits and '_')");
}

const char* env(const char* name) { return std::getenv(name); }

bool nonEmpty(const char* s) { return s && *s; }

// Reads the config file into name -> text. A file that is absent is fine only when nobody named it.
std::map<std::string, std::string, std::less<>> loadConfig() {
    std::map<std::string, std::string, std::less<>> out;
    const std::filesystem::path path = Settings::configPath();
    if (path.empty()) return out;
    const bool named = nonEmpty(env(kConfigEnv));
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        if (named) throw settingsError(std::string("config file ") + path.string() + " (named by " + kConfigEnv + ") does not exist");
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    // An empty file sets the fail bit on text, not on in, so it passes this check and reaches the
    // parser as empty text.
    if (!in || in.bad()) throw settingsError("config file " + path.string() + " cannot be read");

    nlohmann::json doc;
    try {
        // parse_error derives from nlohmann's exception, so its handler has to stand before the
        // general one to report the byte position.
        doc = JsonReader::parse(text.str());
    } catch (const JsonReader::TooDeep& e) {
        throw settingsError("config file " + path.string() + " is not a settings file (" + e.what() + ")");
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's own message quotes the text near the fault, which may be a secret: give
        // only the position.
        throw settingsError("config file " + path.string() + " is not valid JSON (syntax error at byte " +
                            std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception&) {
        // A number too large for a double (1e9999) is the one other fault the parser reports; its
        // message quotes the number, so it is not passed on either.
        throw settingsError("config file " + path.string() + " is not valid JSON (a number out of range)");
    }
    if (!doc.is_object()) throw settingsError("config file " + path.string() + " must hold one JSON object");
    // Keys are not run through checkName: a member such as "port" is stored but no lookup can
    // reach it, while an array or object in it still rejects the whole file.
    for (const auto& [key, value] : doc.items()) {
        if (value.is_null()) continue;
        if (value.is_string()) {
            out[key] = value.get<std::string>();
        } else if (value.is_number() || value.is_boolean()) {
            // 8080 becomes "8080" and true becomes "true", forms that getInt and getBool parse.
            out[key] = value.dump();
        } else {
            throw settingsError("config file " + path.string() + ": member \"" + key +
                                "\" must be a text, number or boolean");
        }
    }
    return out;
}

const std::map<std::string, std::string, std::less<>>& config() {
    State& s = state();
    if (!s.configLoaded) {
        s.config = loadConfig();
        // Set only after loadConfig has returned, so a load that threw is tried again by the next
        // lookup.
        s.configLoaded = true;
    }
    return s.config;
}

std::string lower(std::string_view v) {
    std::string out(v);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::filesystem::path Settings::configPath() {
    // Unlike in find, an empty variable counts as unset here and the next source is tried.
    if (const char* named = env(kConfigEnv); nonEmpty(named)) return named;
    if (const char* xdg = env("XDG_CONFIG_HOME"); nonEmpty(xdg)) return std::filesystem::path(xdg) / kConfigRelative;
    if (const char* home = env("HOME"); nonEmpty(home)) return std::filesystem::path(home) / ".config" / kConfigRelative;
    return {};
}

std::optional<std::string> Settings::find(std::string_view name) {
    checkName(name);
    State& s = state();
    if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
    const std::string envName = kEnvPrefix + std::string(name);
    // Only null means unset. With RABBIT_PORT set to the empty text, the config file is not
    // consulted and getInt("PORT", 80) throws instead of returning 80.
    if (const char* v = env(envName.c_str())) return std::string(v);
    const auto& c = config();
    if (auto it = c.find(name); it != c.end()) return it->second;
    return std::nullopt;
}

std::string Settings::get(std::string_view name, std::string_view fallback) {
    auto v = find(name);
    return v ? *v : std::string(fallback);
}

bool Settings::has(std::string_view name) { return find(name).has_value(); }

void Settings::load() { config(); }

long long Settings::getInt(std::string_view name, long long fallback) {
    auto v = find(name);
    if (!v) return fallback;
    long long out = 0;
    const char* first = v->data();
    const char* last = v->data() + v->size();
    // from_chars accepts a leading '-' but not a '+', so the plus is skipped by hand.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // ptr != last refuses trailing text, as in "12x"; ec reports missing digits or a value outside
    // long long.
    if (v->empty() || ec != std::errc() || ptr != last)
        throw settingsError("setting " + std::string(name) + " must be a whole number");
    return out;
}

bool Settings::getBool(std::string_view name, bool fallback) {
    auto v = find(name);
    if (!v) return fallback;
    const std::string t = lower(*v);
    if (t == "1" || t == "true" || t == "yes" || t == "on") return true;
    if (t == "0" || t == "false" || t == "no" || t == "off") return false;
    throw settingsError("setting " + std::string(name) + " must be true or false");
}

void Settings::set(std::string_view name, std::string value) {
    checkName(name);
    state().overrides.insert_or_assign(std::string(name), std::move(value));
}

void Settings::reset() {
    State& s = state();
    s.overrides.clear();
    s.config.clear();
    // Without this the emptied map would pass for a loaded file with no members.
    s.configLoaded = false;
}

}  // namespace platform
