// The takeover's start and commit against the loopback game server, and what each leaves in the
// local records on disk (read back by a fresh player object, as the next run would).
#include "mig/TakeoverTransaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "data/UserData.h"
#include "net/RemoteRequest.h"
#include "net/URLDefines.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "support/ReadOnlyStorage.h"
#include "support/TestSupport.h"
#include "support/gameserver/LoopbackGameServer.h"

namespace rabbit {
namespace {

using Json = nlohmann::json;
using Fault = testsupport::GameServer::Fault;

constexpr const char* DEVICE = "0b8f6a4e-1c2d-4e3f-9a0b-1c2d3e4f5a6b";
constexpr const char* OLD_USER = "1000001";
constexpr const char* NEW_USER = "2000002";

// Each test starts with its own server, an empty temporary directory and a player already saved
// under the old identity. The loop is declared before the client, which is built on it and so has
// to be destroyed first.
class TakeoverTransactionTest : public testing::Test {
protected:
    // The settings come first because the writes at the end must land in this test's temporary
    // directory. Those writes matter as well: without them a fresh player object would find no old
    // identity to read.
    void SetUp() override {
        platform::Settings::set("GAME_SERVER_ORIGIN", server.origin());
        platform::Settings::set("STORAGE_DIR", storage.path().string());
        server.game().registerDevice(OLD_USER, DEVICE);
        RemoteRequest::setHttpClient(&client);
        user.setUuid(std::string(DEVICE));
        user.setUserID(std::string(OLD_USER));
        user.writeEncryptedStorage();
        user.writeDeviceStorage();
    }
    void TearDown() override { platform::Settings::reset(); }

    // Runs the loop until the promise is fulfilled or rejected, and does not tell which. A failed
    // ASSERT here leaves only this helper, not the calling test, so callers check the state of the
    // promise themselves.
    template <class T> void settle(const platform::Promise<T>& p) {
        ASSERT_TRUE(loop.runUntil([&] { return !p.isPending(); })) << "the call did not settle";
    }
    // The records as the next run reads them.
    std::unique_ptr<UserData> stored() {
        auto next = std::make_unique<UserData>();
        next->initializeEncryptedStorage();
        next->initializeDeviceStorage();
        return next;
    }
    // The scripted answer stays in place for later calls to the same path, so a test can set it
    // once and call twice.
    void answerStart(Json answer) { server.game().answer("api/tool/takeover_start", std::move(answer)); }
    void answerCommit(int code) {
        server.game().answer("api/game/commit_transaction", {{"result_code", code}, {"result_message", "m"}});
    }
    platform::Promise<Json> start() { return TakeoverTransaction::start(user, TakeoverTransaction::TAKEOVER_CODE, "123456789"); }
    // Looks at the three stored fields as well as isPending, because isPending is also false for a
    // transaction with a foreign name. Alone it would not show that the records were cleared.
    void expectNothingPendingOnDisk(const char* userId) {
        auto next = stored();
        EXPECT_FALSE(TakeoverTransaction::isPending(*next));
        EXPECT_FALSE(next->transaction_id().has_value());
        EXPECT_FALSE(next->transaction_name().has_value());
        EXPECT_FALSE(next->takeover_user_id().has_value());
        EXPECT_EQ(next->userID(), userId);
    }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TempDir storage;
    testsupport::LoopbackGameServer server;
    platform::HttpClient client{loop, platform::HttpClient::Options{.caFile = testsupport::LoopbackGameServer::caFile()}};
    UserData user;
};

TEST_F(TakeoverTransactionTest, AStartAcceptedIsPendingOnDiskBeforeAnythingElse) {
    answerStart({{"result_code", 0}, {"transaction_id", "tx-9"}, {"user_id", NEW_USER}});
    auto p = start();
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_EQ(p.value()["result_code"], 0);
    const auto sent = server.bodiesTo("api/tool/takeover_start");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["service"], 3);
    EXPECT_EQ(sent[0]["to"], "123456789");

