// The account takeover end to end: the built game as its own process on several devices (each its
// own records and cache folder) against one local server, driven by input scripts through the
// title's data button and the takeover screens. Device A publishes a code; device B, which has
// played a stage of its own, takes A's account over with it (letters typed among the digits are
// dropped by the code field) and, restarted through the boot scene by the end screen, plays A's
// account on the map; the same code on device C is refused with the server's message and C keeps
// its own account. B then publishes a code of the account, and C's run is killed between the
// takeover's start and its commit: the device keeps its old identity and the pending takeover,
// and the next start commits it in the boot scene. The stage plays of A and B go through the
// game's own client classes as each device, the runs' screens are kept as pictures in the build
// folder to be looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/AssetProvider.h"
#include "core/AppInfo.h"
#include "data/GameLog.h"
#include "data/UserData.h"
#include "mig/TakeoverTransaction.h"
#include "net/RemoteRequest.h"
#include "net/URLDefines.h"
#include "platform/files/Settings.h"
#include "platform/gpu/BitmapData.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "server/LocalGameServer.h"
#include "support/PromiseSettle.h"
#include "support/TestSupport.h"
#include "support/e2e/GameProcess.h"
#include "support/e2e/LocalPlay.h"
#include "support/e2e/ScreenPicture.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

const std::filesystem::path kContent = std::filesystem::path(RABBIT_CONTENT_DIR) / AssetProvider::ASSETS_PATH;
constexpr double RUN_STALL_SECONDS = 120;
// The server's words for a code it does not know (or knows as used).
constexpr const char* UNKNOWN_CODE = "引き継ぎ情報が見つかりません";

// The road from the title's data button to the code screen, the code typed and YES (positions of
// the 360 × 640 screen: the data button, the takeover button, the code road, the field, YES).
std::string codeRoad(const std::string& typed, const std::string& shotPrefix) {
    return "TitleScene_title+10 tap 55 612\n"
           "MigrationScene+40 tap 180 442\n"
           "MigrationServiceSelectScene+40 shot " + shotPrefix + "-roads.png\n"
           "MigrationServiceSelectScene+41 tap 180 265\n"
           "MigrationInputIDScene+40 tap 175 292\n"
           "MigrationInputIDScene+45 type " + typed + "\n"
           "MigrationInputIDScene+50 shot " + shotPrefix + "-typed.png\n"
           "MigrationInputIDScene+51 tap 245 475\n";
}

// The road from the title's data button to a published code.
const std::string kPublishRoad =
    "TitleScene_title+10 tap 55 612\n"
    "MigrationScene+40 tap 180 373\n"
    "MigrationPublishIDScene+40 tap 250 405\n";

class TakeoverRoad : public ::testing::Test {
protected:
    TakeoverRoad() {
        platform::Settings::set("GAME_SERVER_ORIGIN", server->origin());
        RemoteRequest::setHttpClient(&client);
    }
    ~TakeoverRoad() override {
        RemoteRequest::setHttpClient(nullptr);
        platform::Settings::reset();
    }

    std::filesystem::path folder(const std::string& device) const { return work / device; }
    std::filesystem::path storage(const std::string& device) const { return folder(device) / "storage"; }

    // One run of the game on a device; with `killWhen` the run is killed there.
    testsupport::GameProcess::Result play(const std::string& device, const std::string& script,
                                          const testsupport::GameProcess::KillWhen& killWhen = {}) {
        std::filesystem::create_directories(folder(device));
        const auto file = folder(device) / "script.txt";
        testsupport::writeFile(file, script);
        auto env = local.environment();
        env["RABBIT_STORAGE_DIR"] = storage(device).string();
        env["RABBIT_CACHE_DIR"] = (folder(device) / "cache").string();
        auto run = testsupport::GameProcess::run({"--headless", "--size", "360x640", "--script", file.string(),
                                                  "--screenshot", (folder(device) / "last.png").string()},
                                                 env, folder(device), RUN_STALL_SECONDS, killWhen);
        EXPECT_FALSE(run.timedOut) << run.output;
        if (!killWhen) {
            EXPECT_EQ(run.status, 0) << run.output;
        }
        EXPECT_FALSE(run.printed("uncaught error")) << run.output;
        EXPECT_FALSE(run.printed("a placeholder stands in")) << "a screen lacks a picture: " << run.output;
        return run;
    }
    // A device's records as its next boot reads them.
    std::unique_ptr<UserData> records(const std::string& device) {
        platform::Settings::set("STORAGE_DIR", storage(device).string());
        auto user = std::make_unique<UserData>();
        user->initializeEncryptedStorage();
        user->initializeDeviceStorage();
        return user;
    }
    template <class T> T settle(const platform::Promise<T>& p) { return testsupport::PromiseSettle::value(loop, p); }
    // A picture of a run, kept in the build folder to be looked at.
    platform::BitmapData picture(const std::string& device, const std::string& name) {
        return testsupport::ScreenPicture::keep(folder(device) / name, "e2e-takeover-" + name);
    }
    // The game server calls since `from`: path and the user id they came with.
    std::vector<std::pair<std::string, std::string>> callsFrom(std::size_t from) const {
        std::vector<std::pair<std::string, std::string>> out;
        const auto all = server->requests();
        for (std::size_t i = from; i < all.size(); ++i) out.emplace_back(all[i].path, all[i].userID.value_or(""));
        return out;
    }
    static bool has(const std::vector<std::pair<std::string, std::string>>& calls, const std::string& path,
                    const std::string& user) {
        for (const auto& c : calls)
            if (c.first == path && c.second == user) return true;
        return false;
    }

