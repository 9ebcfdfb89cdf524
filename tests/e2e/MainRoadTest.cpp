// The main road end to end: the built game, started as its own process from a first start (no
// records, empty folders), against the local server serving the sample content, driven by an
// input script. Each later screen adds its stretch to the road's script and its checks here.
// The road's scripts are in tests/support/e2e/road (`scripts/run-game.sh --script FILE` plays one
// in a window); every screen is kept as a picture in the build folder to be looked at.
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
#include "support/e2e/ScreenPicture.h"

using namespace rabbit;

namespace {

const std::filesystem::path kContent = std::filesystem::path(RABBIT_CONTENT_DIR) / AssetProvider::ASSETS_PATH;
const std::filesystem::path kRoad = RABBIT_E2E_ROAD;
// A run that has stopped getting on for this long is stuck (GameProcess waits on progress).
constexpr double RUN_STALL_SECONDS = 120;
constexpr const char* SCREEN = "360x640";

// The mean colour of a node's tile a little right of its middle, clear of its number, its stars
// and the tile's highlight; (x, y) is the node's point on the screen.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb tileColour(const platform::BitmapData& p, int x, int y) {
    Rgb sum;
    int n = 0;
    for (int py = y + 2; py < y + 8; ++py)
        for (int px = x + 6; px < x + 18; ++px, ++n) {
            const std::uint32_t c = p.getPixel32(px, py);
            sum.r += (c >> 16) & 0xFF;
            sum.g += (c >> 8) & 0xFF;
            sum.b += c & 0xFF;
        }
    return {sum.r / n, sum.g / n, sum.b / n};
}
std::string text(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }
// A stage open to play shows the tile of its time of day (the first area's morning: green); one
// not reached yet the grey unexplored tile.
bool openTile(Rgb c) { return c.g > c.r + 25 && c.g > c.b + 25; }
bool closedTile(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 24; }
// Gold pixels of the stars under a node (the unearned ones are grey).
int goldUnder(const platform::BitmapData& p, int x, int y) {
    int gold = 0;
    for (int py = y + 2; py < y + 26; ++py)
        for (int px = x - 28; px < x + 28; ++px) {
            const std::uint32_t c = p.getPixel32(px, py);
            gold += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 140 && (c & 0xFF) < 100;
        }
    return gold;
}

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

    // Plays a script of the road against the same server and folders as every run before it.
    testsupport::GameProcess::Result playRoad(const std::string& script) { return local.play(kRoad / script); }
    std::vector<std::string> callsFrom(std::size_t from) const { return local.callsFrom(from); }
    // The last request to `path`.
    nlohmann::json lastTo(const std::string& path) const {
        nlohmann::json found;
        for (const auto& r : server->requests())
            if (r.path == path) found = r.json;
        return found;
    }
    // Keeps the picture in the build folder and reads it.
    platform::BitmapData picture(const std::string& name) { return testsupport::ScreenPicture::keep(work / name, "e2e-" + name); }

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