    // A run that stops here finds the transaction at its next boot, with the old identity.
    auto next = stored();
    EXPECT_TRUE(TakeoverTransaction::isPending(*next));
    // The name kept is the full address of the start call, origin included. This is what later
    // ties the pending transaction to this server.
    EXPECT_EQ(next->transaction_name(), server.origin() + "api/tool/takeover_start");
    EXPECT_EQ(next->transaction_id(), "tx-9");
    EXPECT_EQ(next->takeover_user_id(), NEW_USER);
    EXPECT_EQ(next->userID(), OLD_USER);
}

TEST_F(TakeoverTransactionTest, AStartThatIsRefusedBrokenOrLostWritesNothing) {
    // A refusal code is an answer, so the promise resolves with it. An accepting answer without a
    // usable transaction id or user id is an error and rejects, since such a transaction could be
    // neither committed nor adopted.
    struct Case {
        const char* name;
        Json answer;
        Fault fault;
        bool resolves;
    };
    const Case cases[] = {
        {"code not found", {{"result_code", 350}, {"result_message", "no such code"}}, Fault::None, true},
        {"code owned", {{"result_code", 351}, {"result_message", "yours"}}, Fault::None, true},
        {"too many", {{"result_code", 352}, {"result_message", "again"}}, Fault::None, true},
        {"no transaction id", {{"result_code", 0}, {"user_id", NEW_USER}}, Fault::None, false},
        {"no user id", {{"result_code", 0}, {"transaction_id", "tx-9"}}, Fault::None, false},
        {"empty user id", {{"result_code", 0}, {"transaction_id", "tx-9"}, {"user_id", ""}}, Fault::None, false},
        {"user id an object", {{"result_code", 0}, {"transaction_id", "tx-9"}, {"user_id", {{"a", 1}}}}, Fault::None, false},
        {"answer lost", {{"result_code", 0}, {"transaction_id", "tx-9"}, {"user_id", NEW_USER}}, Fault::LostAnswer, false},
    };
    // All cases share one player object and one directory, so each must leave both as it found
    // them for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerStart(c.answer);
        if (c.fault != Fault::None) server.breakNext(c.fault);
        auto p = start();
        settle(p);
        EXPECT_EQ(p.isFulfilled(), c.resolves);
        // Only answers that arrived but could not be used must name the takeover start in their
        // message. The lost answer fails in the transport and is not held to this.
        if (!c.resolves && p.isRejected() && c.fault == Fault::None) {
            EXPECT_NE(p.error().message().find("takeover start"), std::string::npos) << p.error().message();
        }
        EXPECT_FALSE(TakeoverTransaction::isPending(user));
        expectNothingPendingOnDisk(OLD_USER);
    }
}

