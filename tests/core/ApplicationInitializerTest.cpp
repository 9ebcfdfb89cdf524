// The start-up handshake end to end: the system family from the loopback asset server, the
// sign-up or status check, purchases, player and progress from the loopback game server, and
// what each failure gives the title screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/Downloader.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/ApplicationInitializer.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "net/RemoteRequest.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "stage/StageTree.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"
#include "support/assets/AssetGenerator.h"
#include "support/assets/AssetServer.h"
#include "support/gameserver/HandshakeServer.h"
#include "support/gameserver/LoopbackGameServer.h"
#include "support/gameserver/PlayerServer.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;
using Json = nlohmann::json;
using Fault = testsupport::GameServer::Fault;

namespace {

// Put into the locale as game_progress_resume by SetUp and expected back as the message of the
// error that offers an interrupted play.
constexpr const char* RESUME_TEXT = "Resume the play?";

// Describes a server whose SYSTEM family holds just the stage tree. The tree is passed in as text
// so that a test can also serve one the game cannot read.
std::string systemAssets(const std::string& stageTree) {
    return "JSON STAGE_TREE rev=1 text: " + stageTree + "\nfamily SYSTEM: STAGE_TREE\n";
}

// The store and the scene's purchase steps as a script: every call is recorded in order.
struct RecordingServices : ApplicationInitializer::Services {
    std::vector<Json> owned;
    // Not owned: SetUp points it at the fixture's list, and the methods use it without a check, so
    // it must be set before the first call.
    std::vector<std::string>* calls = nullptr;
    // When set, the matching call is still recorded first and then rejects, so a test can see that
    // the step was reached.
    std::optional<platform::Error> inventoryFailure, reportFailure;
    std::vector<std::optional<std::string>> sessions;

    platform::Promise<std::vector<Json>> loadOwnedPurchases(UserData&) override {
        calls->push_back("inventory");
        if (inventoryFailure) return platform::Promise<std::vector<Json>>::rejected(*inventoryFailure);
        return platform::Promise<std::vector<Json>>::resolved(owned);
    }
    platform::Promise<void> reportPurchase(UserData&, const Json& p) override {
        calls->push_back("report " + p.at("id").get<std::string>());
        // The same text goes to the log as well, where it stands in one sequence with the
        // initializer's own payment traces. The purchase test reads the order of both from there.
        platform::Log::info("[Store] " + calls->back());
        if (reportFailure) return platform::Promise<void>::rejected(*reportFailure);
        // Settles in a later turn of the loop instead of at once. A chain that did not wait for
        // the report would then show its next step too early in the recorded order.
        return platform::delay(0);
    }
    platform::Promise<void> consumePurchase(UserData&, const Json& p) override {
        calls->push_back("consume " + p.at("id").get<std::string>());
        platform::Log::info("[Store] " + calls->back());
        return platform::delay(0);
    }
    void startSession(const std::optional<std::string>& userID) override { sessions.push_back(userID); }
    std::string graphicsName() const override { return "Test GPU 1.0"; }
};

// Sets up what the handshake needs: an asset server for the SYSTEM family, a game server with the
// player and handshake answers, and a store double. Tests change the servers' answers, run
// initialize() and then compare the requests received, the store calls, the player state and the
// log.
class Handshake : public ::testing::Test {
public:
    void SetUp() override {
        platform::Settings::set("GAME_SERVER_ORIGIN", server.origin());
        platform::Settings::set("STORAGE_DIR", storage.path().string());
        platform::Settings::set("CACHE_DIR", cache.path().string());
        assetServer.use();
        writeAssets(systemAssets(testsupport::StageTreeGenerator::build("AREA1: s1 > s2").dump()));
        RemoteRequest::setHttpClient(&client);
        // The provider gets the fixture's client explicitly, and RemoteRequest the same one above.
        // So client.pending() covers both asset and game requests, which the cancellation test
        // depends on.
        SystemAssets::assets = std::make_shared<AssetProvider>(&client);
        Locales::load(std::string("<locale><messages><string name=\"game_progress_resume\">") + RESUME_TEXT +
                      "</string><string name=\"response_hash_not_match\">hash</string></messages></locale>");
        Terminal::DEVICE_MODEL = "Pixel Test";
        Terminal::DEVICE_OS = "Linux 6.1.0";
        services->calls = &calls;
    }
    void TearDown() override { platform::Settings::reset(); }

