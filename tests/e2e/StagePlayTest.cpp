// A stage played end to end: the built game, started with the developer road into the tree's
// second stage, against the local server serving the sample content, headless, driven by an
// input script that pulls the rabbit from step to step to the goal and takes the result's next.
// The server's own record of the play is checked, and the pictures of the play, the result and
// the screen it leaves for are kept in the build folder to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "assets/AssetProvider.h"
#include "core/AppInfo.h"
#include "data/UserData.h"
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
constexpr const char* NODE = "A1_S02";

// The rabbit stands at (180, 480) of the 360 × 640 screen after every landing (the camera keeps
// it there); a pull of 58 pixels straight down carries it to the next step of the sample level.
// Frames count from the play's set-up, from where each frame is one step of play.
std::string jumpAt(int frame) {
    const std::string at = "RabbitGameScene_play+";
    return at + std::to_string(frame) + " down 180 480\n" + at + std::to_string(frame + 3) + " move 180 509\n" + at +
           std::to_string(frame + 6) + " move 180 538\n" + at + std::to_string(frame + 9) + " up 180 538\n";
}

class StagePlay : public ::testing::Test {
protected:
    void TearDown() override { platform::Settings::reset(); }

    testsupport::GameProcess::Result play(const std::string& script) {
        testsupport::writeFile(work / "play.txt", script);
        return testsupport::GameProcess::run({"--headless", "--size", "360x640", "--stage", NODE, "--script",
                                              (work / "play.txt").string(), "--screenshot", (work / "left.png").string()},
                                             local.environment(), work.path(), RUN_STALL_SECONDS);
    }
    // Keeps a picture of the run in the build folder and reads it.
    platform::BitmapData picture(const std::string& name) {
        const auto file = work / name;
        EXPECT_TRUE(std::filesystem::exists(file)) << name;
        if (!std::filesystem::exists(file)) return platform::BitmapData(1, 1);
        testsupport::writeFile(std::filesystem::current_path() / ("e2e-stage-" + name), testsupport::readFile(file));
        return platform::BitmapData::decodePng(testsupport::readFile(file), name);
    }
    static int coloursOf(const platform::BitmapData& p) {
        std::set<std::uint32_t> colours;
        for (int y = 0; y < p.height(); y += 4)
            for (int x = 0; x < p.width(); x += 4) colours.insert(p.getPixel32(x, y) & 0xF0F0F0);
        return static_cast<int>(colours.size());
    }

    testsupport::LocalPlay local{kContent};
    testsupport::TempDir& work = local.work;
    std::unique_ptr<rabbitserver::LocalGameServer>& server = local.server;
};

TEST_F(StagePlay, AStageIsPlayedFromItsStartToItsFinishAndTheServerKeepsTheClear) {
    std::string script = "# into the stage; the entry run; four pulls to the goal line\n";
    // The entry run ends some ninety steps into the play; a landing settles well within ninety.
    for (int i = 0; i < 4; ++i) script += jumpAt(100 + 90 * i);
    script +=
        "RabbitGameScene_play+330 shot play.png\n"
        "# the clear, the result window's stars landed and its buttons awake: next\n"
        "RabbitGameScene_result+1 shot result.png\n"
        "RabbitGameScene_result+5 tap 180 502\n"
        "# the map it leaves for, with the finish answer's message\n"
        "StageSelectScene_PopupWindow+5 quit\n";
    const auto run = play(script);
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.printed("rabbit: scene RabbitGameScene at frame")) << run.output;
    EXPECT_FALSE(run.printed("uncaught error")) << run.output;
    EXPECT_FALSE(run.printed("a placeholder stands in")) << "a screen lacks a picture: " << run.output;
    // The pictures first, so that a failure below still leaves them to be looked at: the play
    // with its HUD, the result window, the screen it left for.
    const auto playShot = picture("play.png"), resultShot = picture("result.png"), leftShot = picture("left.png");

    // What the server was asked: the start and then the finish of the same play.
    std::vector<std::string> stagePaths;
    nlohmann::json start, finish;
    std::string userID;
    for (const auto& r : server->requests()) {
        if (r.path.rfind("api/stage/", 0) != 0) continue;
        stagePaths.push_back(r.path);
        if (r.path == "api/stage/start") start = r.json;
        if (r.path == "api/stage/finish") {
            finish = r.json;
            userID = r.userID.value_or("");
        }
    }
    ASSERT_EQ(stagePaths, (std::vector<std::string>{"api/stage/start", "api/stage/finish"})) << run.output;
    EXPECT_EQ(start["player"]["node_id"], NODE);
    EXPECT_EQ(finish["player"]["play_id"], start["player"]["play_id"]);
    const int clearTime = finish["player"]["clear_time"].get<int>();
    EXPECT_GE(clearTime, 3) << "four jumps take some seconds";
    EXPECT_LT(clearTime, 60);
    EXPECT_EQ(finish["player"]["num_miss"], 0);
    for (const char* key : {"ITEM_KASHIWA", "ITEM_ISOBE", "ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO"})
        EXPECT_EQ(finish["spend_items"][key], 0) << key;
    EXPECT_TRUE(finish["log"].is_array());
    EXPECT_TRUE(finish["log"].empty()) << "no miss, no menu item";

    // What the server kept: the play closed with that time, the node cleared with its stars.
    auto player = server->player(userID);
    ASSERT_TRUE(player.has_value());
    ASSERT_FALSE(player->plays.empty());
    const auto& last = player->plays.back();
    EXPECT_EQ(last.state, "finished");
    EXPECT_EQ(last.nodeId, NODE);
    EXPECT_EQ(last.clearTime, clearTime);
    EXPECT_EQ(last.numMiss, 0);
    EXPECT_EQ(player->numStars, 3) << "clear, no miss and within the target time";

    // No suspended play is left on the device.
    EXPECT_FALSE(std::filesystem::exists(work / "storage" / AppInfo::GPSD_NAME()));

    EXPECT_GT(coloursOf(playShot), 12);
    EXPECT_GT(coloursOf(resultShot), 12);
    EXPECT_GT(coloursOf(leftShot), 4);
}

}  // namespace
