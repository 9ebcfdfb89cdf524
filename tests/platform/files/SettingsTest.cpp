/*
 * Checks how a setting is looked up: first an override, then the RABBIT_ environment variable,
 * then the JSON config file, then the caller's default. Overrides and the parsed file are static
 * state shared by the process, so the fixture resets them before each test. The environment is
 * consulted at lookup time, while a changed config file is picked up after Settings::reset(). Bad
 * values and broken files must raise errors that name the setting or the file but don't repeat
 * what it holds.
 */
#include "platform/files/Settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/EnvGuard.h"
#include "platform/runtime/Error.h"
#include "support/TestSupport.h"

namespace {

using platform::Settings;
using testsupport::EnvGuard;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting before the config file is written works because the file is read at the first
        // lookup, not by reset().
        Settings::reset();
        env.unset("RABBIT_ALPHA");
        env.unset("RABBIT_BETA");
        env.set("RABBIT_CONFIG", (dir / "config.json").string());
        testsupport::writeFile(dir / "config.json", R"({"ALPHA": "from-file", "BETA": "file-beta",
            "PORT": 8443, "DEBUG": true, "NOTHING": null})");
    }
    testsupport::TempDir dir;
    EnvGuard env;
};

TEST_F(SettingsTest, OverrideBeatsEnvironmentBeatsFileBeatsDefault) {
    // GAMMA appears in none of the sources, which leaves the default.
    EXPECT_EQ(Settings::get("GAMMA", "default"), "default");
    EXPECT_FALSE(Settings::has("GAMMA"));
    EXPECT_EQ(Settings::get("ALPHA", "default"), "from-file");

    env.set("RABBIT_ALPHA", "from-env");
    // The file was already read by the lookup above, yet the new variable counts without a reset.
    EXPECT_EQ(Settings::get("ALPHA", "default"), "from-env");
    EXPECT_EQ(Settings::get("BETA"), "file-beta");  // the others still come from the file

    Settings::set("ALPHA", "override");
    EXPECT_EQ(Settings::get("ALPHA", "default"), "override");

    Settings::reset();
    // Reset drops the override but leaves the environment alone, so the variable is next in line
    // again.
    EXPECT_EQ(Settings::get("ALPHA", "default"), "from-env");
}

TEST_F(SettingsTest, EmptyEnvironmentVariableIsAValue) {
    env.set("RABBIT_ALPHA", "");
    EXPECT_TRUE(Settings::has("ALPHA"));
    // Presence decides, not content: the empty variable hides "from-file" in the config file.
    EXPECT_EQ(Settings::get("ALPHA", "default"), "");
}

TEST_F(SettingsTest, FileMembersOfOtherTypes) {
    // Numbers and booleans in the file are available as text, and the typed lookups give the
    // matching value.
    EXPECT_EQ(Settings::get("PORT"), "8443");
    EXPECT_EQ(Settings::getInt("PORT", 1), 8443);
    EXPECT_EQ(Settings::get("DEBUG"), "true");
    // The default is the opposite of the expected answer, so a lookup that missed the file would
    // show.
    EXPECT_TRUE(Settings::getBool("DEBUG", false));
    EXPECT_FALSE(Settings::has("NOTHING"));  // null counts as absent
    EXPECT_EQ(Settings::get("NOTHING", "d"), "d");
}

TEST_F(SettingsTest, TypedLookupsRejectBadValuesNamingTheSettingOnly) {
    // An empty optional means that the typed lookup must throw for this value.
    struct Case {
        const char* value;
        std::optional<long long> asInt;
        std::optional<bool> asBool;
    };
    // The whole text has to be the number: "+3" gives 3, but "12abc" and " 5" are refused. The row
    // of nines is above 9223372036854775807, the largest 64-bit integer, and is refused rather
    // than clamped. "1" and "0" are valid both as integers and as booleans.
    const Case cases[] = {
        {"42", 42, std::nullopt}, {"-7", -7, std::nullopt}, {"+3", 3, std::nullopt},
        {"1", 1, true},           {"0", 0, false},          {"TRUE", std::nullopt, true},
        {"off", std::nullopt, false}, {"", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt}, {" 5", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Settings::set("ALPHA", c.value);
        if (c.asInt) {
            EXPECT_EQ(Settings::getInt("ALPHA", 0), *c.asInt);
        } else {
            try {
                Settings::getInt("ALPHA", 0);
                ADD_FAILURE() << "accepted";
            } catch (const platform::Error& e) {
                EXPECT_NE(e.message().find("ALPHA"), std::string::npos);
                // An empty text is found in any message, so the leak check makes sense only for
                // the other values.
                if (*c.value) {
                    EXPECT_EQ(e.message().find(c.value), std::string::npos) << "value leaked";
                }
            }
        }
        // Passing the opposite as the default proves that the value was parsed.
        if (c.asBool) EXPECT_EQ(Settings::getBool("ALPHA", !*c.asBool), *c.asBool);
        else EXPECT_THROW(Settings::getBool("ALPHA", false), platform::Error);
    }
    EXPECT_EQ(Settings::getInt("GAMMA", 5), 5);
    EXPECT_TRUE(Settings::getBool("GAMMA", true));
}

TEST_F(SettingsTest, MalformedConfigIsAClearErrorNamingTheFileNotItsContent) {
    // The first member is complete and the text breaks off after it, so a parser that reports the
    // text around the error could expose the value.
    testsupport::writeFile(dir / "config.json", R"({"ALPHA": "secret-value-123", )");
    Settings::reset();
    try {
        Settings::get("ALPHA");
        FAIL() << "accepted a malformed file";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.name(), "SettingsError");
        EXPECT_NE(e.message().find((dir / "config.json").string()), std::string::npos) << e.message();
        EXPECT_EQ(e.message().find("secret-value"), std::string::npos) << e.message();
    }
    // Environment values still work; the error stays until the file is mended.
    env.set("RABBIT_ALPHA", "env");
    // The environment answers before the file is needed. BETA has no variable, so it runs into the
    // broken file.
    EXPECT_EQ(Settings::get("ALPHA"), "env");
    EXPECT_THROW(Settings::get("BETA"), platform::Error);
    testsupport::writeFile(dir / "config.json", R"({"BETA": "mended"})");
    Settings::reset();
    EXPECT_EQ(Settings::get("BETA"), "mended");
}