    void writeAssets(const std::string& description) {
        Assets::init(testsupport::AssetGenerator::write(description, assetDir.path()).catalogue());
    }

    // A device that signed up in an earlier run.
    void knownDevice() {
        user.setUuid("0b8f6a4e-1c2d-4e3f-9a0b-1c2d3e4f5a6b");
        user.setUserID("1000001");
        server.game().registerDevice("1000001", "0b8f6a4e-1c2d-4e3f-9a0b-1c2d3e4f5a6b");
    }

    // Runs the chain until the promise settles: the clock stands still while the sockets work
    // (a slow TLS handshake never reaches a request's time-out) and moves only to the chain's own
    // timers when nothing is in flight.
    template <class P> void settle(const P& p) {
        ASSERT_TRUE(loop.advanceWhenIdleUntil([&] { return !p.isPending(); }))
            << "the handshake did not settle";
    }
    platform::Error failureOf(const platform::Promise<void>& p) {
        settle(p);
        EXPECT_TRUE(p.isRejected());
        return p.isRejected() ? p.error() : platform::Error();
    }
    // The ASSERT leaves only this helper, so after a failure the calling test goes on, already
    // marked as failed.
    void succeeds(const platform::Promise<void>& p) {
        settle(p);
        ASSERT_TRUE(p.isFulfilled()) << p.error().message() << " (" << p.error().code() << ")";
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.path);
        return out;
    }
    void expectSoundRequests() const {
        // Reports the first problem the server noted for a request, along with its path, since the
        // fixture's server judges each request as it comes in.
        for (const auto& r : server.requests())
            EXPECT_TRUE(r.problems.empty()) << r.path << ": " << (r.problems.empty() ? "" : r.problems.front());
    }

    // First in the fixture and so the last to go. The client, built on it, and the context, which
    // uses the client, are declared further down and are destroyed before it.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TempDir storage, cache, assetDir;
    testsupport::AssetServer assetServer{assetDir.path()};
    testsupport::LoopbackGameServer server;
    // These two add their answers to the game behind the loopback server, so they have to stand
    // below it.
    testsupport::PlayerServer player{server.game()};
    testsupport::HandshakeServer handshake{server.game()};
    // The game server speaks TLS with a certificate of its own, so the client is given the file it
    // has to be checked against.
    platform::HttpClient client{loop, platform::HttpClient::Options{.caFile = testsupport::LoopbackGameServer::caFile()}};
    // The run's state (asset groups, catalogue, stage tree, locale, run flags, device values, the
    // game server's client): fresh for each test, shut down before the client and the loop go.
    ApplicationContext context;
    UserData user;
    // Debug lines too: no line of any level may carry the device UUID or a key.
    testsupport::LogRecorder log{platform::Log::Level::Debug};
    std::vector<std::string> calls;
    // Shared with the initializer. The test keeps its own handle to script purchases and failures
    // and to read the sessions afterwards.
    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
};

}  // namespace

