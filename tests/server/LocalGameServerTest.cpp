// The local game server through the game's own client classes (RemoteRequest, UserData) over
// real HTTPS, and through raw requests for what the client never sends: a player's life from
// sign-up to a cleared stage, state kept across a restart, and bad requests answered with the
// protocol's codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/AppInfo.h"
#include "data/GameNodeRecordData.h"
#include "data/UserData.h"
#include "data/GameLog.h"
#include "locales/Locales.h"
#include "mig/MigrationCandidate.h"
#include "mig/TakeoverTransaction.h"
#include "net/RemoteRequest.h"
#include "net/RequestHash.h"
#include "net/URLDefines.h"
#include "utils/decompress.h"
#include "platform/crypto/Uuid.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Trace.h"
#include "server/LocalGameServer.h"
#include "stage/StageTree.h"
#include "support/PromiseSettle.h"
#include "support/TestSupport.h"
#include "support/assets/AssetGenerator.h"
#include "support/https/RawTlsClient.h"
#include "support/stagetree/StageTreeGenerator.h"
#include "utils/decryptResponse.h"
#include "utils/encryptPostData.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// s1 (target 30 s, continue 4 rubies) > lock of 2 stars > s2.
constexpr const char* TREE = "AREA1: s1:game(30,4) > l1:lock(2) > s2";

class LocalGameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Trace::setSink([](const std::string&) {});
        Locales::load("<locale><messages><string name=\"response_hash_not_match\">hash</string></messages></locale>");
        const Json tree = testsupport::StageTreeGenerator::build(TREE);
        testsupport::AssetGenerator::write("JSON STAGE_TREE rev=3 text: " + tree.dump(), dir / "assets");
        StageTree::init(tree);
        start();
        RemoteRequest::setHttpClient(client.get());
    }
    void TearDown() override {
        RemoteRequest::setHttpClient(nullptr);
        client.reset();
        server.reset();
        platform::Trace::setSink(nullptr);
        platform::Settings::reset();
    }

    // (Re)starts the server on the same database, with the options as `adjust` leaves them, and
    // points the client at it.
    void start(const std::function<void(rabbitserver::LocalGameServer::Options&)>& adjust = nullptr) {
        RemoteRequest::setHttpClient(nullptr);
        client.reset();
        server.reset();
        rabbitserver::LocalGameServer::Options o;
        o.assets = dir / "assets";
        o.database = dir / "data" / "players.sqlite";
        o.caFile = dir / "data" / "ca.pem";
        o.clock = [this] { return clock.load(); };
        o.recordRequests = true;
        if (adjust) adjust(o);
        server = std::make_unique<rabbitserver::LocalGameServer>(o);
        platform::Settings::set("GAME_SERVER_ORIGIN", server->origin());
        client = std::make_unique<platform::HttpClient>(loop, platform::HttpClient::Options{.caFile = server->caFile()});
        RemoteRequest::setHttpClient(client.get());
    }

    template <class T> T settle(const platform::Promise<T>& p) { return testsupport::PromiseSettle::value(loop, p); }

    // The sign-up as the game sends it; the player state then holds the new identity.
    Json signUp() { return signUp(user); }
    Json signUp(UserData& u) {
        const std::string uuid = platform::Uuid::v4();
        Json answer = settle(RemoteRequest::getAPI(
            URLDefines::SIGNUP(), {{"uuid", encryptPostData(uuid, AppInfo::API_SECRET_KEY())},
                                   {"device_name", "test"}, {"graphics_name", "gl"}, {"os_version", "1"}}));
        u.setUuid(uuid);
        u.setUserID(answer.value("user_id", ""));
        u.setSystem(answer.value("system", ""));
        u.setTreeRevision(3);
        return answer;
    }

    Json statusCheck(const UserData& u) {
        const std::string url = URLDefines::STATUS_CHECK();
        const std::string time = RequestHash::drawClientTime();
        return settle(RemoteRequest::getAPI(
            url, {{"uuid", platform::Uuid::v4()}, {"user_id", *u.userID()}, {"client_time", time},
                  {"device_name", "test"}, {"graphics_name", "gl"}, {"os_version", "1"},
                  {"hash", RequestHash::clientTimeHash(u.uuid(), url, time, u.userID())}}));
    }

    // A raw POST of the server's API, decrypted: for requests the client would never build.
    Json raw(const std::string& path, const std::vector<platform::HttpRequest::Field>& form,
             const std::vector<std::pair<std::string, std::string>>& headers) {
        platform::HttpRequest request = platform::HttpRequest::post(server->origin() + path);
        for (const auto& [n, v] : headers) request.header(n, v);
        request.form(form);
        platform::HttpResponse response = settle(client->send(request));
        EXPECT_EQ(response.status, 200) << path;
        return Json::parse(decryptResponse(response.body, AppInfo::API_SECRET_KEY()));
    }
    // A signed call with its J written by hand and hashed correctly.
    Json signedRaw(const std::string& path, const std::string& j) {
        const std::string url = server->origin() + path;
        return raw(path, {{"t", encryptPostData(j, AppInfo::API_SECRET_KEY())}},
                   {{"PLATFORM", "2"},
                    {"HTTP_ZEMBROLA_USER_ID", *user.userID()},
                    {"HTTP_ZEMBROLA_HASH", RequestHash::requestHash(user.uuid(), url, j, user.userID())},
                    {"HTTP_ZEMBROLA_ENCRYPTION_MODE", "1"}});
    }
    Json envelope() const {
        return {{"api", "zembrola"}, {"resource", "00000000"}, {"version", AppInfo::VERSION()},
                {"user_id", *user.userID()}, {"system", user.system().value_or("")}, {"tree_rev", 3}};
    }

    testsupport::TempDir dir;
    std::atomic<double> clock{1'700'000'000};
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    std::unique_ptr<rabbitserver::LocalGameServer> server;
    std::unique_ptr<platform::HttpClient> client;
    UserData user;
    GameLog log;
};

}  // namespace

TEST_F(LocalGameServerTest, ANewPlayerSignsUpLoadsPlaysAndClearsAStage) {
    Json signup = signUp();
    ASSERT_EQ(signup["result_code"], 0) << signup.dump();
    EXPECT_EQ(signup["user_id"], "1000001");
    EXPECT_TRUE(signup["etc"]["stamina_shop"].contains("recovery_time"));
    EXPECT_EQ(statusCheck(user)["result_code"], 0);

    Json load = settle(user.player_load());
    ASSERT_EQ(load["result_code"], 0) << load.dump();
    EXPECT_EQ(user.stamina(), 5);
    EXPECT_EQ(user.totalToken(), 30);
    EXPECT_EQ(user.items().at("skim"), 3);

    ASSERT_EQ(settle(user.stage_start("s1"))["result_code"], 0);
    EXPECT_EQ(user.stamina(), 4);
    clock = clock + 25;
    Json finish = settle(user.stage_finish("s1", 25, 0, {{"skim", 1}}, log));
    ASSERT_EQ(finish["result_code"], 0) << finish.dump();
    EXPECT_EQ(user.numStars(), 3) << "cleared, no miss, within the 30 s target";
    EXPECT_EQ(user.items().at("skim"), 2);
    auto record = user.getRecordAs<GameNodeRecordData>("s1");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->clear && record->noMiss && record->targetTime);

    // The gate after it needs 2 stars: open now.
    EXPECT_EQ(settle(user.stage_unlock("l1"))["result_code"], 0);
    const auto stored = server->player("1000001");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->numStars, 3);
    ASSERT_EQ(stored->plays.size(), 1u);
    EXPECT_EQ(stored->plays[0].state, "finished");
    EXPECT_EQ(stored->plays[0].clearTime, 25);
    EXPECT_EQ(stored->plays[0].spent["ITEM_KASHIWA"], 1);
}