TEST_F(TakeoverTransactionTest, ACommitAdoptsTheAccountOrDropsTheTransaction) {
    // Code 0 adopts the new account; 350 and 903 both drop the transaction and keep the old one.
    // In all three cases nothing is pending afterwards, so a refused commit is not sent again.
    struct Case {
        int code;
        TakeoverTransaction::Outcome outcome;
        const char* userAfter;
    };
    const Case cases[] = {{0, TakeoverTransaction::Outcome::Adopted, NEW_USER},
                          {350, TakeoverTransaction::Outcome::Dropped, OLD_USER},
                          {903, TakeoverTransaction::Outcome::Dropped, OLD_USER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The first case leaves the player as the new user, in memory and on disk. The old
        // identity is put back before each start, or the later cases would commit as the wrong
        // account.
        user.setUserID(std::string(OLD_USER));
        user.writeEncryptedStorage();
        answerStart({{"result_code", 0}, {"transaction_id", "tx-9"}, {"user_id", NEW_USER}});
        settle(start());
        ASSERT_TRUE(TakeoverTransaction::isPending(user));
        answerCommit(c.code);
        auto p = TakeoverTransaction::commit(user);
        settle(p);
        ASSERT_TRUE(p.isFulfilled()) << p.error().message();
        EXPECT_EQ(p.value().outcome, c.outcome);
        // The server's answer is handed on with the outcome, even when the transaction was
        // dropped.
        EXPECT_EQ(p.value().answer["result_code"], c.code);
        EXPECT_EQ(user.userID(), c.userAfter);
        EXPECT_FALSE(TakeoverTransaction::isPending(user));
        expectNothingPendingOnDisk(c.userAfter);
        // The commit names the pending transaction and is sent by the account it replaces.
        const auto commit = server.requests().back();
        EXPECT_EQ(commit.form.at("transaction_id"), "tx-9");
        EXPECT_EQ(commit.form.at("user_id"), OLD_USER);
    }
}

TEST_F(TakeoverTransactionTest, ALostCommitKeepsTheTransactionPendingUntilAnAnswerComes) {
    answerStart({{"result_code", 0}, {"transaction_id", "tx-9"}, {"user_id", NEW_USER}});
    settle(start());
    answerCommit(0);
    // Neither fault tells the client whether the server carried out the commit. Dropping the
    // transaction could lose an account already moved, and adopting it could take one that was
    // not, so it stays pending under the old identity.
    for (Fault fault : {Fault::LostAnswer, Fault::Close}) {
        server.breakNext(fault);
        auto lost = TakeoverTransaction::commit(user);
        settle(lost);
        ASSERT_TRUE(lost.isRejected());
        EXPECT_TRUE(TakeoverTransaction::isPending(user));
        auto next = stored();
        EXPECT_TRUE(TakeoverTransaction::isPending(*next));
        EXPECT_EQ(next->userID(), OLD_USER);
    }
    // The next run's player object sends the same transaction again and adopts the account.
    auto next = stored();
    auto p = TakeoverTransaction::commit(*next);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_EQ(p.value().outcome, TakeoverTransaction::Outcome::Adopted);
    expectNothingPendingOnDisk(NEW_USER);
    // Two failed commits plus the one that succeeds make 3. The server records the requests whose
    // answers were lost as well, and each must carry the same transaction id.
    std::size_t commits = 0;
    for (const auto& r : server.requests())
        if (r.path == "api/game/commit_transaction") {
            ++commits;
            EXPECT_EQ(r.form.at("transaction_id"), "tx-9");
        }
    EXPECT_EQ(commits, 3u);
}

// A record that cannot be written changes nothing half-way: a start whose transaction is not on
// disk is not pending in the player object either, and a commit whose identity is not on disk
// adopts nothing and keeps the transaction pending for the commit sent again.
TEST_F(TakeoverTransactionTest, ARecordThatCannotBeWrittenLeavesThePlayerAsTheRecordsAre) {
    answerStart({{"result_code", 0}, {"transaction_id", "tx-9"}, {"user_id", NEW_USER}});
    {
        // Writes are refused for as long as this object lives, so the block's end is what lets the
        // next start succeed.
        testsupport::ReadOnlyStorage readOnly;
        auto p = start();
        settle(p);
        EXPECT_TRUE(p.isRejected());
        // Shows that a write was really attempted, so that the rejection is not put down to some
        // other cause.
        EXPECT_GT(readOnly.refused(), 0);
    }
    EXPECT_FALSE(TakeoverTransaction::isPending(user));
    EXPECT_FALSE(user.takeover_user_id().has_value());
    expectNothingPendingOnDisk(OLD_USER);

    settle(start());
    ASSERT_TRUE(TakeoverTransaction::isPending(user));
    answerCommit(0);
    {
        // Here the server accepts the commit with code 0 and only the local write fails. The
        // promise still rejects, because an identity held in memory alone would be gone at the
        // next run.
        testsupport::ReadOnlyStorage readOnly;
        auto p = TakeoverTransaction::commit(user);
        settle(p);
        EXPECT_TRUE(p.isRejected());
    }
    EXPECT_EQ(user.userID(), OLD_USER) << "not adopted while the identity on disk is the old one";
    EXPECT_TRUE(TakeoverTransaction::isPending(user));
    EXPECT_EQ(user.takeover_user_id(), NEW_USER);
    {
        auto next = stored();
        EXPECT_EQ(next->userID(), OLD_USER);
        EXPECT_TRUE(TakeoverTransaction::isPending(*next));
    }
    // Once the disk takes writes again, the same commit adopts the account.
    auto p = TakeoverTransaction::commit(user);
    settle(p);
    ASSERT_TRUE(p.isFulfilled()) << p.error().message();
    EXPECT_EQ(p.value().outcome, TakeoverTransaction::Outcome::Adopted);
    expectNothingPendingOnDisk(NEW_USER);
}

TEST_F(TakeoverTransactionTest, OnlyATransactionOfThisServersStartIsPending) {
    // With nothing pending, commit throws at once instead of returning a rejected promise.
    EXPECT_THROW(TakeoverTransaction::commit(user), std::logic_error);
    user.setTransaction_id(std::string("tx-9"));
    user.setTransaction_name(std::string("https://elsewhere.example/api/tool/takeover_start"));
    EXPECT_FALSE(TakeoverTransaction::isPending(user));
    EXPECT_THROW(TakeoverTransaction::commit(user), std::logic_error);
    // Only the name changes here, the id being the same as before, so it is the address of the
    // start call that makes the transaction pending.
    user.setTransaction_name(URLDefines::TOOL_TAKEOVER_START());
    EXPECT_TRUE(TakeoverTransaction::isPending(user));
    // The two refused commits threw before anything was sent. Below, settle is given an answer
    // directly, so that step needs no server either.
    EXPECT_TRUE(server.requests().empty());

    // A commit accepted for a record without the account to adopt keeps the identity.
    EXPECT_EQ(TakeoverTransaction::settle(user, {{"result_code", 0}}), TakeoverTransaction::Outcome::Dropped);
    expectNothingPendingOnDisk(OLD_USER);
}

}  // namespace
}  // namespace rabbit