TEST_F(Handshake, FirstRunSignsUpWithTheUuidEncryptedAndStoresTheIdentityBeforeGoingOn) {
    ApplicationInitializer init(nullptr, user, services);
    // True before anything was started as well as after the end. It is false just while a chain
    // runs.
    EXPECT_TRUE(init.chainEnded());
    auto p = init.initialize();
    EXPECT_FALSE(init.chainEnded());
    succeeds(p);
    EXPECT_TRUE(init.chainEnded());

    EXPECT_EQ(paths(), (std::vector<std::string>{"api/game/signup", "api/player/load", "api/player/progress"}));
    expectSoundRequests();
    const auto state = handshake.state();
    ASSERT_EQ(state.signedUpUuids.size(), 1u);
    // The UUID is made during the chain, so the test learns it from what the server received and
    // then compares the device's record and the traffic with it.
    const std::string uuid = state.signedUpUuids.front();
    EXPECT_EQ(user.uuid(), uuid);
    EXPECT_EQ(user.userID(), "5000001");
    EXPECT_EQ(user.icloudCertificationNumber(), "cert-42");
    EXPECT_EQ(user.system(), "sys-hs");
    EXPECT_EQ(user.recoverInterval(), 300);
    ASSERT_NE(StageTree::getStageTree(), nullptr);
    EXPECT_NE(StageTree::getStageTree()->getNodeById("s2"), nullptr);

    const auto signup = server.requests().front();
    EXPECT_EQ(signup.form.at("device_name"), "Pixel Test");
    EXPECT_EQ(signup.form.at("os_version"), "Linux 6.1.0");
    EXPECT_EQ(signup.form.at("graphics_name"), "Test GPU 1.0");
    // The server could recover the UUID above although the form field differs from it, so the
    // value was sent encrypted.
    EXPECT_NE(signup.form.at("uuid"), uuid);
    // The device UUID never travels in the clear, and no trace carries it or the keys.
    for (const auto& r : server.requests()) EXPECT_EQ(r.body.find(uuid), std::string::npos) << r.path;
    for (const auto& line : log.texts()) {
        EXPECT_EQ(line.find(uuid), std::string::npos) << line;
        EXPECT_EQ(line.find(AppInfo::API_SECRET_KEY()), std::string::npos) << line;
    }
    // No owned purchases: the settling writes its two traces and nothing else.
    EXPECT_EQ(calls, (std::vector<std::string>{"inventory"}));
    EXPECT_TRUE(log.wrote("[PaymentService] CONSUME ITEMS LENGTH = 0"));
    EXPECT_TRUE(log.wrote("[PaymentService] END CONSUME ITEMS"));

    // The identity record was written: the next run reads it back.
    UserData next;
    // A second UserData over the same storage folder plays the next run. It finds the identity
    // only if the first one wrote it to the disk.
    next.initializeEncryptedStorage();
    EXPECT_EQ(next.uuid(), uuid);
    EXPECT_EQ(next.userID(), "5000001");
    EXPECT_EQ(next.icloudCertificationNumber(), "cert-42");

    // The end of the chain alone does not mark the program as initialized. That takes
    // initializeComplete(), which also starts the session under the new user id.
    EXPECT_FALSE(ApplicationInitializer::initialized());
    init.initializeComplete();
    EXPECT_TRUE(ApplicationInitializer::initialized());
    EXPECT_EQ(services->sessions, (std::vector<std::optional<std::string>>{std::string("5000001")}));
}

TEST_F(Handshake, LaterRunsCheckTheStatusWithAFreshUuidAndTheClientTimeHash) {
    knownDevice();
    ApplicationInitializer init(nullptr, user, services);
    succeeds(init.initialize());
    EXPECT_EQ(paths(), (std::vector<std::string>{"api/game/status_check", "api/player/load", "api/player/progress"}));
    // The protocol layer refuses a stored UUID sent as the fresh one, a bad client time or hash.
    expectSoundRequests();
    const auto check = server.requests().front();
    EXPECT_EQ(check.form.at("user_id"), "1000001");
    EXPECT_EQ(check.form.at("graphics_name"), "Test GPU 1.0");
    EXPECT_EQ(check.form.at("device_name"), "Pixel Test");
    // One status check for the stored user and no sign-up: the stored identity decides which of
    // the two requests opens the chain.
    EXPECT_EQ(handshake.state().checkedUsers, std::vector<std::string>{"1000001"});
    EXPECT_TRUE(handshake.state().signedUpUuids.empty());
    EXPECT_EQ(user.system(), "sys-hs");
    EXPECT_EQ(user.uuid(), "0b8f6a4e-1c2d-4e3f-9a0b-1c2d3e4f5a6b");
    for (const auto& r : server.requests())
        EXPECT_EQ(r.body.find("0b8f6a4e-1c2d-4e3f-9a0b-1c2d3e4f5a6b"), std::string::npos) << r.path;
}