TEST_F(LocalGameServerTest, ProgressAndAnOpenPlaySurviveARestart) {
    signUp();
    settle(user.player_load());
    settle(user.stage_start("s1"));
    settle(user.stage_finish("s1", 40, 2, {}, log));
    settle(user.stage_start("s2"));
    const std::string open = user.playId();

    start();
    UserData again;
    again.setUuid(*user.uuid());
    again.setUserID(*user.userID());
    again.setSystem(user.system());
    Json status = statusCheck(again);
    ASSERT_EQ(status["result_code"], 0) << status.dump();
    EXPECT_EQ(status["interrupted"], (Json{{"node_id", "s2"}, {"play_id", open}})) << "the open play is reported";
    settle(again.player_load());
    settle(again.player_progress());
    EXPECT_EQ(again.stamina(), 3);
    EXPECT_EQ(again.numStars(), 1) << "cleared, too slow and with misses";
    auto record = again.getRecordAs<GameNodeRecordData>("s1");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->clear);
    EXPECT_EQ(record->time, 40);
    EXPECT_EQ(server->playerCount(), 1);
}

TEST_F(LocalGameServerTest, ARetryWhoseAnswerWasLostIsTakenOnItsRepeatEvenAfterARestart) {
    signUp();
    settle(user.player_load());
    settle(user.stage_start("s1"));
    ASSERT_EQ(settle(user.stage_again("s1", 20, 0, {{"pestle", 1}}, log))["result_code"], 0);
    // The answer never reached the game: it still plays the old play and sends the same retry.
    const std::string newPlay = *user.nextPlayId();
    const auto kept = *server->player(*user.userID());
    start();
    Json repeat = settle(user.stage_again_repeat("s1", newPlay, 20, 0, {{"pestle", 1}}, log));
    EXPECT_EQ(repeat["result_code"], 0) << repeat.dump();
    EXPECT_EQ(repeat["current_stamina"], kept.stamina);
    const auto player = *server->player(*user.userID());
    EXPECT_EQ((Json{player.stamina, player.items, player.plays.size()}), (Json{kept.stamina, kept.items, kept.plays.size()}))
        << "charged, spent and opened once";
    EXPECT_EQ(settle(user.stage_again("s1", 20, 0, {}, log))["result_code"], 721) << "another retry of the closed play";
    user.setPlayId(newPlay);
    EXPECT_EQ(settle(user.stage_finish("s1", 18, 0, {}, log))["result_code"], 0) << "the new play is the open one";
}

TEST_F(LocalGameServerTest, StaminaRunsOutAndHealsByTheClock) {
    signUp();
    settle(user.player_load());
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(settle(user.stage_start("s1"))["result_code"], 0);
        ASSERT_EQ(settle(user.stage_cancel("s1"))["result_code"], 0) << "a cancel gives the point back";
        ASSERT_EQ(settle(user.stage_start("s1"))["result_code"], 0);
        ASSERT_EQ(settle(user.stage_abort("s1", {}, log))["result_code"], 0);
    }
    EXPECT_EQ(user.stamina(), 0);
    EXPECT_EQ(settle(user.stage_start("s1"))["result_code"], 50);
    const int interval = user.recoverInterval();
    ASSERT_GT(interval, 0);
    clock = clock + interval * 2 + 1;
    settle(user.player_load());
    EXPECT_EQ(user.stamina(), 2);
    EXPECT_EQ(settle(user.stage_start("s1"))["result_code"], 0);
}

TEST_F(LocalGameServerTest, ClosingCallsCheckThePlayAndTheItems) {
    signUp();
    settle(user.player_load());
    EXPECT_EQ(settle(user.stage_finish("s1", 10, 0, {}, log))["result_code"], 721) << "no play was started";
    settle(user.stage_start("s1"));
    EXPECT_EQ(settle(user.stage_abort("s1", {{"pestle", 4}}, log))["result_code"], 711) << "3 held";
    EXPECT_EQ(user.items().at("pestle"), 3);
    Json first = settle(user.stage_finish("s1", 10, 1, {{"pestle", 1}}, log));
    ASSERT_EQ(first["result_code"], 0);
    // The same finish again (its answer lost on the way) is answered alike and counted once.
    Json second = settle(user.stage_finish("s1", 10, 1, {{"pestle", 1}}, log));
    EXPECT_EQ(second["result_code"], 0);
    EXPECT_EQ(second["num_items"]["ITEM_KINAKO"], 2);
    EXPECT_EQ(server->player(*user.userID())->numStars, 2);
    EXPECT_EQ(settle(user.stage_play_continue("s1", 4, log))["result_code"], 721) << "the play is over";
    EXPECT_EQ(settle(user.stage_start("nowhere"))["result_code"], 9003) << "no such stage";
}

TEST_F(LocalGameServerTest, BadRequestsGetTheProtocolsCodes) {
    signUp();
    const Json good = [&] {
        Json j = envelope();
        j["player"] = {{"node_id", "s1"}, {"play_id", "p"}};
        return j;
    }();
    struct Case {
        const char* name;
        std::string path;
        std::string j;  // a signed call's J, hashed correctly
        int code;
    };
    Json wrongType = good;
    wrongType["player"]["node_id"] = 12;
    Json notObject = good;
    notObject["player"] = "s1";
    const std::vector<Case> cases = {
        {"unknown endpoint", "api/stage/teleport", good.dump(), 9003},
        {"malformed JSON", "api/stage/start", "{\"api\":", 9003},
        {"member of the wrong type", "api/stage/start", wrongType.dump(), 9003},
        {"member that is no object", "api/stage/start", notObject.dump(), 9003},
        {"missing member", "api/stage/finish", envelope().dump(), 9003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json a = signedRaw(c.path, c.j);
        EXPECT_EQ(a["result_code"], c.code) << a.dump();
        EXPECT_TRUE(a.contains("hash_code")) << "refusals of a known user are signed too";
    }

    const std::string url = server->origin() + "api/stage/start";
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"PLATFORM", "2"},
        {"HTTP_ZEMBROLA_USER_ID", *user.userID()},
        {"HTTP_ZEMBROLA_HASH", RequestHash::requestHash(user.uuid(), url, good.dump() + " ", user.userID())},
        {"HTTP_ZEMBROLA_ENCRYPTION_MODE", "1"}};
    EXPECT_EQ(raw("api/stage/start", {{"t", encryptPostData(good.dump(), AppInfo::API_SECRET_KEY())}}, headers)["result_code"],
              9002)
        << "a wrong request hash";
    EXPECT_EQ(raw("api/stage/start", {{"t", "bm90IGEgbWVzc2FnZQ=="}}, headers)["result_code"], 9003)
        << "a body that does not decrypt";
    auto stranger = headers;
    stranger[1].second = "999";
    EXPECT_EQ(raw("api/stage/start", {{"t", encryptPostData(good.dump(), AppInfo::API_SECRET_KEY())}}, stranger)["result_code"],
              20)
        << "an unknown user";
    EXPECT_EQ(raw("api/game/status_check", {{"api", "zembrola"}}, {{"PLATFORM", "2"}, {"HTTP_ZEMBROLA_ENCRYPTION_MODE", "1"}})
                  ["result_code"],
              9003)
        << "an unsigned call without its fields";
    // The server is still there and the player unchanged.
    EXPECT_EQ(settle(user.player_load())["result_code"], 0);
    EXPECT_EQ(user.stamina(), 5);
}

TEST_F(LocalGameServerTest, AssetsArePlainDownloadsInsideTheFolderOnly) {
    testsupport::writeFile(dir / "assets" / "sub" / "x.bin", std::string("\x01\x02\x03", 3));
    testsupport::writeFile(dir / "secret.txt", "secret");
    auto get = [&](const std::string& path) {
        return settle(client->send(platform::HttpRequest::get(server->origin() + "assets/1_0_7/2/" + path)));
    };
    platform::HttpResponse ok = get("sub/x.bin");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, std::string("\x01\x02\x03", 3));
    for (const char* bad : {"../secret.txt", "%2e%2e/secret.txt", "sub/../../secret.txt", "missing.bin", "sub"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(get(bad).status, 404);
    }
}

