/*
 * Checks the two tests made at the start of the program: one throws a SettingsError at a bad
 * setting, the other returns a text for each folder that takes no files. The fixture points the
 * configuration file and both folders into a temporary directory, so a case makes its fault by
 * rewriting the file, setting a value or putting a plain file in a folder's way. Settings are
 * shared by the whole process and are reset before each new configuration.
 */
#include "core/StartChecks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"
#include "support/EnvGuard.h"
#include "support/TestSupport.h"

using rabbit::StartChecks;

namespace {

class StartChecksTest : public ::testing::Test {
protected:
    // The file is in place before the reset, so settings read afterwards come from it. The two
    // folders are set after the reset, which would drop them.
    void SetUp() override {
        env.set("RABBIT_CONFIG", config().string());
        testsupport::writeFile(config(), "{}");
        platform::Settings::reset();
        platform::Settings::set("CACHE_DIR", (dir / "cache").string());
        platform::Settings::set("STORAGE_DIR", (dir / "storage").string());
    }
    std::filesystem::path config() const { return dir / "config.json"; }

    testsupport::TempDir dir;
    testsupport::EnvGuard env;
};

// Each fault of the settings is a settings error naming the file or the setting, found before the
// game asks for the setting.
TEST_F(StartChecksTest, EverySettingsFaultIsNamedAsOne) {
    // A fault in the file's text must be reported with the file's path, a fault in a single
    // setting with that setting's name; `named` holds whichever the message has to contain.
    struct Case {
        const char* configText;
        const char* setting;  // set to `value` when not null
        const char* value;
        std::string named;
    };
    const std::string file = config().string();
    // The file cases cover text that breaks off, a top level that is no object, a nested value,
    // and a number beyond the range of a double. The others start from an empty object and set one
    // bad value each.
    const Case cases[] = {
        {"{\"GAME_SERVER_ORIGIN\": ", nullptr, nullptr, file},
        {"[\"not\", \"an object\"]", nullptr, nullptr, file},
        {R"({"ASSET_KEY": {"nested": 1}})", nullptr, nullptr, file},
        {R"({"ASSET_IV": 1e9999})", nullptr, nullptr, file},
        {"{}", "LOCAL_STORE_KEY", "not a key", "LOCAL_STORE_KEY"},
        {"{}", "ASSET_KEY", "00", "ASSET_KEY"},
        {"{}", "API_SECRET_KEY", "%%%", "API_SECRET_KEY"},
        {"{}", "GAME_SERVER_ORIGIN", "https://example.test", "GAME_SERVER_ORIGIN"},
        {"{}", "ASSET_SERVER_ORIGIN", "http://example.test/", "ASSET_SERVER_ORIGIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configText) + " " + (c.setting ? c.setting : ""));
        testsupport::writeFile(config(), c.configText);
        platform::Settings::reset();
        // Set after the reset, or the value would be lost and the case would pass the check.
        if (c.setting) platform::Settings::set(c.setting, c.value);
        try {
            StartChecks::settings();
            ADD_FAILURE() << "accepted";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.name(), "SettingsError");
            EXPECT_NE(e.message().find(c.named), std::string::npos) << e.message();
            // Some of these values are keys, so a message may name the setting but must not repeat
            // its value.
            if (c.value) {
                EXPECT_EQ(e.message().find(c.value), std::string::npos) << "value leaked: " << e.message();
            }
        }
    }
    // Sound settings pass, and so do the defaults of a development build.
    testsupport::writeFile(config(), R"({"ASSET_SERVER_ORIGIN": "https://example.test/", "PORT": 8443})");
    // Drops the bad origin set by the last case, which would otherwise still make the check throw.
    platform::Settings::reset();
    EXPECT_NO_THROW(StartChecks::settings());
}

TEST_F(StartChecksTest, FoldersThatTakeNoFilesAreNamedWithTheSystemsReason) {
    EXPECT_TRUE(StartChecks::folderFaults().empty());
    // The folder did not exist before: the check creates it, tries it with a probe file and
    // removes the probe again.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "storage"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "storage")) << "the probe stayed behind";

    // A folder below a file can never be made, whoever runs the game.
    testsupport::writeFile(dir / "file", "x");
    platform::Settings::set("STORAGE_DIR", (dir / "file" / "storage").string());
    auto faults = StartChecks::folderFaults();
    // Only the storage folder is broken so far; the cache folder still points to a usable place.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("storage folder"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find((dir / "file" / "storage").string()), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("Not a directory"), std::string::npos) << faults[0];

    // Here the folder's own path is a plain file. The storage fault remains, so two are reported,
    // the cache folder first.
    platform::Settings::set("CACHE_DIR", (dir / "file").string());
    faults = StartChecks::folderFaults();
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("cache folder"), std::string::npos) << faults[0];
}

}  // namespace
