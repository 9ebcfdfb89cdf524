// The main road end to end: the built game, started as its own process from a first start (no
// records, empty folders), against the local server serving the sample content, driven by an
// input script. Each later screen adds its stretch to the road's script and its checks here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/Asset.h"
#include "assets/AssetList.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "core/AppInfo.h"
#include "data/UserData.h"
#include "platform/codec/Bytes.h"
#include "platform/files/Settings.h"
#include "platform/gpu/BitmapData.h"
#include "server/LocalGameServer.h"
#include "support/TestSupport.h"
#include "support/e2e/GameProcess.h"
#include "support/e2e/LocalPlay.h"

using namespace rabbit;

namespace {

const std::filesystem::path kContent = std::filesystem::path(RABBIT_CONTENT_DIR) / AssetProvider::ASSETS_PATH;
// A run that has stopped getting on for this long is stuck (GameProcess waits on progress).
constexpr double RUN_STALL_SECONDS = 120;
constexpr const char* SCREEN = "360x640";

class MainRoad : public ::testing::Test {
protected:
    void TearDown() override { platform::Settings::reset(); }

    // Plays the script from a first start; the screenshot is of the last frame.
    testsupport::GameProcess::Result play(const std::string& script) {
        testsupport::writeFile(work / "road.txt", script);
        return testsupport::GameProcess::run(
            {"--headless", "--size", SCREEN, "--script", (work / "road.txt").string(), "--screenshot", shot().string()},
            local.environment(),
            work.path(), RUN_STALL_SECONDS);
    }
    std::filesystem::path shot() const { return work / "screen.png"; }

    // The files of a catalogue family as the server sees them asked for (image and atlas).
    static std::set<std::string> filesOf(const std::string& family) {
        std::set<std::string> files;
        for (const auto& id : Assets::getFamily(family).value_or(std::vector<std::string>{})) files.merge(filesOfEntry(id));
        return files;
    }
    static std::set<std::string> filesOfEntry(const std::string& id) {
        const Asset& entry = Assets::getByName(id);
        const std::string remote = entry.getRemote().value_or("");
        const std::string file = remote.substr(std::string(AssetProvider::REMOTE_PREFIX_FS).size());
        std::set<std::string> files{file};
        if (entry.getType().isSpriteSheet()) files.insert(entry.atlasPathOf(file));
        return files;
    }

    testsupport::LocalPlay local{kContent};
    testsupport::TempDir& work = local.work;
    std::unique_ptr<rabbitserver::LocalGameServer>& server = local.server;
};

TEST_F(MainRoad, AFirstStartBootsThroughTheSplashToTheTitle) {
    const auto run = play(
        "# the whole splash, untouched, then a moment of the title\n"
        "TitleScene+40 quit\n");
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.printed("rabbit: scene BootScene at frame 0")) << run.output;
    EXPECT_TRUE(run.printed("rabbit: scene SplashScene at frame")) << run.output;
    EXPECT_TRUE(run.printed("[TitleScene] title (from the splash)")) << run.output;
    EXPECT_FALSE(run.printed("uncaught error")) << run.output;
    EXPECT_FALSE(run.printed("a placeholder stands in")) << "a screen lacks a picture: " << run.output;