TEST_F(LocalGameServerTest, ErrorReportsAreKeptAndAnUnknownTakeoverCommitIsRefusedWithItsCode) {
    signUp();
    Json report = settle(RemoteRequest::errorReport(user.uuid(), user.userID(), "20", "TypeError: x\nat y", 1009));
    EXPECT_EQ(report["result_code"], 0) << report.dump();
    EXPECT_EQ(server->errorReportCount(), 1);
    Json commit = settle(user.game_commit_transaction("tx-1"));
    EXPECT_EQ(commit["result_code"], 350);
}

// Device A publishes a code; device B, with a player of its own, takes A's account over with it:
// B then plays A's account (its wallet and progress), A's device is refused, and the code is spent.
TEST_F(LocalGameServerTest, APublishedCodeMovesTheAccountToAnotherDeviceOnce) {
    platform::Settings::set("STORAGE_DIR", (dir / "deviceB").string());
    signUp();
    const std::string a = *user.userID();
    ASSERT_EQ(settle(user.stage_start("s1"))["result_code"], 0);
    Json published = settle(user.tool_json_record(""));
    ASSERT_EQ(published["result_code"], 0) << published.dump();
    const std::string code = published.value("relation_code", "");
    ASSERT_EQ(code.size(), 9u) << published.dump();
    for (char c : code) EXPECT_TRUE(c >= '0' && c <= '9') << code;
    EXPECT_EQ(published["ttl"], 3600);
    // The publishing device cannot take its own account.
    EXPECT_EQ(settle(TakeoverTransaction::start(user, TakeoverTransaction::TAKEOVER_CODE, code))["result_code"], 351);

    UserData b;
    signUp(b);
    const std::string oldB = *b.userID();
    ASSERT_NE(oldB, a);
    for (const char* wrong : {"000000000", "12345678", "abcdefghi"})
        EXPECT_EQ(settle(TakeoverTransaction::start(b, TakeoverTransaction::TAKEOVER_CODE, wrong))["result_code"], 350)
            << wrong;
    EXPECT_EQ(settle(TakeoverTransaction::start(b, TakeoverTransaction::SOCIAL_NETWORK, code))["result_code"], 350);
    EXPECT_FALSE(TakeoverTransaction::isPending(b));

    Json start = settle(TakeoverTransaction::start(b, TakeoverTransaction::TAKEOVER_CODE, code));
    ASSERT_EQ(start["result_code"], 0) << start.dump();
    EXPECT_EQ(start["user_id"], a);
    ASSERT_TRUE(TakeoverTransaction::isPending(b));
    // Another try of the same code is refused, even before the commit.
    UserData c;
    signUp(c);
    EXPECT_EQ(settle(TakeoverTransaction::start(c, TakeoverTransaction::TAKEOVER_CODE, code))["result_code"], 350);
    // Only the device that started it commits it.
    const auto oldC = c.userID();
    c.setTransaction_name(b.transaction_name());
    c.setTransaction_id(b.transaction_id());
    c.setTakeover_user_id(b.takeover_user_id());
    platform::Settings::set("STORAGE_DIR", (dir / "deviceC").string());
    EXPECT_EQ(settle(TakeoverTransaction::commit(c)).outcome, TakeoverTransaction::Outcome::Dropped);
    EXPECT_EQ(c.userID(), oldC);
    platform::Settings::set("STORAGE_DIR", (dir / "deviceB").string());

    const std::string transaction = *b.transaction_id();
    auto committed = settle(TakeoverTransaction::commit(b));
    EXPECT_EQ(committed.outcome, TakeoverTransaction::Outcome::Adopted) << committed.answer.dump();
    EXPECT_EQ(b.userID(), a);
    Json load = settle(b.player_load());
    ASSERT_EQ(load["result_code"], 0) << load.dump();
    EXPECT_EQ(b.stamina(), 4) << "the account's own stamina, spent on its stage start";
    ASSERT_TRUE(server->player(a));
    EXPECT_EQ(server->player(a)->uuid, b.uuid());
    // The commit sent again after a lost answer is answered as the first was.
    EXPECT_EQ(settle(b.game_commit_transaction(transaction))["result_code"], 0);
    // The old device no longer plays the account: the server refuses its calls.
    auto old = user.player_load();
    loop.runUntil([&] { return !old.isPending(); });
    EXPECT_TRUE(old.isRejected());
    const auto refused = server->requests().back();
    ASSERT_FALSE(refused.problems.empty());
    EXPECT_EQ(refused.problems.front(), "request hash does not match");
}

TEST_F(LocalGameServerTest, ATakeoverCodeExpiresAndAKeptCodeOutlivesARestart) {
    platform::Settings::set("STORAGE_DIR", (dir / "deviceB").string());
    signUp();
    const std::string expired = settle(user.tool_json_record("")).value("relation_code", "");
    clock = clock + 3601;
    UserData b;
    signUp(b);
    EXPECT_EQ(settle(TakeoverTransaction::start(b, TakeoverTransaction::TAKEOVER_CODE, expired))["result_code"], 350);
    // A new code replaces the old one; it survives a restart of the server.
    const std::string first = settle(user.tool_json_record("")).value("relation_code", "");
    const std::string kept = settle(user.tool_json_record("")).value("relation_code", "");
    start();
    EXPECT_EQ(settle(TakeoverTransaction::start(b, TakeoverTransaction::TAKEOVER_CODE, first))["result_code"], 350);
    Json taken = settle(TakeoverTransaction::start(b, TakeoverTransaction::TAKEOVER_CODE, kept));
    EXPECT_EQ(taken["result_code"], 0) << taken.dump();
    EXPECT_EQ(settle(TakeoverTransaction::commit(b)).outcome, TakeoverTransaction::Outcome::Adopted);
    EXPECT_EQ(b.userID(), user.userID());
}