TEST_F(MainRoad, AFirstStartClearsTheFirstStageAndTheMapWalksOnToTheStageItOpened) {
    const auto run = playRoad("first-clear.txt");
    // The pictures first, so that a failure below still leaves them to be looked at.
    for (const char* name : {"road-title.png", "road-area.png", "road-map.png", "road-stage.png", "road-tutorial.png",
                             "road-play.png", "road-result.png", "road-message.png"})
        picture(name);
    const auto mapFirst = picture("road-map-first.png"), mapSecond = picture("road-map-second.png");
    const auto back = picture("road-return.png"), onward = picture("road-next-node.png");

    EXPECT_TRUE(run.printed("[StageSelectScene] AREA1 at A1_START")) << run.output;
    EXPECT_TRUE(run.printed("[RabbitGameScene] A1_S01")) << run.output;
    EXPECT_TRUE(run.printed("rabbit: point RabbitGameScene_WithImageWindow")) << "the stage opens with its tutorial: " << run.output;
    EXPECT_TRUE(run.printed("[StageSelectScene] AREA1 at A1_S01 walking to A1_S02")) << run.output;
    // The server's log: the start-up exchange, the map's friends, the play's start and finish, the
    // map's friends again, in this order and nothing else.
    EXPECT_EQ(callsFrom(0), (std::vector<std::string>{"api/game/signup", "api/player/load", "api/player/progress",
                                                      "api/friends/association", "api/stage/start", "api/stage/finish",
                                                      "api/friends/association"}));
    const auto start = lastTo("api/stage/start"), finish = lastTo("api/stage/finish");
    EXPECT_EQ(start["player"]["node_id"], "A1_S01");
    EXPECT_EQ(finish["player"]["node_id"], "A1_S01");
    EXPECT_EQ(finish["player"]["play_id"], start["player"]["play_id"]);
    ASSERT_TRUE(finish["player"]["clear_time"].is_number_integer()) << finish.dump();
    const int clearTime = finish["player"]["clear_time"].get<int>();
    EXPECT_GE(clearTime, 2) << "four jumps take some seconds";
    EXPECT_LT(clearTime, 55) << "within the stage's target time";
    EXPECT_EQ(finish["player"]["num_miss"], 0);
    for (const char* key : {"ITEM_KASHIWA", "ITEM_ISOBE", "ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO"})
        EXPECT_EQ(finish["spend_items"][key], 0) << key;

    // What the server kept: the play closed with its time, the stage cleared with all three stars.
    const std::string userID = server->requests().back().userID.value_or("");
    auto player = server->player(userID);
    ASSERT_TRUE(player.has_value()) << userID;
    ASSERT_EQ(player->plays.size(), 1u);
    EXPECT_EQ(player->plays[0].state, "finished");
    EXPECT_EQ(player->plays[0].nodeId, "A1_S01");
    EXPECT_EQ(player->plays[0].clearTime, clearTime);
    const nlohmann::json* cleared = player->progressOf("A1_S01");
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->value("clear_time", -1), clearTime);
    EXPECT_EQ(cleared->value("achievement_clear", 0), 1);
    EXPECT_EQ(cleared->value("achievement_no_miss", 0), 1);
    EXPECT_EQ(cleared->value("achievement_target_time", 0), 1);
    EXPECT_EQ(player->numStars, 3);
    EXPECT_EQ(player->stamina, player->maxStamina - 1) << "one start paid";

    // What the device kept: its identity, the revisions of the stage's downloads, no suspended play.
    platform::Settings::set("STORAGE_DIR", (work / "storage").string());
    UserData stored;
    stored.initializeEncryptedStorage();
    stored.initializeDeviceStorage();
    stored.initializeGameProgressSaveData();
    EXPECT_EQ(stored.userID(), userID);
    EXPECT_GE(stored.getRevision("A1_S01"), 0) << "the stage's level was downloaded and kept";
    EXPECT_FALSE(stored.gameProgress().has_value());
    EXPECT_FALSE(std::filesystem::exists(work / "storage" / AppInfo::GPSD_NAME()));

    // The map before the play: the first stage open and without stars, the second still closed.
    EXPECT_TRUE(openTile(tileColour(mapFirst, 245, 390))) << text(tileColour(mapFirst, 245, 390));
    EXPECT_EQ(goldUnder(mapFirst, 245, 390), 0);
    EXPECT_TRUE(closedTile(tileColour(mapSecond, 240, 515))) << text(tileColour(mapSecond, 240, 515));
    // Back on the map: the cleared stage with its three stars; dragged on, the next stage open.
    EXPECT_GT(goldUnder(back, 180, 390), 40) << "the cleared stage's stars";
    EXPECT_TRUE(openTile(tileColour(onward, 285, 515))) << text(tileColour(onward, 285, 515));

    // A later start against the same server and records opens the map with the stage cleared.
    const std::size_t before = server->requests().size();
    const auto later = playRoad("later-start.txt");
    EXPECT_EQ(callsFrom(before), (std::vector<std::string>{"api/game/status_check", "api/player/load", "api/player/progress",
                                                           "api/friends/association"}));
    const auto laterFirst = picture("road-later-first.png"), laterSecond = picture("road-later-second.png");
    EXPECT_GT(goldUnder(laterFirst, 245, 390), 40) << "the cleared stage's stars";
    EXPECT_TRUE(openTile(tileColour(laterSecond, 240, 515))) << text(tileColour(laterSecond, 240, 515));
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
