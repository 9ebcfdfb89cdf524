// The title end to end: the built game as its own process against the local server, driven by
// the input scripts of tests/support/e2e/title (the ones tests/support/e2e/run-title-road.sh
// plays by hand). A first start through the splash, the sign-up behind the title, the tap to the
// area select, a swipe of the menu and the choice of an area; a later start refused once by the
// server (the panel and its retry); and a start after an interrupted play, resumed. Every screen
// is kept as a picture in the build folder to be looked at.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/AssetProvider.h"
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
const std::filesystem::path kScripts = RABBIT_E2E_SCRIPTS;

class TitleRoad : public ::testing::Test {
protected:
    void TearDown() override { platform::Settings::reset(); }

    testsupport::GameProcess::Result play(const std::string& script, std::vector<std::string> extra = {}) {
        return local.play(kScripts / script, extra);
    }
    std::vector<std::string> callsFrom(std::size_t from) const { return local.callsFrom(from); }
    // Keeps the picture in the build folder and reads it.
    platform::BitmapData picture(const std::string& name) { return testsupport::ScreenPicture::keep(work / name, "e2e-" + name); }
    static std::uint32_t rgb(const platform::BitmapData& p, int x, int y) { return p.getPixel32(x, y) & 0xFFFFFF; }

    testsupport::LocalPlay local{kContent};
    testsupport::TempDir& work = local.work;
    std::unique_ptr<rabbitserver::LocalGameServer>& server = local.server;
};

TEST_F(TitleRoad, AFirstStartReachesTheMapOfTheChosenAreaAndLaterStartsMeetTheirPanels) {
    // A first start.
    auto first = play("first-start.txt");
    EXPECT_TRUE(first.printed("[TitleScene] the start-up exchange succeeded")) << first.output;
    EXPECT_TRUE(first.printed("[TitleScene] the area AREA1 was chosen")) << first.output;
    EXPECT_TRUE(first.printed("rabbit: scene StageSelectScene")) << first.output;
    EXPECT_TRUE(first.printed("rabbit: point StageSelectScene_ready")) << "the map was built: " << first.output;
    EXPECT_EQ(callsFrom(0), (std::vector<std::string>{"api/game/signup", "api/player/load", "api/player/progress",
                                                      "api/friends/association"}));
    for (const char* shot : {"title-road-splash.png", "title-road-title.png", "title-road-area-swipe.png",
                             "title-road-area-chosen.png", "title-road-map.png"})
        picture(shot);
    // The menu hangs over the area select with its board, and the swipe moved the board.
    const auto menu = picture("title-road-area-menu.png");
    const auto swiped = picture("title-road-area-swipe.png");
    int moved = 0;
    for (int x = 100; x < 260; x += 4) moved += rgb(menu, x, 125) != rgb(swiped, x, 125);
    EXPECT_GT(moved, 10) << "the swipe did not move the board";

    // A later start refused once with 803: the panel, its retry, the area menu.
    testsupport::writeFile(local.handshakeControl(), R"({"status_code": 803, "message": "refused once", "count": 1})");
    std::size_t before = server->requests().size();
    auto refused = play("refused-then-retry.txt");
    EXPECT_TRUE(refused.printed("[TitleScene] the start-up exchange failed (803): refused once")) << refused.output;
    EXPECT_EQ(callsFrom(before), (std::vector<std::string>{"api/game/status_check", "api/game/status_check", "api/player/load",
                                                           "api/player/progress"}));
    picture("title-road-panel.png");
    picture("title-road-after-retry.png");
    EXPECT_FALSE(std::filesystem::exists(local.handshakeControl())) << "the order was used up";

    // A play interrupted in the middle, then the next start offers to resume it and does.
    before = server->requests().size();
    // A play started from the map: the area select, the map dragged, a tap on its first stage.
    auto interrupted = play("interrupt.txt");
    EXPECT_TRUE(interrupted.printed("rabbit: point StageSelectScene_ready")) << interrupted.output;
    EXPECT_TRUE(interrupted.printed("[RabbitGameScene] A1_S01")) << "the first stage opened: " << interrupted.output;
    EXPECT_EQ(callsFrom(before).back(), "api/stage/start");
    EXPECT_EQ(server->requests().back().json["player"].value("node_id", ""), "A1_S01");
    picture("title-road-map-dragged.png");
    picture("title-road-map-tapped.png");
    picture("title-road-interrupted-play.png");
    before = server->requests().size();
    auto resumed = play("resume.txt");
    EXPECT_TRUE(resumed.printed("[TitleScene] the start-up exchange failed (-1)")) << resumed.output;
    EXPECT_TRUE(resumed.printed("[RabbitGameScene] A1_S01 (resumed)")) << resumed.output;
    EXPECT_EQ(callsFrom(before), (std::vector<std::string>{"api/game/status_check", "api/player/load", "api/player/progress"}))
        << "the resumed play needs no new start";
    picture("title-road-resume-panel.png");
    picture("title-road-resumed.png");
}

}  // namespace