TEST_F(SettingsTest, NumbersBeyondADoubleAndNestingWithoutEndAreASettingsErrorFoundByLoad) {
    // The brackets balance, so nothing but the depth of 10000 levels can be the reason for
    // refusal.
    const std::string deep = R"({"ALPHA": )" + std::string(10000, '[') + std::string(10000, ']') + "}";
    // A double ends near 1.8e308, so 1e400 and 1e9999 have no finite value.
    for (const std::string& text : {std::string(R"({"ALPHA": 1e9999})"), std::string(R"({"BETA": "x", "ALPHA": -1e9999})"),
                                    std::string("[1e400]"), deep}) {
        SCOPED_TRACE(text.substr(0, 40));
        testsupport::writeFile(dir / "config.json", text);
        Settings::reset();
        try {
            // Loading up front reports a bad file here, before any setting is asked for.
            Settings::load();
            ADD_FAILURE() << "accepted";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.name(), "SettingsError");
            EXPECT_NE(e.message().find((dir / "config.json").string()), std::string::npos) << e.message();
            EXPECT_EQ(e.message().find("9999"), std::string::npos) << "the file's text leaked: " << e.message();
        }
        // One of the texts holds a good BETA ahead of the bad number; it is refused too, because a
        // file counts as a whole or not at all.
        EXPECT_THROW(Settings::get("BETA"), platform::Error);
    }
    // A sound file loads once; lookups later read what it held.
    testsupport::writeFile(dir / "config.json", R"({"ALPHA": 1e300})");
    Settings::reset();
    EXPECT_NO_THROW(Settings::load());
    // The number goes through a double and back to text, so the spelling can differ from the
    // file's.
    EXPECT_EQ(Settings::get("ALPHA"), "1e+300");
}

TEST_F(SettingsTest, ConfigThatIsNotAnObjectOrHasNestedMembers) {
    for (const char* text : {"[1, 2]", "\"text\"", R"({"ALPHA": {"x": 1}})", R"({"ALPHA": [1]})"}) {
        SCOPED_TRACE(text);
        testsupport::writeFile(dir / "config.json", text);
        Settings::reset();
        // BETA is not the faulty member, yet its lookup fails because the whole file is rejected.
        EXPECT_THROW(Settings::get("BETA"), platform::Error);
    }
}

TEST_F(SettingsTest, NamedConfigFileMustExistButDefaultOneMayNot) {
    env.set("RABBIT_CONFIG", (dir / "missing.json").string());
    Settings::reset();
    // Naming a file that doesn't exist is an error, while a missing file at the default path below
    // just means no settings.
    EXPECT_THROW(Settings::get("ALPHA"), platform::Error);

    env.unset("RABBIT_CONFIG");
    env.set("XDG_CONFIG_HOME", (dir / "xdg").string());
    Settings::reset();
    EXPECT_EQ(Settings::configPath(), dir / "xdg" / "rabbit" / "config.json");
    EXPECT_EQ(Settings::get("ALPHA", "default"), "default");

    testsupport::writeFile(dir / "xdg" / "rabbit" / "config.json", R"({"ALPHA": "xdg"})");
    Settings::reset();
    EXPECT_EQ(Settings::get("ALPHA", "default"), "xdg");

    env.set("XDG_CONFIG_HOME", "");
    env.set("HOME", (dir / "home").string());
    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to .config in the home
    // folder.
    EXPECT_EQ(Settings::configPath(), dir / "home" / ".config" / "rabbit" / "config.json");
}

TEST_F(SettingsTest, InvalidNamesAreProgrammingErrors) {
    for (const char* name : {"", "lower", "9LIVES", "WITH-DASH", "WITH SPACE"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Settings::get(name), platform::Error);
        // Setting checks the name as strictly as getting, so an override can't be stored under a
        // name that no lookup accepts.
        EXPECT_THROW(Settings::set(name, "x"), platform::Error);
    }
}

}  // namespace
