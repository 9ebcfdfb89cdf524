// Starts of the built game that cannot go well: each fault is named once for what it is, and the
// run ends with a status that says it failed.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/TestSupport.h"
#include "support/e2e/GameProcess.h"

namespace {

// A run that has stopped getting on for this long is stuck (GameProcess waits on progress).
constexpr double RUN_STALL_SECONDS = 120;

// Counts the places where `fragment` begins in `text`, 0 when it is absent. The search resumes one
// character after each hit, so overlapping hits count too: "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& fragment) {
    std::size_t n = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// Runs the game once per case and expects status 2, the same status as a refused command line; a
// run that gets as far as the boot and ends there gives 1.
TEST(StartFaults, ASettingsFaultStopsTheStartBeforeTheFirstSceneNamedOnce) {
    testsupport::TempDir dir;
    // This one string is both the path handed to the game and the fragment looked for in its
    // output, so the two cannot drift apart.
    const std::string config = (dir / "config.json").string();
    struct Case {
        const char* configText;
        std::map<std::string, std::string> environment;
        std::string named;
    };
    // The first four cases break the config file itself (an unclosed object, an array at the top,
    // a number beyond a double's range, a list where a text belongs), so the file's path must be
    // named. The last two have a sound file and a bad environment value, so the setting is named,
    // without its RABBIT_ prefix.
    const Case cases[] = {
        {"{\"LOG_LEVEL\": \"info\",", {}, config},
        {"[1, 2, 3]", {}, config},
        {R"({"ASSET_KEY": 1e9999})", {}, config},
        {R"({"GAME_SERVER_ORIGIN": ["https://example.test/"]})", {}, config},
        {"{}", {{"RABBIT_LOCAL_STORE_KEY", "short"}}, "LOCAL_STORE_KEY"},
        {"{}", {{"RABBIT_ASSET_IV", "zz"}}, "ASSET_IV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configText);
        testsupport::writeFile(dir / "config.json", c.configText);
        // A copy, since the case is const and the entries every run needs are added to its own.
        auto env = c.environment;
        env["RABBIT_CONFIG"] = config;
        env["RABBIT_STORAGE_DIR"] = (dir / "storage").string();
        env["RABBIT_CACHE_DIR"] = (dir / "cache").string();
        // In an AddressSanitizer build a leak report at exit would change the status and the
        // output checked below.
        env["ASAN_OPTIONS"] = "detect_leaks=0";
        const auto run = testsupport::GameProcess::run({"--headless", "--frames", "5"}, env, dir.path(), RUN_STALL_SECONDS);
        // A stalled run ends the whole test here, while the checks after it let the remaining
        // cases run.
        ASSERT_FALSE(run.timedOut) << run.output;
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(count(run.output, c.named), 1u) << run.output;
        EXPECT_EQ(count(run.output, "rabbit: settings: "), 1u) << run.output;
        EXPECT_FALSE(run.printed("rabbit: scene")) << "a scene began: " << run.output;
        EXPECT_FALSE(run.printed("セーブデータ")) << run.output;
        // Only the settings' fault is named: none other is blamed for it.
        if (c.named == config) {
            // The environment cases are left out because one of them expects this very name.
            EXPECT_FALSE(run.printed("LOCAL_STORE_KEY")) << run.output;
        }
    }
}

TEST(StartFaults, AHeadlessRunThatNeverLeavesTheBootFailsAndNamesTheFolderItCannotWrite) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "config.json", "{}");
    // A regular file cannot hold a folder, so creating `file/storage` fails whatever rights the
    // user has.
    testsupport::writeFile(dir / "file", "a file, where the storage folder would be made");
    const std::string storage = (dir / "file" / "storage").string();
    // Nothing listens on port 1: the boot waits on its network dialog for ever.
    const auto run = testsupport::GameProcess::run(
        {"--headless", "--frames", "30"},
        {{"RABBIT_CONFIG", (dir / "config.json").string()},
         {"RABBIT_GAME_SERVER_ORIGIN", "https://127.0.0.1:1/"},
         {"RABBIT_ASSET_SERVER_ORIGIN", "https://127.0.0.1:1/"},
         {"RABBIT_STORAGE_DIR", storage},
         {"RABBIT_CACHE_DIR", (dir / "cache").string()},
         {"SDL_AUDIODRIVER", "dummy"},
         {"ASAN_OPTIONS", "detect_leaks=0"}},
        dir.path(), RUN_STALL_SECONDS);
    // The boot never finishes by itself, so it is the limit of 30 frames that must end the run,
    // well before the stall limit.
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(run.printed("rabbit: scene BootScene at frame 0")) << run.output;
    EXPECT_TRUE(run.printed("the run ended in the boot")) << run.output;
    // Exactly one: the fault must not be repeated as the frames go by.
    EXPECT_EQ(count(run.output, "storage folder cannot be used: cannot create folder " + storage), 1u) << run.output;
}

}  // namespace

namespace {

// The command line refuses what it cannot use, saying why, before anything starts.
TEST(StartFaults, TheCommandLineRefusesBadSizesAndScriptsSayingWhy) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "config.json", "{}");
    const std::map<std::string, std::string> env{{"RABBIT_CONFIG", (dir / "config.json").string()},
                                                 {"ASAN_OPTIONS", "detect_leaks=0"}};
    auto run = [&](const std::vector<std::string>& args) {
        return testsupport::GameProcess::run(args, env, dir.path(), RUN_STALL_SECONDS);
    };
    const auto help = run({"--help"});
    EXPECT_EQ(help.status, 0) << help.output;
    for (const char* option : {"--headless", "--frames", "--screenshot", "--size", "--script", "--stage",
                               "--configured-game-server", "--demo"}) {
        // Keeps only the text before the first option's own entry, so an option that is described
        // in the list but left out of the usage line fails. Without such a list the whole text is
        // searched.
        const std::string usage = help.output.substr(0, help.output.find("\n  --"));
        EXPECT_NE(usage.find(option), std::string::npos) << option << " missing from the usage line: " << usage;
    }

    struct Case {
        const char* size;
        const char* says;
    };
    // Form is checked before range: 99999999999 is too large for a 32-bit int and counts as no
    // whole number, while "0x640" must be read as width 0 and height 640, not as a hexadecimal
    // number. 8193 is one past the upper bound.
    for (const Case& c : {Case{"360x640junk", "the size is two whole numbers"}, Case{"360x", "the size is two whole numbers"},
                          Case{"+360x640", "the size is two whole numbers"}, Case{"360 x640", "the size is two whole numbers"},
                          Case{"360X640", "the size is two whole numbers"}, Case{"-1x640", "the size is two whole numbers"},
                          Case{"99999999999x640", "the size is two whole numbers"}, Case{"0x640", "the width must be from 16 to 8192"},
                          Case{"360x8193", "the height must be from 16 to 8192"}}) {
        SCOPED_TRACE(c.size);
        const auto refused = run({"--headless", "--size", c.size});
        EXPECT_EQ(refused.status, 2) << refused.output;
        EXPECT_TRUE(refused.printed(std::string("rabbit: --size ") + c.size + ": " + c.says)) << refused.output;
    }

    testsupport::writeFile(dir / "outside.txt", "0 back\nTitleScene+5 tap 100 700\n");
    const auto outside = run({"--headless", "--size", "360x640", "--script", (dir / "outside.txt").string()});
    EXPECT_EQ(outside.status, 2) << outside.output;
    EXPECT_TRUE(outside.printed("input script line 2: the position 100 700 is outside the screen of 360x640"))
        << outside.output;
}

}  // namespace
