// The roads out of a play other than the first clear's next, end to end: the built game against
// the local server, driven by the scripts of tests/support/e2e/road. Every road out of the stage
// screen returns to the map: given up from the pause window before the first pull (the play is
// cancelled, its stamina given back), given up from the failure window once the lives are gone
// (the play is aborted), and a retry of a stage cleared before that is declined for want of
// stamina, after which next still finishes the play and the map shows the finish answer's message
// with the rabbit walking on. The server's players start with the first stage cleared, so a
// retry is offered and the second stage is open.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/AssetProvider.h"
#include "core/AppInfo.h"
#include "platform/files/Settings.h"
#include "server/LocalGameServer.h"
#include "support/e2e/LocalPlay.h"
#include "support/e2e/ScreenPicture.h"

using namespace rabbit;

namespace {

const std::filesystem::path kContent = std::filesystem::path(RABBIT_CONTENT_DIR) / AssetProvider::ASSETS_PATH;
const std::filesystem::path kRoad = RABBIT_E2E_ROAD;

// A new player has cleared the first stage already, with every star.
rabbitserver::PlayerRules::Economy clearedFirstStage(int stamina) {
    rabbitserver::PlayerRules::Economy economy;
    economy.startCleared = {"A1_S01"};
    economy.startStamina = stamina;
    // No stamina comes back while a run lasts, however slow the machine.
    economy.recoveryTime = 3600;
    return economy;
}

class StageRoads : public ::testing::Test {
protected:
    explicit StageRoads(int stamina) : local(kContent, clearedFirstStage(stamina)) {}
    void TearDown() override { platform::Settings::reset(); }

    testsupport::GameProcess::Result playRoad(const std::string& script) { return local.play(kRoad / script); }
    platform::BitmapData picture(const std::string& name) { return testsupport::ScreenPicture::keep(work / name, "e2e-" + name); }
    // The requests to `path`, in order.
    std::vector<nlohmann::json> sentTo(const std::string& path) const {
        std::vector<nlohmann::json> out;
        for (const auto& r : server->requests())
            if (r.path == path) out.push_back(r.json);
        return out;
    }
    std::optional<rabbitserver::Player> thePlayer() const {
        return server->player(server->requests().back().userID.value_or(""));
    }

    testsupport::LocalPlay local;
    testsupport::TempDir& work = local.work;
    std::unique_ptr<rabbitserver::LocalGameServer>& server = local.server;
};

struct StageRoadsWithStamina : StageRoads {
    StageRoadsWithStamina() : StageRoads(5) {}
};
struct StageRoadsWithTheLastStamina : StageRoads {
    StageRoadsWithTheLastStamina() : StageRoads(1) {}
};

TEST_F(StageRoadsWithStamina, GivingUpFromThePauseOrTheFailureWindowLeadsBackToTheMapOnTheStageLeft) {
    const auto run = playRoad("give-up.txt");
    for (const char* name : {"roads-map.png", "roads-pause.png", "roads-back.png", "roads-failed.png", "roads-given-up.png"})
        picture(name);
    // Each way back opens the map on the stage played, the rabbit standing there.
    EXPECT_EQ(run.output.find("walking to"), std::string::npos) << "no walk after a play given up: " << run.output;
    std::size_t maps = 0;
    for (std::size_t at = run.output.find("[StageSelectScene] AREA1 at A1_S02"); at != std::string::npos;
         at = run.output.find("[StageSelectScene] AREA1 at A1_S02", at + 1))
        ++maps;
    EXPECT_EQ(maps, 2u) << run.output;
    EXPECT_EQ(run.output.find("StageSelectScene_PopupWindow"), std::string::npos) << "no message: " << run.output;
    EXPECT_EQ(local.callsFrom(0),
              (std::vector<std::string>{"api/game/signup", "api/player/load", "api/player/progress", "api/friends/association",
                                        "api/stage/start", "api/stage/cancel", "api/friends/association", "api/stage/start",
                                        "api/stage/abort", "api/friends/association"}));
    const auto starts = sentTo("api/stage/start"), cancels = sentTo("api/stage/cancel"), aborts = sentTo("api/stage/abort");
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_EQ(cancels.size(), 1u);
    ASSERT_EQ(aborts.size(), 1u);
    EXPECT_EQ(starts[0]["player"]["node_id"], "A1_S02");
    EXPECT_EQ(cancels[0]["player"]["play_id"], starts[0]["player"]["play_id"]);
    EXPECT_EQ(aborts[0]["player"]["node_id"], "A1_S02");
    EXPECT_EQ(aborts[0]["player"]["play_id"], starts[1]["player"]["play_id"]);
    for (const char* key : {"ITEM_KASHIWA", "ITEM_ISOBE", "ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO"})
        EXPECT_EQ(aborts[0]["spend_items"][key], 0) << key;

    auto player = thePlayer();
    ASSERT_TRUE(player.has_value());
    ASSERT_EQ(player->plays.size(), 2u);
    EXPECT_EQ(player->plays[0].state, "cancelled");
    EXPECT_EQ(player->plays[1].state, "aborted");
    EXPECT_EQ(player->stamina, 4) << "the cancelled play's stamina came back, the aborted one's did not";
    EXPECT_EQ(player->progressOf("A1_S02"), nullptr) << "nothing cleared";
    EXPECT_FALSE(std::filesystem::exists(work / "storage" / AppInfo::GPSD_NAME())) << "no suspended play is left";
}

TEST_F(StageRoadsWithTheLastStamina, ARetryDeclinedForWantOfStaminaKeepsTheResultAndNextFinishesThePlay) {
    const auto run = playRoad("retry-declined.txt");
    for (const char* name : {"roads-result-retry.png", "roads-no-stamina.png", "roads-declined.png", "roads-message.png",
                             "roads-walk.png"})
        picture(name);
    EXPECT_TRUE(run.printed("[StageSelectScene] AREA1 at A1_S01 walking to A1_S02")) << run.output;
    EXPECT_EQ(local.callsFrom(0),
              (std::vector<std::string>{"api/game/signup", "api/player/load", "api/player/progress", "api/friends/association",
                                        "api/stage/start", "api/stage/again", "api/stage/finish", "api/friends/association"}));
    const auto start = sentTo("api/stage/start"), again = sentTo("api/stage/again"), finish = sentTo("api/stage/finish");
    ASSERT_EQ(again.size(), 1u);
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(again[0]["player"]["play_id"], start[0]["player"]["play_id"]);
    EXPECT_NE(again[0]["player"]["new_play_id"], start[0]["player"]["play_id"]);
    // The play the declined retry would have closed is finished as it stood.
    EXPECT_EQ(finish[0]["player"]["play_id"], start[0]["player"]["play_id"]);
    EXPECT_EQ(finish[0]["player"]["clear_time"], again[0]["player"]["clear_time"]);
    EXPECT_EQ(finish[0]["player"]["num_miss"], again[0]["player"]["num_miss"]);

    auto player = thePlayer();
    ASSERT_TRUE(player.has_value());
    ASSERT_EQ(player->plays.size(), 1u) << "the refused retry opened no play";
    EXPECT_EQ(player->plays[0].state, "finished");
    EXPECT_EQ(player->stamina, 0);
    EXPECT_EQ(player->numStars, 3);
}

}  // namespace