    // What the server saw: the rule file, the catalogue, then the boot group, the splash
    // picture and the title group, each file once.
    const auto& catalogueName = AssetList::DEFAULT_CATALOGUE;
    Assets::init(AssetList::parseCatalogue(platform::toBytes(testsupport::readFile(kContent / catalogueName))));
    const std::vector<std::string> asked = server->assetRequests();
    std::string askedText;
    for (const auto& a : asked) askedText += a + " ";
    SCOPED_TRACE("asked for: " + askedText);
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[0], AssetList::RULE_FILE);
    EXPECT_EQ(asked[1], catalogueName);
    // A file of two groups comes from the cache the second time.
    std::set<std::string> fetched;
    std::size_t at = 2;
    for (std::set<std::string> group : {filesOf("BOOT"), filesOfEntry("SPLASH_IMAGE"), filesOf("TITLE")}) {
        for (const auto& f : fetched) group.erase(f);
        fetched.insert(group.begin(), group.end());
        ASSERT_FALSE(group.empty());
        std::string groupText;
        for (const auto& g : group) groupText += g + " ";
        SCOPED_TRACE("group: " + groupText);
        ASSERT_LE(at + group.size(), asked.size());
        const std::set<std::string> got(asked.begin() + long(at), asked.begin() + long(at + group.size()));
        EXPECT_EQ(got, group) << "requests from " << at;
        at += group.size();
    }
    // Whatever came after is the title's start-up exchange loading the system family: its files
    // only, each once.
    const std::set<std::string> system = filesOf("SYSTEM");
    std::set<std::string> later;
    for (std::size_t i = at; i < asked.size(); ++i) {
        EXPECT_TRUE(system.count(asked[i]) && !fetched.count(asked[i])) << asked[i] << " is no new file of the system family";
        EXPECT_TRUE(later.insert(asked[i]).second) << asked[i] << " twice";
    }
    // No call to the game server before the title: the exchange's own calls, in their order.
    const std::vector<std::string> exchange{"api/game/signup", "api/player/load", "api/player/progress"};
    const auto calls = server->requests();
    ASSERT_LE(calls.size(), exchange.size());
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].path, exchange[i]);
    Assets::clear();

    // The records: the device settings with the revisions of what was downloaded; no identity
    // before the title's sign-up was sent, and no suspended play.
    platform::Settings::set("STORAGE_DIR", (work / "storage").string());
    UserData stored;
    stored.initializeEncryptedStorage();
    stored.initializeDeviceStorage();
    stored.initializeGameProgressSaveData();
    if (calls.empty()) {
        EXPECT_FALSE(stored.userID().has_value());
    }
    EXPECT_FALSE(stored.gameProgress().has_value());
    EXPECT_TRUE(std::filesystem::exists(work / "storage" / AppInfo::DS_NAME()));
    EXPECT_FALSE(std::filesystem::exists(work / "storage" / AppInfo::GPSD_NAME()));
    EXPECT_GE(stored.getRevision("SPLASH_IMAGE"), 0);

    // The screen: the title's own picture, far from blank (the scenery, the logo and its texts).
    ASSERT_TRUE(std::filesystem::exists(shot()));
    // Kept in the build folder to be looked at.
    testsupport::writeFile(std::filesystem::current_path() / "e2e-title.png", testsupport::readFile(shot()));
    const auto picture = platform::BitmapData::decodePng(testsupport::readFile(shot()), "screen");
    EXPECT_EQ(picture.width(), 360);
    std::set<std::uint32_t> colours;
    int dark = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            const std::uint32_t c = picture.getPixel32(x, y);
            colours.insert(c);
            if ((c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80) ++dark;
        }
    EXPECT_GT(colours.size(), 20u) << "a blank screen";
    EXPECT_GT(dark, 50) << "no text on the title";
}

// What run-game.sh asks before it starts a local server, and how a bad script is refused.
TEST(RunCommand, TellsWhetherTheSettingsNameAGameServerAndRefusesABadScript) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "none.json", "{}");
    testsupport::writeFile(dir / "own.json", R"({"GAME_SERVER_ORIGIN": "https://game.example/"})");
    auto ask = [&](const std::map<std::string, std::string>& env) {
        return testsupport::GameProcess::run({"--configured-game-server"}, env, dir.path(), RUN_STALL_SECONDS);
    };
    const auto unset = ask({{"RABBIT_CONFIG", (dir / "none.json").string()},
                            {"RABBIT_GAME_SERVER_ORIGIN", testsupport::GameProcess::UNSET}});
    const auto own = ask({{"RABBIT_CONFIG", (dir / "own.json").string()},
                          {"RABBIT_GAME_SERVER_ORIGIN", testsupport::GameProcess::UNSET}});
    const auto byEnv = ask({{"RABBIT_CONFIG", (dir / "none.json").string()}, {"RABBIT_GAME_SERVER_ORIGIN", "https://127.0.0.1:1/"}});
    EXPECT_EQ(own.status, 0) << own.output;
    EXPECT_EQ(byEnv.status, 0) << byEnv.output;
    EXPECT_EQ(unset.status, 1) << unset.output;
    // Nothing of the value is printed.
    EXPECT_FALSE(own.printed("game.example")) << own.output;

    testsupport::writeFile(dir / "bad.txt", "0 back\nTitleScene+x quit\n");
    const auto bad = testsupport::GameProcess::run({"--headless", "--script", (dir / "bad.txt").string()},
                                                   {{"RABBIT_CONFIG", (dir / "none.json").string()}}, dir.path(), RUN_STALL_SECONDS);
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_TRUE(bad.printed("input script line 2")) << bad.output;
}

}  // namespace