    testsupport::LocalPlay local{kContent};
    testsupport::TempDir& work = local.work;
    std::unique_ptr<rabbitserver::LocalGameServer>& server = local.server;
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::HttpClient client{loop, platform::HttpClient::Options{.caFile = local.server->caFile()}};
    GameLog log;
};

TEST_F(TakeoverRoad, ACodeMovesTheAccountToAnotherDeviceOnceAndAKilledTakeoverIsCommittedAtTheNextStart) {
    // A: a first start signs up behind the title; then A clears a stage spending two skims and
    // takes its welcome mail's rubies.
    play("a", "TitleScene_title+10 quit\n");
    std::string accountA;
    {
        auto a = records("a");
        ASSERT_TRUE(a->userID());
        accountA = *a->userID();
        ASSERT_EQ(settle(a->stage_start("A1_S01"))["result_code"], 0);
        ASSERT_EQ(settle(a->stage_finish("A1_S01", 12, 0, {{"skim", 2}}, log))["result_code"], 0);
        const Json inbox = settle(a->mail_inbox());
        ASSERT_EQ(inbox["result_code"], 0) << inbox.dump();
        ASSERT_FALSE(inbox["mail_list"].empty()) << "the welcome mail: " << inbox.dump();
        const std::string welcome = inbox["mail_list"].begin()->value("mail_id", "");
        ASSERT_EQ(settle(a->mail_receive(welcome))["result_code"], 0);
    }
    const auto playerA = server->player(accountA);
    ASSERT_TRUE(playerA);
    ASSERT_EQ(playerA->items.at("ITEM_KASHIWA"), 1);
    ASSERT_EQ(playerA->fvmoney, 35);

    // A publishes a code through the screens.
    play("a", kPublishRoad + "MigrationPublishIDDoneScene+40 shot code.png\nMigrationPublishIDDoneScene+41 quit\n");
    picture("a", "code.png");
    const auto code = server->takeoverCodeOf(accountA);
    ASSERT_TRUE(code) << "A's code is on the server";

    // B: its own account, with a stage of its own played with two misses and no item.
    play("b", "TitleScene_title+10 quit\n");
    std::string accountB;
    {
        auto b = records("b");
        ASSERT_TRUE(b->userID());
        accountB = *b->userID();
        ASSERT_EQ(settle(b->stage_start("A1_S01"))["result_code"], 0);
        ASSERT_EQ(settle(b->stage_finish("A1_S01", 50, 2, {}, log))["result_code"], 0);
    }
    ASSERT_NE(accountB, accountA);
    const std::string uuidB = *records("b")->uuid();

    // B takes A's account over with the code, letters typed among its digits; the end screen's OK
    // boots again and B goes on to the map, where the status bar shows A's stars and rubies, and
    // opens the item stock.
    std::size_t before = server->requests().size();
    auto takeover = play("b", codeRoad("ab" + *code, "b") +
                                  "MigrationCompleteScene+40 shot complete.png\n"
                                  "MigrationCompleteScene+41 tap 180 405\n"
                                  "TitleScene_title@2+10 shot rebooted.png\n"
                                  "TitleScene_title@2+20 tap 180 420\n"
                                  "TitleScene_selectArea+30 down 260 130\n"
                                  "TitleScene_selectArea+32 move 230 131\n"
                                  "TitleScene_selectArea+34 move 190 132\n"
                                  "TitleScene_selectArea+36 move 150 133\n"
                                  "TitleScene_selectArea+38 move 110 134\n"
                                  "TitleScene_selectArea+40 up 100 134\n"
                                  "TitleScene_selectArea+140 tap 180 125\n"
                                  "StageSelectScene_ready+30 shot map.png\n"
                                  "StageSelectScene_ready+31 tap 312 592\n"
                                  "StageSelectScene_ready+90 shot items.png\n"
                                  "StageSelectScene_ready+91 quit\n");
    EXPECT_TRUE(takeover.printed("[TakeoverTransaction] the takeover is complete")) << takeover.output;
    EXPECT_TRUE(takeover.printed("rabbit: scene BootScene at frame 0")) << takeover.output;
    for (const char* shot : {"b-roads.png", "b-typed.png", "complete.png", "rebooted.png", "map.png", "items.png"})
        picture("b", shot);
    {
        auto b = records("b");
        EXPECT_EQ(b->userID(), accountA) << "B's identity names A's account";
        EXPECT_EQ(b->uuid(), uuidB) << "the device stays itself";
        EXPECT_FALSE(TakeoverTransaction::isPending(*b));
    }
    const auto calls = callsFrom(before);
    EXPECT_TRUE(has(calls, "api/tool/takeover_start", accountB)) << "started as B's own account";
    // After the reboot the start-up exchange and the map are A's.
    EXPECT_TRUE(has(calls, "api/game/status_check", accountA));
    EXPECT_TRUE(has(calls, "api/player/load", accountA));
    EXPECT_TRUE(has(calls, "api/player/progress", accountA));
    EXPECT_EQ(server->player(accountA)->uuid, uuidB) << "the server gives A's account to B's device";
    EXPECT_TRUE(takeover.printed("rabbit: point StageSelectScene_ready")) << takeover.output;

    // C: its own account; A's code, once used, is refused with the server's message and C's
    // records are as they were.
    play("c", "TitleScene_title+10 quit\n");
    const auto accountC = records("c")->userID();
    ASSERT_TRUE(accountC);
    before = server->requests().size();
    auto refused = play("c", codeRoad(*code, "c") + "TakeoverSteps_says+40 shot refused.png\nTakeoverSteps_says+41 quit\n");
    EXPECT_TRUE(refused.printed(std::string("[TakeoverSteps] says: ") + UNKNOWN_CODE)) << refused.output;
    picture("c", "refused.png");
    EXPECT_TRUE(has(callsFrom(before), "api/tool/takeover_start", *accountC));
    EXPECT_FALSE(has(callsFrom(before), "api/game/commit_transaction", *accountC)) << "no commit after a refusal";
    {
        auto c = records("c");
        EXPECT_EQ(c->userID(), accountC);
        EXPECT_FALSE(TakeoverTransaction::isPending(*c)) << "a refused start writes nothing";
    }

    // B, now playing A's account, publishes a code of it.
    play("b", kPublishRoad + "MigrationPublishIDDoneScene+10 quit\n");
    const auto second = server->takeoverCodeOf(accountA);
    ASSERT_TRUE(second);
    ASSERT_NE(*second, *code);

    // C takes it over, and the run is killed once its commit has reached the server, which holds
    // it unanswered: the start was written down before the commit went, nothing was committed,
    // and C keeps its own identity and the pending takeover.
    server->breakNextOf("api/game/commit_transaction", rabbitserver::GameProtocol::Fault::NeverAnswer);
    before = server->requests().size();
    auto killed = play("c", codeRoad(*second, "c2") + "MigrationCompleteScene+10 quit\n", [&](const std::string&) {
        return has(callsFrom(before), "api/game/commit_transaction", *accountC);
    });
    ASSERT_TRUE(killed.killed) << killed.output;
    EXPECT_TRUE(killed.printed("[TakeoverTransaction] the takeover is pending")) << killed.output;
    EXPECT_FALSE(killed.printed("the takeover is complete")) << killed.output;
    {
        auto c = records("c");
        EXPECT_EQ(c->userID(), accountC) << "the old identity until the commit is taken";
        ASSERT_TRUE(TakeoverTransaction::isPending(*c));
        EXPECT_EQ(c->takeover_user_id(), accountA);
        EXPECT_EQ(c->transaction_name(), URLDefines::TOOL_TAKEOVER_START());
    }
    EXPECT_NE(server->player(accountA)->uuid, *records("c")->uuid()) << "nothing was committed";

    // The next start commits it in the boot scene, before the splash, and the title is A's.
    before = server->requests().size();
    auto next = play("c", "TitleScene_title+10 shot committed.png\nTitleScene_title+11 quit\n");
    picture("c", "committed.png");
    EXPECT_TRUE(next.printed("[TakeoverTransaction] the takeover is complete")) << next.output;
    const auto bootCalls = callsFrom(before);
    ASSERT_FALSE(bootCalls.empty());
    EXPECT_EQ(bootCalls.front(), (std::pair<std::string, std::string>{"api/game/commit_transaction", *accountC}));
    EXPECT_TRUE(has(bootCalls, "api/game/status_check", accountA)) << "the title's exchange is A's";
    {
        auto c = records("c");
        EXPECT_EQ(c->userID(), accountA);
        EXPECT_FALSE(TakeoverTransaction::isPending(*c));
        EXPECT_FALSE(c->takeover_user_id());
    }
    EXPECT_EQ(server->player(accountA)->uuid, *records("c")->uuid());
}

}  // namespace