// The social-network and platform-account takeovers over the players kept here: the accounts are
// linked as the game links them (the social network's id in the profile, the platform game
// service's id registered), a sign-in names the players linked to its account with their own
// counts, it is used once and only by the device that asked for it, and a start takes only a
// candidate of this device's sign-in.
TEST_F(LocalGameServerTest, ASignInNamesTheLinkedPlayersWithTheirCountsAndTakesOneOfThemOver) {
    platform::Settings::set("STORAGE_DIR", (dir / "deviceB").string());
    // A: linked to both, with a cleared stage and a spent item; A2: linked to the social account only.
    signUp();
    const std::string a = *user.userID();
    ASSERT_EQ(settle(user.friends_register({}, std::string("A"), std::string("tw-42"), std::string("a"), std::nullopt))["result_code"], 0);
    ASSERT_EQ(settle(user.tool_register(0, "g-7"))["result_code"], 0);
    settle(user.stage_start("s1"));
    clock = clock + 20;
    ASSERT_EQ(settle(user.stage_finish("s1", 20, 0, {{"skate", 2}}, log))["result_code"], 0);
    UserData a2;
    signUp(a2);
    ASSERT_EQ(settle(a2.friends_register({}, std::string("A2"), std::string("tw-42"), std::nullopt, std::nullopt))["result_code"], 0);
    // Another account's id is no link.
    UserData other;
    signUp(other);
    ASSERT_EQ(settle(other.friends_register({}, std::string("O"), std::string("tw-420"), std::nullopt, std::nullopt))["result_code"], 0);

    UserData b;
    signUp(b);
    Json generated = settle(b.tool_generate(1));
    ASSERT_EQ(generated["result_code"], 0) << generated.dump();
    const std::string token = generated.value("oauth_token", "");
    ASSERT_GE(token.size(), 16u);
    // Before the person signed in, the token proves nothing.
    EXPECT_EQ(settle(b.tool_candidates(1, "guess", token))["result_code"], 350);
    const std::string verifier = server->grantSocialSignIn(token, "tw-42");
    EXPECT_THROW(server->grantSocialSignIn(token, "tw-42"), std::invalid_argument) << "signed in once";
    EXPECT_THROW(server->grantSocialSignIn("no-such-token", "tw-42"), std::invalid_argument);
    // Another device cannot use B's sign-in, nor B a wrong verifier.
    EXPECT_EQ(settle(other.tool_candidates(1, verifier, token))["result_code"], 350);
    EXPECT_EQ(settle(b.tool_candidates(1, verifier + "x", token))["result_code"], 350);
    // A start before any sign-in of this device is refused.
    EXPECT_EQ(settle(TakeoverTransaction::start(b, TakeoverTransaction::SOCIAL_NETWORK, a))["result_code"], 350);

    Json named = settle(b.tool_candidates(1, verifier, token));
    ASSERT_EQ(named["result_code"], 0) << named.dump();
    ASSERT_EQ(named["candidates"].size(), 2u) << named.dump();
    const Json& first = named["candidates"][0];
    const auto stored = server->player(a);
    ASSERT_TRUE(stored);
    EXPECT_EQ(first["user_id"], a);
    EXPECT_EQ(first["vmoney"], stored->vmoney);
    EXPECT_EQ(first["fvmoney"], stored->fvmoney);
    EXPECT_EQ(first["num_stars"], 3);
    EXPECT_EQ(first["num_items"]["ITEM_ICE"], 1) << "three, two of them spent";
    EXPECT_EQ(first["num_items"]["ITEM_KASHIWA"], 3);
    EXPECT_EQ(first["last_stage"], (Json{{"area_id", "AREA1"}, {"node_name", "s1"}}));
    EXPECT_EQ(named["candidates"][1]["user_id"], *a2.userID());
    EXPECT_FALSE(named["candidates"][1].contains("last_stage")) << "A2 never played";
    // The candidates the game reads.
    const auto list = MigrationCandidate::listOf(named);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].rubies(), stored->vmoney + stored->fvmoney);
    // The sign-in is spent.
    EXPECT_EQ(settle(b.tool_candidates(1, verifier, token))["result_code"], 350);

    // Only a candidate is taken: not the unlinked player, not B itself.
    EXPECT_EQ(settle(TakeoverTransaction::start(b, TakeoverTransaction::SOCIAL_NETWORK, *other.userID()))["result_code"], 350);
    EXPECT_EQ(settle(TakeoverTransaction::start(b, TakeoverTransaction::PLATFORM_ACCOUNT, a))["result_code"], 350)
        << "the proof is the social network's, not the platform account's";
    EXPECT_FALSE(TakeoverTransaction::isPending(b));
    Json started = settle(TakeoverTransaction::start(b, TakeoverTransaction::SOCIAL_NETWORK, a));
    ASSERT_EQ(started["result_code"], 0) << started.dump();
    EXPECT_EQ(started["user_id"], a);
    EXPECT_EQ(settle(TakeoverTransaction::commit(b)).outcome, TakeoverTransaction::Outcome::Adopted);
    EXPECT_EQ(b.userID(), a);
    EXPECT_EQ(server->player(a)->uuid, b.uuid());

    // The platform account: its code names the players that registered its game service id; an
    // account nobody registered names none; a code is used once.
    UserData c;
    signUp(c);
    const std::string code = server->grantPlatformSignIn("g-7");
    Json platformNamed = settle(c.tool_candidates(0, code));
    ASSERT_EQ(platformNamed["result_code"], 0) << platformNamed.dump();
    ASSERT_EQ(platformNamed["candidates"].size(), 1u);
    EXPECT_EQ(platformNamed["candidates"][0]["user_id"], a);
    EXPECT_EQ(settle(c.tool_candidates(0, code))["result_code"], 350);
    EXPECT_EQ(settle(c.tool_candidates(0, "4/forged"))["result_code"], 350);
    Json nobody = settle(c.tool_candidates(0, server->grantPlatformSignIn("g-nobody")));
    EXPECT_EQ(nobody["result_code"], 0);
    EXPECT_EQ(nobody["candidates"], Json::array());
    // The latest sign-in is the proof: g-nobody names no one, so A is no candidate any more.
    EXPECT_EQ(settle(TakeoverTransaction::start(c, TakeoverTransaction::PLATFORM_ACCOUNT, a))["result_code"], 350);
    // A sign-in runs out.
    const std::string late = server->grantPlatformSignIn("g-7");
    clock = clock + 601;
    EXPECT_EQ(settle(c.tool_candidates(0, late))["result_code"], 350);
}