// One way for the handshake to fail: how to bring it about and what must be seen afterwards. The
// last path tells how far the chain came, and an empty one means it failed before its first
// request to the game server.
struct FailureCase {
    const char* name;
    bool known;
    std::function<void(Handshake&)> arrange;
    std::optional<int> code;    // none: any
    std::string message;        // the start of the message ("" = any)
    std::string lastPath;       // the last request the game server saw ("" = none)
};

class HandshakeFailure : public Handshake, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HandshakeFailure, RejectsWithWhatTheTitleShowsAndSkipsTheRest) {
    const FailureCase& c = GetParam();
    if (c.known) knownDevice();
    c.arrange(*this);
    ApplicationInitializer init(nullptr, user, services);
    platform::Error e = failureOf(init.initialize());
    EXPECT_TRUE(init.chainEnded());
    if (c.code) {
        EXPECT_EQ(e.code(), *c.code);
    }
    EXPECT_FALSE(e.message().empty());
    if (!c.message.empty()) {
        // rfind() from position 0 finds the text only at the very start, so this is a test for a
        // prefix.
        EXPECT_EQ(e.message().rfind(c.message, 0), 0u) << e.message();
    }
    auto seen = paths();
    // The failing request is the last one the server may have seen. A later step that still ran
    // would change it.
    EXPECT_EQ(seen.empty() ? "" : seen.back(), c.lastPath);
    // Only result code 20 sets the flag. In a case without a fixed code the optional is empty,
    // compares unequal to 20, and so expects false.
    EXPECT_EQ(ApplicationInitializer::hasUserAuthorizeError(), c.code == 20);
    // Nothing after the failure ran.
    if (c.lastPath != "api/game/status_check" && c.lastPath != "api/game/signup") {
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "inventory"), c.lastPath.empty() ? 0 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HandshakeFailure,
    ::testing::Values(
        FailureCase{"SignUpRefused", false,
                    [](Handshake& t) { t.handshake.update([](auto& s) { s.signupCode = 903; }); }, 903, "refused",
                    "api/game/signup"},
        FailureCase{"StatusUserNotAuthorised", true,
                    [](Handshake& t) { t.handshake.update([](auto& s) { s.statusCheckCode = 20; }); }, 20, "refused",
                    "api/game/status_check"},
        FailureCase{"StatusConnectionClosed", true, [](Handshake& t) { t.server.breakNext(Fault::Close); },
                    std::nullopt, "", "api/game/status_check"},
        FailureCase{"PlayerLoadHashWrong", true,
                    [](Handshake& t) {
                        // Faults are used up one per request. None lets the status check through,
                        // so the wrong hash falls on the second request, the player load.
                        t.server.breakNext(Fault::None);
                        t.server.breakNext(Fault::WrongHash);
                    },
                    0, "hash", "api/player/load"},
        FailureCase{"ProgressRefused", true,
                    [](Handshake& t) {
                        t.server.game().answer("api/player/progress",
                                               Json{{"result_code", 904}, {"result_message", "database"}});
                    },
                    904, "database", "api/player/progress"},
        FailureCase{"SystemFamilyDownloadFails", true,
                    [](Handshake& t) {
                        t.assetServer.setFault("STAGE_TREE.json", testsupport::AssetServer::Fault::Fail);
                    },
                    std::nullopt, "", ""},
        FailureCase{"StageTreeUnreadable", true,
                    [](Handshake& t) { t.writeAssets(systemAssets(R"({"tree": 5, "area": []})")); }, std::nullopt,
                    "", ""},
        FailureCase{"BillingFails", true,
                    [](Handshake& t) { t.services->inventoryFailure = platform::Error("billing unavailable", 3); },
                    3, "billing unavailable", "api/game/status_check"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(Handshake, AnAuthorisationErrorStaysMarkedForTheRun) {
    knownDevice();
    handshake.update([](auto& s) { s.statusCheckCode = 20; });
    ApplicationInitializer init(nullptr, user, services);
    EXPECT_EQ(failureOf(init.initialize()).code(), 20);
    handshake.update([](auto& s) { s.statusCheckCode = 0; });
    // The second handshake succeeds, yet the flag stays. It belongs to the run, not to one
    // attempt, and reset() clears it.
    succeeds(init.initialize());
    EXPECT_TRUE(ApplicationInitializer::hasUserAuthorizeError());
    ApplicationInitializer::reset();
    EXPECT_FALSE(ApplicationInitializer::hasUserAuthorizeError());
}

TEST_F(Handshake, AFailureAfterTheSignUpKeepsTheIdentitySoTheRetryChecksTheStatus) {
    // The sign-up, then a player load whose answer hash is wrong.
    server.breakNext(Fault::None);
    server.breakNext(Fault::WrongHash);
    ApplicationInitializer init(nullptr, user, services);
    failureOf(init.initialize());
    EXPECT_EQ(paths().back(), "api/player/load");
    // The identity was stored as soon as the sign-up was answered. Were it kept back until the
    // chain had succeeded, the retry would sign up again and make a second account.
    EXPECT_EQ(user.userID(), "5000001");

    server.game().clearRequests();
    succeeds(init.initialize());
    EXPECT_EQ(paths(), (std::vector<std::string>{"api/game/status_check", "api/player/load", "api/player/progress"}));
    expectSoundRequests();
    EXPECT_EQ(handshake.state().signedUpUuids.size(), 1u);
}

TEST_F(Handshake, AnInterruptedPlayMatchingTheLocalRecordIsOfferedUntilTheRecordGoes) {
    knownDevice();
    // The server reports a play left open at node s1 with play id P1. The local record below names
    // the same pair, and both must match for the play to be offered.
    handshake.update([](auto& s) { s.interrupted = {{"node_id", "s1"}, {"play_id", "P1"}}; });
    GameProgressSaveData record;
    record.init("s1", "P1");
    user.setGameProgress(record);
    // A different value on purpose, so that the check for P1 below proves the chain took over the
    // id of the interrupted play.
    user.setPlayId("other");

    ApplicationInitializer init(nullptr, user, services);
    platform::Error e = failureOf(init.initialize());
    EXPECT_EQ(e.code(), ApplicationInitializer::INTERRUPTED_CODE);
    EXPECT_EQ(e.message(), RESUME_TEXT);
    EXPECT_EQ(user.playId(), "P1");
    EXPECT_EQ(paths().back(), "api/player/progress");

    // The retry runs only the final check: no request, chainEnded untouched.
    server.game().clearRequests();
    // The handshake itself was already complete when the first call was rejected, so the second
    // call compares the two records again without asking the server.
    EXPECT_EQ(failureOf(init.initialize()).code(), ApplicationInitializer::INTERRUPTED_CODE);
    EXPECT_TRUE(paths().empty());
    // The player declined and the record was deleted: the check lets the player on.
    user.setGameProgress(std::nullopt);
    succeeds(init.initialize());
    EXPECT_TRUE(paths().empty());
    EXPECT_TRUE(init.chainEnded());
    // A new boot starts a full handshake again.
    ApplicationInitializer::reset();
    succeeds(init.initialize());
    EXPECT_EQ(paths().front(), "api/game/status_check");
}

TEST_F(Handshake, AnInterruptedPlayWithoutAMatchingRecordIsNotOffered) {
    struct Case {
        const char* name;
        std::optional<std::pair<std::string, std::string>> local;  // node id, play id
    };
    // The first case has no record, the second the right node with another play id, and the third
    // the right play id with another node. So neither half of the pair is enough by itself.
    for (const Case& c : {Case{"no local record", std::nullopt}, Case{"other play id", {{"s1", "P2"}}},
                          Case{"other node", {{"s2", "P1"}}}}) {
        SCOPED_TRACE(c.name);
        ApplicationInitializer::reset();
        knownDevice();
        handshake.update([](auto& s) { s.interrupted = {{"node_id", "s1"}, {"play_id", "P1"}}; });
        if (c.local) {
            GameProgressSaveData record;
            record.init(c.local->first, c.local->second);
            user.setGameProgress(record);
        } else {
            user.setGameProgress(std::nullopt);
        }
        user.setPlayId("mine");
        ApplicationInitializer init(nullptr, user, services);
        succeeds(init.initialize());
        // The play id must remain the player's own. Taking over P1 is part of the offer and must
        // not happen without one.
        EXPECT_EQ(user.playId(), "mine");
    }
}

TEST_F(Handshake, OwnedPurchasesAreSettledOneAfterAnotherBeforeThePlayerLoads) {
    knownDevice();
    services->owned = {Json{{"id", "A"}}, Json{{"id", "B"}}};
    ApplicationInitializer init(nullptr, user, services);
    succeeds(init.initialize());
    // Each purchase is reported and consumed before the next one is touched. Reporting both first
    // would give report A, report B, consume A, consume B.
    EXPECT_EQ(calls, (std::vector<std::string>{"inventory", "report A", "consume A", "report B", "consume B"}));
    EXPECT_EQ(paths(), (std::vector<std::string>{"api/game/status_check", "api/player/load", "api/player/progress"}));
    // Keeps just the initializer's payment traces and the store's lines, in the order they were
    // written. The item count in them falls from 2 to 1 to 0, and it is written again before each
    // purchase.
    std::vector<std::string> payment;
    for (const auto& l : log.texts())
        if (l.rfind(ApplicationInitializer::PAYMENT_TRACE, 0) == 0 || l.rfind("[Store]", 0) == 0) payment.push_back(l);
    // The second purchase is reported only after the first was consumed and dropped.
    EXPECT_EQ(payment, (std::vector<std::string>{
                           "[PaymentService] CONSUME ITEMS LENGTH = 2", "[Store] report A", "[Store] consume A",
                           "[PaymentService] SHIFT ITEM ...", "[PaymentService] SHIFT ITEM DONE",
                           "[PaymentService] CONSUME ITEMS LENGTH = 1", "[Store] report B", "[Store] consume B",
                           "[PaymentService] SHIFT ITEM ...", "[PaymentService] SHIFT ITEM DONE",
                           "[PaymentService] CONSUME ITEMS LENGTH = 0", "[PaymentService] END CONSUME ITEMS"}));

    // A report that fails stops the chain before anything is consumed or loaded.
    ApplicationInitializer::reset();
    calls.clear();
    server.game().clearRequests();
    // The double still owns A and B, as consuming changes nothing in it. The second chain
    // therefore starts at A again and stops there: A is not consumed, so it can be reported in a
    // later attempt.
    services->reportFailure = platform::Error("payment_network_error", 0);
    platform::Error e = failureOf(init.initialize());
    EXPECT_EQ(e.message(), "payment_network_error");
    EXPECT_EQ(calls, (std::vector<std::string>{"inventory", "report A"}));
    EXPECT_EQ(paths(), std::vector<std::string>{"api/game/status_check"});
}

TEST_F(Handshake, TheRunFlagsFollowTheAnswersAndKeepWhatAnAnswerDoesNotSay) {
    knownDevice();
    // A new initializer for each run shows that the flags live in the run's state and not in the
    // instance.
    auto run = [&] {
        ApplicationInitializer init(nullptr, user, services);
        succeeds(init.initialize());
    };
    handshake.update([](auto& s) {
        // Sent as the number 1 here and as the boolean false further down, so both forms of the
        // answer are covered.
        s.announcement = 1;
        s.etc["disable"] = {{"gift_code", 1}, {"announce", 0}};
    });
    run();
    EXPECT_TRUE(ApplicationInitializer::announcement());
    EXPECT_TRUE(ApplicationInitializer::disableGiftCode());
    EXPECT_FALSE(ApplicationInitializer::disableAnnounce());

    // No "announcement", "etc" without "disable": the flags stay as the last answer set them.
    handshake.update([](auto& s) {
        // With null here the answer carries no value for the flag, which must then stay true from
        // the run before.
        s.announcement = nullptr;
        s.etc.erase("disable");
    });
    run();
    EXPECT_TRUE(ApplicationInitializer::announcement());
    EXPECT_TRUE(ApplicationInitializer::disableGiftCode());

    handshake.update([](auto& s) {
        s.announcement = false;
        // The object is present but lacks gift_code, and the flag for gift codes falls back to
        // false. A missing key inside disable means off, whereas a missing disable leaves both
        // flags as they were.
        s.etc["disable"] = {{"announce", 1}};
    });
    run();
    EXPECT_FALSE(ApplicationInitializer::announcement());
    EXPECT_FALSE(ApplicationInitializer::disableGiftCode());
    EXPECT_TRUE(ApplicationInitializer::disableAnnounce());

    ApplicationInitializer::setAnnouncement(true);
    ApplicationInitializer::reset();
    EXPECT_FALSE(ApplicationInitializer::announcement());
    EXPECT_FALSE(ApplicationInitializer::disableAnnounce());
    EXPECT_FALSE(ApplicationInitializer::initialized());
}

TEST_F(Handshake, ASignUpAnswerWithoutAUserIdIsRefusedAndStoresNothing) {
    // Answers with success but without a user id, so the refusal has to come from reading the
    // answer and not from its result code.
    server.game().on("api/game/signup", [](const testsupport::GameServer::Received&) {
        return Json{{"result_code", 0}, {"result_message", ""}, {"etc", Json::object()}};
    });
    ApplicationInitializer init(nullptr, user, services);
    platform::Error e = failureOf(init.initialize());
    EXPECT_EQ(e.name(), RemoteRequest::PARSE_ERROR);
    EXPECT_FALSE(user.userID().has_value());
    // The UUID must not be stored either. With half an identity on the device the next attempt
    // would not start from a clean sign-up.
    EXPECT_FALSE(user.uuid().has_value());
}

// The instance goes at some moment of its chain: its request in flight is dropped, the chain
// rejects as cancelled, and nothing after that moment runs (no later request, store call or
// stored identity).
struct GoneCase {
    const char* name;
    bool known;
    std::function<void(Handshake&)> arrange;
    std::function<bool(Handshake&)> goneWhen;  // null: at once
    std::vector<std::string> paths;             // what reached the game server in all
    std::vector<std::string> calls;             // the store calls in all
};

class HandshakeGone : public Handshake, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(HandshakeGone, AnInstanceGoneMidChainStopsIt) {
    const GoneCase& c = GetParam();
    if (c.known) knownDevice();
    c.arrange(*this);
    auto init = std::make_unique<ApplicationInitializer>(nullptr, user, services);
    auto p = init->initialize();
    if (c.goneWhen) {
        ASSERT_TRUE(loop.advanceWhenIdleUntil([&] { return c.goneWhen(*this); }));
    }
    // Noted before the instance goes, because one case starts without an identity and the others
    // with one. The later comparison then shows that destroying it neither stored nor removed an
    // identity.
    const bool hadIdentity = user.userID().has_value();
    init.reset();
    // Checked before the loop runs again, so the request must be dropped by the destructor itself.
    EXPECT_EQ(client.pending(), 0u) << "its request in flight was dropped";
    settle(p);
    ASSERT_TRUE(p.isRejected());
    EXPECT_TRUE(platform::CancelToken::isCancellation(p.error())) << p.error().message();
    // Whatever was still queued or due has run by now.
    loop.advance(ApplicationInitializer::START_DELAY_MS);
    loop.drain();
    EXPECT_EQ(paths(), c.paths);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(user.userID().has_value(), hadIdentity);
    EXPECT_FALSE(ApplicationInitializer::initialized());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, HandshakeGone,
    ::testing::Values(
        GoneCase{"BeforeTheFirstStep", true, [](Handshake&) {}, nullptr, {}, {}},
        GoneCase{"WhileAPurchaseIsReported", true,
                 [](Handshake& t) { t.services->owned = {Json{{"id", "A"}}, Json{{"id", "B"}}}; },
                 [](Handshake& t) { return !t.calls.empty() && t.calls.back() == "report A"; },
                 {"api/game/status_check"},
                 {"inventory", "report A"}},
        // Last: a request held unanswered holds back the server until it goes.
        GoneCase{"WhileTheSignUpIsUnanswered", false, [](Handshake& t) { t.server.breakNext(Fault::NeverAnswer); },
                 [](Handshake& t) { return t.server.requestCount() == 1; },
                 {"api/game/signup"},
                 {}}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

namespace {

// The store double for the report through the game server: owned purchases and the consume are
// scripted, the report is this platform's own (the player state's payment_finish).
struct StoreOnly : ApplicationInitializer::Services {
    std::vector<Json> owned;
    std::vector<std::string> consumed;
    platform::Promise<std::vector<Json>> loadOwnedPurchases(UserData&) override {
        return platform::Promise<std::vector<Json>>::resolved(owned);
    }
    platform::Promise<void> consumePurchase(UserData&, const Json& p) override {
        consumed.push_back(p.at("product_key").get<std::string>());
        return platform::Promise<void>::resolved();
    }
};

}  // namespace

TEST_F(Handshake, APurchaseReportCountsAsDoneOnlyWhenTheServerCreditedIt) {
    struct Case {
        const char* name;
        std::function<void(Handshake&)> arrange;
        // Also tells whether the whole chain succeeds, since a report that does not count as done
        // stops it. The code and message are compared just when this is false.
        bool consumed;
        int code;
        std::string message;
    };
    // Declared before the cases because one of them holds a reference to it and reads it later,
    // inside the loop.
    const Json failed = {{"result_code", 752}, {"result_message", "bad receipt"}};
    const std::vector<Case> cases = {
        {"credited now", [](Handshake&) {}, true, 0, ""},
        {"credited before (751)",
         [](Handshake& t) {
             // Result 751 counts as credited, so the item is consumed and the chain goes on.
             // Treated as a refusal, such a purchase would block the handshake at each start.
             t.server.game().answer("api/payment_android/finish", {{"result_code", 751}, {"result_message", "dup"}});
         },
         true, 0, ""},
        {"refused", [&](Handshake& t) { t.server.game().answer("api/payment_android/finish", failed); }, false, 0,
         "network error: bad receipt (752)"},
        {"request failed",
         [](Handshake& t) {
             // The status check goes through; the report's connection is closed.
             t.server.breakNext(Fault::None);
             // The second fault meets the report, because the chain sends it directly after the
             // status check.
             t.server.breakNext(Fault::Close);
         },
         false, ApplicationInitializer::REPORT_FAILED_CODE, "no connection (4103)"},
    };
    // Replaces the fixture's locale with one whose texts take parameters. For the refused report
    // $0 becomes the server's message and $1 its code, which gives the expected "network error:
    // bad receipt (752)".
    Locales::load(R"(<locale><messages>
        <string name="payment_network_error">network error: $0 ($1)</string>
        <string name="connect_failure">no connection ($0)</string>
        <string name="response_hash_not_match">hash</string></messages></locale>)");
    knownDevice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a full handshake of its own. Without the reset, what an earlier case
        // completed would carry over into this one.
        ApplicationInitializer::reset();
        server.game().clearRequests();
        auto store = std::make_shared<StoreOnly>();
        store->owned = {Json{{"product_key", "ruby_100"}, {"payment_key", R"({"orderId":"GPA.1"})"}, {"reciept", "sig=="}}};
        c.arrange(*this);
        ApplicationInitializer init(nullptr, user, store);
        auto p = init.initialize();
        settle(p);
        EXPECT_EQ(store->consumed.size(), c.consumed ? 1u : 0u);
        const auto requests = server.requests();
        const auto finish = std::find_if(requests.begin(), requests.end(),
                                         [](const auto& r) { return r.path == "api/payment_android/finish"; });
        ASSERT_NE(finish, requests.end());
        // The server received the purchase as the store gave it, so the case failed or passed on a
        // real report.
        EXPECT_EQ(finish->json.at("payment").at("product_key"), "ruby_100");
        if (c.consumed) {
            EXPECT_TRUE(p.isFulfilled());
            EXPECT_EQ(paths().back(), "api/player/progress");
        } else {
            ASSERT_TRUE(p.isRejected());
            EXPECT_EQ(p.error().code(), c.code);
            EXPECT_EQ(p.error().message(), c.message);
            // After a report that failed, neither the player load nor the progress request may
            // follow.
            EXPECT_EQ(paths().back(), "api/payment_android/finish");
        }
        // Restore the sound finish handler for the next case.
        server.game().answer("api/payment_android/finish", {{"result_code", 0}, {"result_message", ""}});
    }
}