// Takeover calls whose members are missing or of the wrong kind are refused with 9003 and change
// nothing.
TEST_F(LocalGameServerTest, TakeoverCallsWithoutTheirMembersAreRefused) {
    signUp();
    const Json generated = settle(user.tool_generate(1));
    const std::string token = generated.value("oauth_token", "");
    const std::string verifier = server->grantSocialSignIn(token, "tw-1");
    auto with = [&](Json members) {
        Json j = envelope();
        j.update(members);
        return j.dump();
    };
    struct Case {
        const char* name;
        const char* path;
        Json members;
    };
    const std::vector<Case> cases = {
        {"generate without service", "api/tool/generate", Json::object()},
        {"generate for the platform account", "api/tool/generate", {{"service", 0}}},
        {"candidates without service", "api/tool/candidates", {{"oauth_code", verifier}, {"request_token", token}}},
        {"candidates of a code", "api/tool/candidates", {{"service", 3}, {"oauth_code", verifier}, {"request_token", token}}},
        {"candidates with a service as text", "api/tool/candidates", {{"service", "1"}, {"oauth_code", verifier}, {"request_token", token}}},
        {"candidates without the code", "api/tool/candidates", {{"service", 1}, {"request_token", token}}},
        {"candidates with an empty code", "api/tool/candidates", {{"service", 1}, {"oauth_code", ""}, {"request_token", token}}},
        {"social candidates without the token", "api/tool/candidates", {{"service", 1}, {"oauth_code", verifier}}},
        {"start without service", "api/tool/takeover_start", {{"to", "1000001"}}},
        {"start of another service", "api/tool/takeover_start", {{"service", 2}, {"to", "1000001"}}},
        {"start without to", "api/tool/takeover_start", {{"service", 1}}},
        {"start with to as a number", "api/tool/takeover_start", {{"service", 3}, {"to", 123456789}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json a = signedRaw(c.path, with(c.members));
        EXPECT_EQ(a["result_code"], 9003) << a.dump();
        EXPECT_FALSE(a.value("result_message", "").empty());
    }
    // None of them used the sign-in.
    EXPECT_EQ(settle(user.tool_candidates(1, verifier, token))["result_code"], 0);
}

// The rows of a friend list answer, unpacked as the game does; none when it has no data.
Json friendRows(const Json& answer) {
    if (!answer.contains("data")) return Json::array();
    return Json::parse(rabbit::decompress(answer["data"].get<std::string>()));
}

std::vector<std::string> friendIds(const Json& answer) {
    std::vector<std::string> out;
    for (const auto& row : friendRows(answer)) out.push_back(row.value("user_id", ""));
    return out;
}

// Two devices, each with its own storage folder: A names itself and publishes a one-time id, B
// adds it, and each list then shows the other with the name the other chose; the id is spent,
// and a removal by either side ends the friendship on both.
TEST_F(LocalGameServerTest, TwoDevicesBefriendEachOtherByAOneTimeIdAndPartOnBothSides) {
    platform::Settings::set("STORAGE_DIR", (dir / "deviceA").string());
    signUp();
    const std::string a = *user.userID();
    Json named = settle(user.friends_update_profile("うさぎA"));
    ASSERT_EQ(named["result_code"], 0) << named.dump();
    EXPECT_EQ(user.userName(), "うさぎA") << "the answer's profile is the player's";
    Json published = settle(user.friends_publish_id());
    ASSERT_EQ(published["result_code"], 0) << published.dump();
    const std::string id = published.value("friend_temp_id", "");
    ASSERT_EQ(id.size(), 9u) << published.dump();
    for (char c : id) EXPECT_TRUE(c >= '0' && c <= '9') << id;
    EXPECT_EQ(published["ttl"], 10800);
    const Json own = settle(user.friends_add_friend(id));
    EXPECT_EQ(own["result_code"], 401) << "a player's own id";
    EXPECT_FALSE(own.value("result_message", "").empty());

    platform::Settings::set("STORAGE_DIR", (dir / "deviceB").string());
    UserData b;
    signUp(b);
    const std::string bId = *b.userID();
    ASSERT_EQ(settle(b.friends_update_profile("かめB"))["result_code"], 0);
    const Json none = settle(b.friends_get_list(-1));
    EXPECT_EQ(none["result_code"], 0) << none.dump();
    EXPECT_EQ(none["friends"], 0);
    EXPECT_FALSE(none.contains("data")) << "a page without rows has no data";

    const Json added = settle(b.friends_add_friend(id));
    ASSERT_EQ(added["result_code"], 0) << added.dump();
    const Json bList = settle(b.friends_get_list(-1));
    ASSERT_EQ(bList["friends"], 1) << bList.dump();
    const Json bRows = friendRows(bList);
    ASSERT_EQ(bRows.size(), 1u);
    EXPECT_EQ(bRows[0]["user_id"], a);
    EXPECT_EQ(bRows[0]["name"], "うさぎA");
    const Json aRows = friendRows(settle(user.friends_get_list(-1)));
    ASSERT_EQ(aRows.size(), 1u);
    EXPECT_EQ(aRows[0]["user_id"], bId);
    EXPECT_EQ(aRows[0]["name"], "かめB");

    // The id is spent: a third device is told so, and so is B trying it again.
    UserData c;
    signUp(c);
    const Json spent = settle(c.friends_add_friend(id));
    EXPECT_EQ(spent["result_code"], 400) << spent.dump();
    EXPECT_FALSE(spent.value("result_message", "").empty());
    EXPECT_EQ(settle(b.friends_add_friend(id))["result_code"], 400);
    // A new id of A's cannot make B a friend twice, and stays for someone else.
    const std::string second = settle(user.friends_publish_id()).value("friend_temp_id", "");
    EXPECT_EQ(settle(b.friends_add_friend(second))["result_code"], 402);
    EXPECT_EQ(settle(c.friends_add_friend(second))["result_code"], 0);
    EXPECT_EQ(friendIds(settle(user.friends_get_list(-1))), (std::vector<std::string>{bId, *c.userID()}));

    // A renamed friend shows the new name; the friendship and names outlive a restart.
    ASSERT_EQ(settle(b.friends_update_profile("かめB2"))["result_code"], 0);
    start();
    EXPECT_EQ(friendRows(settle(user.friends_get_list(1)))[0]["name"], "かめB2");
    Json load = settle(b.player_load());
    EXPECT_EQ(load["profile"]["name"], "かめB2");

    // B removes A: neither list holds the other any more.
    ASSERT_EQ(settle(b.friends_bye({a}))["result_code"], 0);
    EXPECT_EQ(settle(b.friends_get_list(-1))["friends"], 0);
    EXPECT_EQ(friendIds(settle(user.friends_get_list(-1))), std::vector<std::string>{*c.userID()});
}

// Ids that were never published, that expired or that are no id at all are the server's to
// refuse, with a message the game shows; an id published again replaces the one before.
TEST_F(LocalGameServerTest, WrongExpiredAndReplacedFriendIdsAreRefusedWithAMessage) {
    signUp();
    const std::string expired = settle(user.friends_publish_id()).value("friend_temp_id", "");
    UserData b;
    signUp(b);
    clock = clock + 10801;
    const std::string replaced = settle(user.friends_publish_id()).value("friend_temp_id", "");
    const std::string current = settle(user.friends_publish_id()).value("friend_temp_id", "");
    for (const std::string& wrong : {expired, replaced, std::string("000000000"), std::string("12345678"),
                                     std::string("abcdefghi"), std::string("")}) {
        if (wrong == current) continue;  // nine random digits may repeat an old id
        const Json refused = settle(b.friends_add_friend(wrong));
        EXPECT_EQ(refused["result_code"], 400) << "'" << wrong << "': " << refused.dump();
        EXPECT_EQ(refused.value("result_message", ""), "フレンドIDが見つかりません");
    }
    EXPECT_EQ(settle(b.friends_get_list(-1))["friends"], 0);
    EXPECT_EQ(settle(b.friends_add_friend(current))["result_code"], 0);
}

// The social link: a player's profile becomes the account's; a mutual follower who linked a
// player here is a friend on both sides at once, one who has not is kept by its account id and
// becomes that player once the account links; one account may link several players; the unlink
// drops the account from the profile and keeps the name and the friends.
TEST_F(LocalGameServerTest, TheSocialLinkBefriendsMutualFollowersOnBothSidesOnceTheyLinkHere) {
    UserData a, b, c;
    signUp(a);
    signUp(b);
    signUp(c);
    const auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const Json linked = settle(a.friends_register({"t-b", "t-9"}, std::string("うさぎA"), std::string("t-a"),
                                                  std::string("usagi_a"), std::string("https://img.test/a.png")));
    ASSERT_EQ(linked["result_code"], 0) << linked.dump();
    EXPECT_EQ(a.twitterID(), "t-a");
    EXPECT_EQ(a.userName(), "うさぎA");
    EXPECT_EQ(sorted(server->player(*a.userID())->friends), (std::vector<std::string>{"t-9", "t-b"}))
        << "accounts that linked no player are kept by their ids";

    // B links the account A follows back: both lists now hold the other player.
    ASSERT_EQ(settle(b.friends_register({"t-a"}, std::string("かめB"), std::string("t-b"), std::string("kame_b"),
                                        std::nullopt))["result_code"], 0);
    EXPECT_EQ(sorted(server->player(*a.userID())->friends), sorted({"t-9", *b.userID()}));
    EXPECT_EQ(server->player(*b.userID())->friends, std::vector<std::string>{*a.userID()});
    const Json aRows = friendRows(settle(a.friends_get_list(-1)));
    bool sawB = false;
    for (const auto& row : aRows)
        if (row.value("user_id", "") == *b.userID()) {
            sawB = true;
            EXPECT_EQ(row.value("name", ""), "かめB");
            EXPECT_EQ(row.value("screen_name", ""), "kame_b");
        }
    EXPECT_TRUE(sawB) << aRows.dump();
    EXPECT_EQ(friendRows(settle(b.friends_get_list(-1)))[0].value("name", ""), "うさぎA");

    // Linking again with the same account takes no friend away; the account may link another
    // player as well, who befriends the linked mutual followers in its turn.
    const Json again = settle(a.friends_register({}, std::string("うさぎA2"), std::string("t-a"), std::nullopt, std::nullopt));
    EXPECT_EQ(again["result_code"], 0) << again.dump();
    EXPECT_EQ(server->player(*a.userID())->friends.size(), 2u) << "an empty follower list takes no friend away";
    EXPECT_EQ(settle(c.friends_register({"t-b"}, std::string("ねこC"), std::string("t-a"), std::nullopt, std::nullopt))["result_code"], 0);
    EXPECT_EQ(server->player(*c.userID())->friends, std::vector<std::string>{*b.userID()});
    EXPECT_EQ(sorted(server->player(*b.userID())->friends), sorted({*a.userID(), *c.userID()}));
    EXPECT_EQ(sorted(server->player(*a.userID())->friends), sorted({"t-9", *b.userID()})) << "players of one account are not each other's friends";

    // The unlink: the account leaves the profile, the name and the friends stay.
    const Json dissolved = settle(b.friends_dissolve());
    ASSERT_EQ(dissolved["result_code"], 0) << dissolved.dump();
    EXPECT_FALSE(b.twitterID());
    EXPECT_FALSE(b.screenName());
    EXPECT_EQ(b.userName(), "かめB");
    EXPECT_EQ(sorted(server->player(*b.userID())->friends), sorted({*a.userID(), *c.userID()}));
    EXPECT_FALSE(server->player(*b.userID())->profile.contains("twitter_id"));
}

// The map's friends: each friend on the furthest stage of the area it has cleared, with its name
// and picture; a friend without a clear there, and a player who is no friend, are not on it.
TEST_F(LocalGameServerTest, TheMapShowsEachFriendOnTheFurthestStageItClearedInTheArea) {
    UserData me, far, near, idle, stranger;
    for (UserData* u : {&me, &far, &near, &idle, &stranger}) signUp(*u);
    const auto befriend = [&](UserData& other) {
        const std::string id = settle(me.friends_publish_id()).value("friend_temp_id", "");
        ASSERT_EQ(settle(other.friends_add_friend(id))["result_code"], 0);
    };
    const auto clear = [&](UserData& u, const std::string& node) {
        ASSERT_EQ(settle(u.stage_start(node))["result_code"], 0) << node;
        ASSERT_EQ(settle(u.stage_finish(node, 20, 0, {}, log))["result_code"], 0) << node;
    };
    ASSERT_EQ(settle(far.friends_register({}, std::string("とおく"), std::string("t-far"), std::nullopt,
                                          std::string("https://img.test/far.png")))["result_code"], 0);
    ASSERT_EQ(settle(near.friends_update_profile("ちかく"))["result_code"], 0);
    for (UserData* u : {&far, &near, &idle}) befriend(*u);
    clear(far, "s1");
    ASSERT_EQ(settle(far.stage_unlock("l1"))["result_code"], 0);
    clear(far, "s2");
    clear(far, "s1");  // a later clear of an earlier stage does not move it back
    clear(near, "s1");
    clear(stranger, "s1");

    const Json answer = settle(me.friends_association("AREA1"));
    ASSERT_EQ(answer["result_code"], 0) << answer.dump();
    std::map<std::string, Json> byNode;
    for (const auto& row : answer["friends"]) byNode[row.value("node_id", "")] = row;
    ASSERT_EQ(answer["friends"].size(), 2u) << answer.dump();
    ASSERT_TRUE(byNode.count("s2") && byNode.count("s1")) << answer.dump();
    EXPECT_EQ(byNode["s2"]["name"], "とおく");
    EXPECT_EQ(byNode["s2"]["profile_image_url"], "https://img.test/far.png");
    EXPECT_EQ(byNode["s1"]["name"], "ちかく");
    EXPECT_TRUE(byNode["s1"]["profile_image_url"].is_null()) << "no picture: the default one is shown";

    EXPECT_EQ(settle(far.friends_association("AREA1"))["friends"].size(), 0u) << "the one friend of far has cleared nothing";
    EXPECT_EQ(settle(me.friends_association("AREA9"))["result_code"], 9003) << "an area the tree does not have";
}

// Pages of five: -1 and 1 are the first page, 2 the rest; past the end a page has no data.
TEST_F(LocalGameServerTest, TheFriendListComesInPagesOfFive) {
    signUp();
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) {
        UserData other;
        signUp(other);
        ASSERT_EQ(settle(other.friends_add_friend(settle(user.friends_publish_id()).value("friend_temp_id", "")))["result_code"], 0);
        ids.push_back(*other.userID());
    }
    const std::vector<std::string> firstFive(ids.begin(), ids.begin() + 5);
    struct Case {
        int page;
        std::vector<std::string> rows;
    };
    for (const Case& c : {Case{-1, firstFive}, Case{1, firstFive}, Case{2, {ids[5]}}, Case{3, {}}}) {
        const Json page = settle(user.friends_get_list(c.page));
        EXPECT_EQ(page["friends"], 6) << c.page;
        EXPECT_EQ(friendIds(page), c.rows) << c.page;
        EXPECT_EQ(page.contains("data"), !c.rows.empty()) << c.page;
    }
    // A friend kept by a social-network id that names no player here has a row without a name;
    // a player's row has the name the player has now.
    ASSERT_EQ(settle(user.friends_register({"tw-77"}, std::string("ねこ"), std::string("77"), std::string("neko"),
                                           std::nullopt))["result_code"], 0);
    const Json second = friendRows(settle(user.friends_get_list(2)));
    ASSERT_EQ(second.size(), 2u) << second.dump();
    EXPECT_EQ(second[0]["name"], server->player(ids[5])->profile["name"]);
    EXPECT_EQ(second[1]["user_id"], "tw-77");
    EXPECT_FALSE(second[1].contains("name")) << second.dump();
    // A blank name is refused and the kept one stays.
    ASSERT_EQ(settle(user.friends_update_profile("ねこ"))["result_code"], 0);
    EXPECT_EQ(settle(user.friends_update_profile(""))["result_code"], 9003);
    EXPECT_EQ(settle(user.friends_update_profile("  "))["result_code"], 9003);
    EXPECT_EQ(server->player(*user.userID())->profile["name"], "ねこ");
}

TEST_F(LocalGameServerTest, HostileRequestsAreTheRequestsFaultAndTheServerGoesOn) {
    signUp();
    ASSERT_EQ(settle(user.stage_start("s1"))["result_code"], 0);
    // J with one more member written as raw text after the envelope's.
    auto withMember = [&](const std::string& name, const std::string& value) {
        Json j = envelope();
        j["player"] = {{"node_id", "s1"}, {"play_id", user.playId()}};
        const std::string text = j.dump();
        return text.substr(0, text.size() - 1) + ",\"" + name + "\":" + value + "}";
    };
    const std::size_t deep = 100000;
    struct Case {
        const char* name;
        std::string path;
        std::string j;
    };
    const std::vector<Case> cases = {
        {"a hundred thousand nested arrays", "api/stage/abort", withMember("log", std::string(deep, '[') + std::string(deep, ']'))},
        {"a body longer than any the game sends", "api/stage/abort",
         withMember("log", "[{\"x\":\"" + std::string(2 << 20, 'x') + "\"}]")},
        {"a profile with a profile inside", "api/friends/register", withMember("profile", "{\"name\":{\"name\":\"a\"}}")},
        {"friends' data that is not packed", "api/friends/register", withMember("data", "\"not packed!\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json a = signedRaw(c.path, c.j);
        EXPECT_EQ(a["result_code"], 9003) << a.value("result_message", "").substr(0, 200);
    }
    // A refusal that quotes bytes of the request that are no UTF-8 is still an answer.
    const std::string time = "\xff\xfe";
    const Json bad = raw("api/game/status_check",
                         {{"api", "zembrola"}, {"resource", "00000000"}, {"version", AppInfo::VERSION()},
                          {"uuid", platform::Uuid::v4()}, {"user_id", *user.userID()}, {"client_time", time},
                          {"hash", RequestHash::clientTimeHash(user.uuid(), server->origin() + "api/game/status_check", time,
                                                               user.userID())}},
                         {{"PLATFORM", "2"}, {"HTTP_ZEMBROLA_ENCRYPTION_MODE", "1"}});
    EXPECT_EQ(bad["result_code"], 9003) << bad.dump();

    // The player can go on, and what it played is as it was.
    EXPECT_EQ(settle(user.stage_abort("s1", {}, log))["result_code"], 0);
    EXPECT_EQ(server->player(*user.userID())->plays.at(0).state, "aborted");
}

TEST_F(LocalGameServerTest, AProfileNamingTheAnswerHashDoesNotLockThePlayerOut) {
    signUp();
    Json j = envelope();
    j["profile"] = {{"hash_code", "0000000000000000000000000000000000000000"}, {"name", "\"hash_code\":\""}};
    ASSERT_EQ(signedRaw("api/friends/register", j.dump())["result_code"], 0);
    // Every later answer carries the profile; the game's own check of the answer hash passes.
    Json load = settle(user.player_load());
    EXPECT_EQ(load["result_code"], 0) << load.dump();
    EXPECT_EQ(load["profile"]["hash_code"], "0000000000000000000000000000000000000000");
    EXPECT_EQ(settle(user.friends_update_profile("うさぎ"))["result_code"], 0);
}

TEST_F(LocalGameServerTest, ErrorReportsAreBoundedInSizeRateAndNumber) {
    start([](rabbitserver::LocalGameServer::Options& o) { o.reports = {.maxBytes = 1000, .burst = 2, .interval = 10, .kept = 3}; });
    signUp();
    auto report = [&](const std::string& playData) {
        return settle(RemoteRequest::errorReport(user.uuid(), user.userID(), "20", playData, 1009))["result_code"].get<int>();
    };
    EXPECT_EQ(report(std::string(2000, 'x')), 9003) << "larger than a report may be";
    EXPECT_EQ(server->errorReportCount(), 0);
    EXPECT_EQ(report("first"), 0);
    EXPECT_EQ(report("second"), 0);
    EXPECT_EQ(report("third, too soon"), 9003) << "the address has used its reports";
    clock = clock + 10;
    EXPECT_EQ(report("third, in time"), 0);
    EXPECT_EQ(server->errorReportCount(), 3);
    clock = clock + 60;
    EXPECT_EQ(report("fourth"), 0);
    EXPECT_EQ(report("fifth"), 0);
    EXPECT_EQ(server->errorReportCount(), 3) << "the newest are kept, no more";
}

TEST_F(LocalGameServerTest, ReadsWriteNothingAndAFullDiskRefusesWritesWithoutPathsWhileReadsAnswer) {
    signUp();
    ASSERT_EQ(settle(user.player_load())["result_code"], 0);
    const std::filesystem::path wal = dir / "data" / "players.sqlite-wal";
    const auto written = std::filesystem::file_size(wal);
    clock = clock + 3600;
    EXPECT_EQ(settle(user.player_load())["result_code"], 0);
    EXPECT_EQ(settle(user.player_progress())["result_code"], 0);
    EXPECT_EQ(statusCheck(user)["result_code"], 0);
    EXPECT_EQ(settle(user.mail_inbox())["result_code"], 0);
    EXPECT_EQ(std::filesystem::file_size(wal), written) << "reads, a heal by the clock among them, stored nothing";

    // A disk with no room left: the database may not grow beyond its size now.
    start([](rabbitserver::LocalGameServer::Options& o) { o.maxDatabaseBytes = 1; });
    Json j = envelope();
    j["name"] = std::string(256 * 1024, 'n');
    const Json full = signedRaw("api/friends/update_profile", j.dump());
    EXPECT_EQ(full["result_code"], 904) << full.dump().substr(0, 300);
    const std::string message = full.value("result_message", "");
    EXPECT_NE(message.find("full"), std::string::npos) << message;
    EXPECT_EQ(message.find(dir.path().string()), std::string::npos) << "the server's paths stay with the server";
    EXPECT_EQ(message.find("sqlite"), std::string::npos) << message;
    const Json report = settle(RemoteRequest::errorReport(user.uuid(), user.userID(), "20", std::string(60000, 'r'), 1009));
    EXPECT_EQ(report["result_code"], 904) << report.dump().substr(0, 300);

    Json load = settle(user.player_load());
    EXPECT_EQ(load["result_code"], 0) << "reads still answer";
    EXPECT_EQ(load["profile"]["name"], "うさぎ") << "the refused write changed nothing";
    EXPECT_EQ(statusCheck(user)["result_code"], 0);
    EXPECT_EQ(server->errorReportCount(), 0);
}

TEST_F(LocalGameServerTest, AContinueWhoseAnswerWasLostIsTakenOnItsRepeatAndChargedOnce) {
    signUp();
    settle(user.player_load());
    ASSERT_EQ(settle(user.stage_start("s1"))["result_code"], 0);
    // The server takes the continue; its answer never reaches the game.
    server->breakNext(rabbitserver::GameProtocol::Fault::LostAnswer);
    const auto lost = user.stage_play_continue("s1", 4, log);
    ASSERT_TRUE(loop.runUntil([&] { return !lost.isPending(); }));
    EXPECT_TRUE(lost.isRejected()) << "the game saw no answer";
    EXPECT_EQ(server->player(*user.userID())->fvmoney, 26) << "the server charged it";
    EXPECT_EQ(user.totalToken(), 30) << "the game still counts the rubies it had";

    // The game sends the same continue again: it is the continue it paid for, charged once.
    Json repeat = settle(user.stage_play_continue("s1", 4, log));
    EXPECT_EQ(repeat["result_code"], 0) << repeat.dump();
    EXPECT_EQ(user.totalToken(), 26);
    auto stored = server->player(*user.userID());
    EXPECT_EQ(stored->fvmoney, 26);
    EXPECT_EQ(stored->plays.at(0).continues, 1);
    // A second continue of the same play is a new one.
    EXPECT_EQ(settle(user.stage_play_continue("s1", 4, log))["result_code"], 0);
    stored = server->player(*user.userID());
    EXPECT_EQ(stored->fvmoney, 22);
    EXPECT_EQ(stored->plays.at(0).continues, 2);
}

TEST_F(LocalGameServerTest, AStartWhoseAnswerWasLostIsTakenOnItsRepeatAndChargedOnce) {
    signUp();
    settle(user.player_load());
    const int stamina = server->player(*user.userID())->stamina;
    // The server opens the play and charges the stamina; its answer never reaches the game.
    server->breakNext(rabbitserver::GameProtocol::Fault::LostAnswer);
    const auto lost = user.stage_start("s1");
    ASSERT_TRUE(loop.runUntil([&] { return !lost.isPending(); }));
    EXPECT_TRUE(lost.isRejected()) << "the game saw no answer";
    EXPECT_EQ(server->player(*user.userID())->stamina, stamina - 1) << "the server took it";

    // The player starts the stage again: it is the start that was charged, not a second one.
    Json repeat = settle(user.stage_start("s1"));
    EXPECT_EQ(repeat["result_code"], 0) << repeat.dump();
    auto stored = server->player(*user.userID());
    EXPECT_EQ(stored->stamina, stamina - 1);
    ASSERT_EQ(stored->plays.size(), 1u);
    EXPECT_EQ(stored->plays.at(0).playId, user.playId());
    EXPECT_EQ(settle(user.stage_finish("s1", 20, 0, {}, log))["result_code"], 0) << "the game plays the open play";
    // The next start is another play, charged afresh.
    EXPECT_EQ(settle(user.stage_start("s1"))["result_code"], 0);
    stored = server->player(*user.userID());
    EXPECT_EQ(stored->stamina, stamina - 2);
    EXPECT_EQ(stored->plays.size(), 2u);
}

TEST_F(LocalGameServerTest, SlowAndSilentConnectionsLeaveTheGamesCallsAnswered) {
    // Limits a loaded machine cannot outlast while the test runs: nothing is cut by time here.
    start([](rabbitserver::LocalGameServer::Options& o) {
        o.listener.requestDeadline = std::chrono::minutes(5);
        o.listener.idleSeconds = 300;
    });
    std::vector<std::unique_ptr<testsupport::RawTlsClient>> silent;
    for (int i = 0; i < 10; ++i) silent.push_back(std::make_unique<testsupport::RawTlsClient>(server->port()));
    testsupport::RawTlsClient slow(server->port());
    ASSERT_TRUE(slow.handshake());
    const std::string head = "POST /api/player/load HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n";
    std::size_t sent = 0;
    // One byte more of the slow request before each of the game's calls.
    auto trickle = [&] { return slow.send(head.substr(sent++, 1)); };

    ASSERT_TRUE(trickle());
    signUp();
    ASSERT_TRUE(user.userID());
    ASSERT_TRUE(trickle());
    EXPECT_EQ(settle(user.player_load())["result_code"], 0);
    ASSERT_TRUE(trickle());
    EXPECT_EQ(settle(user.stage_start("s1"))["result_code"], 0);
    ASSERT_TRUE(trickle());
    EXPECT_EQ(settle(user.stage_finish("s1", 20, 0, {}, log))["result_code"], 0);
    ASSERT_TRUE(trickle());
    EXPECT_EQ(statusCheck(user)["result_code"], 0);

    // The calls were answered while the slow and the silent connections were still open.
    EXPECT_FALSE(slow.closedByServer());
    for (const auto& c : silent) EXPECT_FALSE(c->closedByServer());
    EXPECT_GE(server->openConnections(), 11u);
    EXPECT_EQ(server->player(*user.userID())->plays.size(), 1u);
}

// The operator's orders for the status check (handshake.json in the data folder): a code, also
// one the game does not know, for as many checks as counted; the announcement; an interrupted
// play named or hidden. A file that is not orders is named on the error output and changes
// nothing; without it every check answers from the player's own state.
TEST_F(LocalGameServerTest, TheStatusCheckFollowsTheOperatorsControlFile) {
    const std::filesystem::path control = dir / "data" / rabbitserver::HandshakeControl::FILE_NAME;
    start([&](rabbitserver::LocalGameServer::Options& o) { o.handshakeControl = control; });
    signUp();
    settle(user.player_load());
    settle(user.stage_start("s1"));
    const Json open{{"node_id", "s1"}, {"play_id", user.playId()}};

    struct Case {
        const char* orders;
        int code;
        const char* message;  // of a refusal
        Json announcement;    // null: not sent
        Json interrupted;     // null: not sent
    };
    const std::vector<Case> cases{
        {"", 0, "", nullptr, open},
        {R"({"status_code": 803, "message": "banned"})", 803, "banned", nullptr, nullptr},
        {R"({"status_code": 4242})", 4242, "status check refused by the operator", nullptr, nullptr},
        {R"({"announcement": true})", 0, "", 1, open},
        {R"({"interrupted": false})", 0, "", nullptr, nullptr},
        {R"({"interrupted": {"node_id": "s2", "play_id": "p-9"}, "announcement": false})", 0, "", 0,
         Json{{"node_id", "s2"}, {"play_id", "p-9"}}},
        {R"({"status_code": "803"})", 0, "", nullptr, open},
        {"not json", 0, "", nullptr, open},
        {R"({"interrupted": true})", 0, "", nullptr, open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orders);
        std::filesystem::remove(control);
        if (*c.orders) testsupport::writeFile(control, c.orders);
        const Json status = statusCheck(user);
        EXPECT_EQ(status["result_code"], c.code) << status.dump();
        if (c.code != 0) {
            EXPECT_EQ(status["result_message"], c.message);
            continue;
        }
        EXPECT_EQ(status.contains("announcement") ? status["announcement"] : Json(), c.announcement);
        EXPECT_EQ(status.contains("interrupted") ? status["interrupted"] : Json(), c.interrupted);
        EXPECT_EQ(std::filesystem::exists(control), *c.orders != 0) << "orders without a count stay";
    }

    // Counted orders are used up, one check at a time, and then the file goes.
    testsupport::writeFile(control, R"({"status_code": 810, "count": 2})");
    EXPECT_EQ(statusCheck(user)["result_code"], 810);
    EXPECT_TRUE(std::filesystem::exists(control));
    EXPECT_EQ(statusCheck(user)["result_code"], 810);
    EXPECT_FALSE(std::filesystem::exists(control));
    EXPECT_EQ(statusCheck(user)["result_code"], 0);
    // The sign-up is not the status check: it follows no orders.
    testsupport::writeFile(control, R"({"status_code": 810})");
    EXPECT_EQ(signUp()["result_code"], 0);
}

TEST(HandshakeControl, OrdersNameWhatIsWrongWithThem) {
    struct Case {
        const char* text;
        const char* says;
    };
    for (const Case& c : {Case{"[1]", "not a JSON object"}, Case{R"({"status_code": 1.5})", "\"status_code\""},
                          Case{R"({"count": 0})", "\"count\""}, Case{R"({"message": 3})", "\"message\""},
                          Case{R"({"announcement": "yes"})", "\"announcement\""},
                          Case{R"({"interrupted": {"node_id": "s1"}})", "\"interrupted\""}, Case{"{", "not JSON"}}) {
        SCOPED_TRACE(c.text);
        try {
            rabbitserver::HandshakeControl::parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST_F(LocalGameServerTest, AMailPutInTheBoxIsReceivedOnceAndStaysReadAcrossARestart) {
    signUp();
    ASSERT_EQ(settle(user.player_load())["result_code"], 0);
    EXPECT_TRUE(user.hasUnreadMail()) << "the welcome mail";
    rabbitserver::MailOrder order;
    order.userID = *user.userID();
    order.subject = "お年玉";
    order.message = "ルビー10個ときなこもち2個です。";
    order.rubies = 10;
    order.items = {{"ITEM_KINAKO", 2}};
    const std::string id = server->putMail(order);

    Json inbox = settle(user.mail_inbox());
    ASSERT_EQ(inbox["result_code"], 0) << inbox.dump();
    ASSERT_EQ(inbox["mail_list"].size(), 2u) << inbox.dump();
    const Json newest = inbox["mail_list"].begin().value();
    EXPECT_EQ(newest["mail_id"], id);
    EXPECT_EQ(newest["subject"], "お年玉");
    EXPECT_EQ(newest["status"], "UNREAD");
    EXPECT_EQ(newest["asset_id"], "MAIL_ICON_RUBY");

    const auto free = user.freeToken();
    const auto pestles = user.items().at("pestle");
    Json first = settle(user.mail_receive(id));
    ASSERT_EQ(first["result_code"], 0) << first.dump();
    EXPECT_EQ(first["mail_body"]["message"], order.message);
    EXPECT_EQ(first["mail_body"]["get_goods_flag"], 1);
    EXPECT_EQ(user.freeToken(), free + 10);
    EXPECT_EQ(user.items().at("pestle"), pestles + 2);
    EXPECT_TRUE(user.hasUnreadMail()) << "the welcome mail is still unread";

    // Kept across a restart: read, and its present not handed over again.
    start();
    Json again = settle(user.mail_receive(id));
    ASSERT_EQ(again["result_code"], 0) << again.dump();
    EXPECT_EQ(again["mail_body"]["present_flag"], 1);
    EXPECT_EQ(again["mail_body"]["get_goods_flag"], 0);
    EXPECT_EQ(user.freeToken(), free + 10);
    EXPECT_EQ(user.items().at("pestle"), pestles + 2);
    inbox = settle(user.mail_inbox());
    EXPECT_EQ(inbox["mail_list"].begin().value()["status"], "READ");

    const std::string welcome = inbox["mail_list"].back()["mail_id"];
    ASSERT_EQ(settle(user.mail_receive(welcome))["result_code"], 0);
    EXPECT_FALSE(user.hasUnreadMail()) << "every mail read";
    EXPECT_EQ(user.freeToken(), free + 15);

    // Orders that are refused keep nothing.
    struct Case {
        const char* name;
        std::function<void(rabbitserver::MailOrder&)> change;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"an unknown player", [](rabbitserver::MailOrder& o) { o.userID = "42"; }, "no player 42"},
        {"no subject", [](rabbitserver::MailOrder& o) { o.subject.clear(); }, "subject is empty"},
        {"a message too long", [](rabbitserver::MailOrder& o) { o.message.assign(5000, 'x'); }, "message is longer"},
        {"a subject that is no UTF-8", [](rabbitserver::MailOrder& o) { o.subject = "\xff\xfe"; }, "not UTF-8"},
        {"an item the game does not know", [](rabbitserver::MailOrder& o) { o.items = {{"ITEM_GOLD", 1}}; }, "no item ITEM_GOLD"},
        {"an icon the game does not have", [](rabbitserver::MailOrder& o) { o.icon = "../../etc"; }, "no mail icon"},
        {"rubies below zero", [](rabbitserver::MailOrder& o) { o.rubies = -1; }, "rubies must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rabbitserver::MailOrder bad = order;
        c.change(bad);
        try {
            server->putMail(bad);
            ADD_FAILURE() << "taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(server->player(*user.userID())->mails.size(), 2u);
    // A full box takes no more.
    for (std::size_t n = 2; n < rabbitserver::MailOrder::MAX_MAILS; ++n) server->putMail(order);
    EXPECT_THROW(server->putMail(order), std::invalid_argument);
    EXPECT_EQ(server->player(*user.userID())->mails.size(), rabbitserver::MailOrder::MAX_MAILS);
}
