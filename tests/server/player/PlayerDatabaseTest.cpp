// The players' SQLite file: a player read back as it was stored, a failed request's transaction
// rolled back, and a committed one kept by a process that is killed right after.
#include <gtest/gtest.h>

#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "server/player/PlayerDatabase.h"
#include "support/TestSupport.h"

using rabbitserver::Play;
using rabbitserver::Player;
using rabbitserver::PlayerDatabase;

namespace {

// Two calls with the same id give equal players. The killed-process test relies on that, as it
// compares what the child stored with a sample the parent builds afresh.
Player sample(const std::string& id) {
    Player p;
    p.userID = id;
    p.uuid = "u-" + id;
    p.certNum = "c";
    p.system = "s";
    p.vmoney = 7;
    p.fvmoney = 3;
    p.stamina = 2;
    p.maxStamina = 5;
    // The half second shows a time cut to whole seconds on its way through the file. One half is
    // exact in binary, so the comparison needs no tolerance.
    p.healTime = 1234.5;
    p.numStars = 4;
    // A count of 0 is kept as an entry of its own: a store that dropped it would return a smaller
    // map and fail the comparison.
    p.items = {{"ITEM_ICE", 2}, {"ITEM_KINAKO", 0}};
    p.progress = {{{"node_id", "s1"}, {"node_kind", "GAME"}, {"clear_time", 30}}, {{"node_id", "l1"}, {"node_kind", "LOCK"}}};
    p.profile = {{"name", "うさぎ"}};
    p.friends = {"b", "a"};
    p.birthday = "1980-04-01";
    Play play;
    play.playId = "p1";
    play.nodeId = "s1";
    play.state = Play::FINISHED;
    play.clearTime = 30;
    play.log = {{{"x", 1}, {"y", 2}, {"action", 0}}};
    p.plays = {play};
    // The payment key is itself JSON text with quotes in it, so it has to come back with its
    // quoting intact.
    p.purchases = {{"{\"orderId\":\"1\"}", "ruby_10", 10, 99}};
    p.lastCharge = rabbitserver::ChargeAnswer{"api/shop_item/buy", "digest", "state", {{"result_code", 0}, {"vmoney", 7}}};
    p.services = {{0, "g-player-7"}};
    rabbitserver::Mail read;
    read.assetId = "MAIL_ICON_RUBY";
    read.sent = 1000;
    read.subject = "ようこそ";
    read.message = "first";
    read.rubies = 5;
    read.stamina = 1;
    read.items = {{"ITEM_ICE", 2}};
    p.addMail(read);
    // The status is set on the entry in the box, since changing `read` after addMail would not
    // reach the stored copy. The mail added below stays as addMail left it, so the box holds one
    // mail of each sort.
    p.mails.back().status = rabbitserver::Mail::READ;
    p.mails.back().received = true;
    rabbitserver::Mail plain;
    plain.assetId = "MAIL_ICON_GM";
    plain.sent = 2000.5;
    plain.subject = "news";
    p.addMail(plain);
    return p;
}

// Every member, for comparing two players.
nlohmann::json all(const Player& p) {
    // Lists of structs are turned into rows of JSON so that one EXPECT_EQ compares them in order
    // and prints both sides on a difference. A member added to Player is compared only once it is
    // added here too.
    nlohmann::json plays = nlohmann::json::array();
    for (const auto& x : p.plays) plays.push_back({x.playId, x.nodeId, x.state, x.clearTime, x.numMiss, x.spent, x.log});
    nlohmann::json purchases = nlohmann::json::array();
    for (const auto& x : p.purchases) purchases.push_back({x.paymentKey, x.productKey, x.rubies, x.at});
    // A player without a last charge gives null here, which differs from a charge whose members
    // are empty.
    const nlohmann::json charge =
        p.lastCharge ? nlohmann::json{p.lastCharge->path, p.lastCharge->request, p.lastCharge->state, p.lastCharge->answer}
                     : nullptr;
    nlohmann::json mails = nlohmann::json::array();
    for (const auto& m : p.mails)
        mails.push_back({m.mailId, m.assetId, m.sent, m.subject, m.message, m.rubies, m.stamina, m.items, m.status, m.received});
    return {p.userID, p.uuid, p.certNum, p.system, p.vmoney, p.fvmoney, p.stamina, p.maxStamina, p.healTime,
            p.numStars, p.items, p.progress, p.profile, p.friends, p.birthday.value_or("-"), plays, purchases, charge, p.services,
            p.mailUnread, mails};
}

}  // namespace

TEST(PlayerDatabaseTest, APlayerComesBackAsStoredAfterReopening) {
    testsupport::TempDir dir;
    const Player p = sample("1000001");
    {
        // The inner scope destroys this database before the next one opens the file, so the load
        // below reads what reached the disk and not something still held in memory.
        PlayerDatabase db(dir / "players.sqlite");
        db.transaction([&] {
            EXPECT_EQ(db.newUserID(), "1000001");
            db.save(p);
        });
    }
    PlayerDatabase db(dir / "players.sqlite");
    auto back = db.load("1000001");
    ASSERT_TRUE(back);
    EXPECT_EQ(all(*back), all(p));
    // The device is the uuid the player was saved with, "u-" and the id. An id that was not saved
    // gives an empty optional.
    EXPECT_EQ(db.deviceOf("1000001"), "u-1000001");
    EXPECT_FALSE(db.deviceOf("1000002"));
    // The first id was taken before the file was closed, so the next one has to follow from what
    // the file holds: 1000002, not 1000001 again.
    db.transaction([&] { EXPECT_EQ(db.newUserID(), "1000002") << "ids are never handed out twice"; });
}

TEST(PlayerDatabaseTest, AFailedTransactionChangesNothing) {
    testsupport::TempDir dir;
    PlayerDatabase db(dir / "players.sqlite");
    db.transaction([&] { db.save(sample("1")); });
    Player changed = sample("1");
    changed.vmoney = 999;
    // The save comes before the throw so that there is something to roll back. The exception must
    // also pass through transaction() to the caller, and the load then finds 7, not 999.
    EXPECT_THROW(db.transaction([&] {
        db.save(changed);
        throw std::runtime_error("the request failed half-way");
    }),
                 std::runtime_error);
    EXPECT_EQ(db.load("1")->vmoney, 7);
}

TEST(PlayerDatabaseTest, AProcessKilledAfterItsCommitLosesNothing) {
    testsupport::TempDir dir;
    const auto file = dir / "players.sqlite";
    { PlayerDatabase create(file); }
    // The database that created the file is already closed here. An SQLite connection must not be
    // carried across a fork, so parent and child each open their own afterwards.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlayerDatabase db(file);
        db.transaction([&] { db.save(sample("7")); });
        // Killed at once: no close, no checkpoint, no destructor.
        raise(SIGKILL);
        // Reached only if the signal did not end the child. It must not return into the test
        // runner, and a plain exit makes the WIFSIGNALED check in the parent fail.
        _exit(0);
    }
    int status = 0;
    // Waiting first means the parent opens the file only after the child is dead, with whatever
    // the kill left on disk.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    PlayerDatabase db(file);
    auto back = db.load("7");
    ASSERT_TRUE(back);
    EXPECT_EQ(all(*back), all(sample("7")));
}

TEST(PlayerDatabaseTest, AFileOfAnotherKindIsRefusedByName) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "players.sqlite", "not a database at all, just text that is long enough");
    try {
        PlayerDatabase db(dir / "players.sqlite");
        // FAIL records the failure and returns, so it is not caught below. An exception that is no
        // runtime_error passes the handler and fails the test as well.
        FAIL() << "a text file was taken for a database";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("players.sqlite"), std::string::npos) << e.what();
    }
}

TEST(PlayerDatabaseTest, AChangeWritesOnlyItsRowsAndALoadOfTheOpenPlayReadsNoOther) {
    testsupport::TempDir dir;
    rabbitserver::PlayerDatabase db(dir / "players.sqlite");
    Player p = sample("1000001");
    // With the sample's own play this makes 51 finished plays ahead of the open one, so a load or
    // save that touched them would show in the counts below.
    for (int i = 0; i < 50; ++i) {
        Play closed = p.plays.at(0);
        closed.playId = "old" + std::to_string(i);
        p.plays.push_back(closed);
    }
    Play open;
    open.playId = "now";
    open.nodeId = "s2";
    p.plays.push_back(open);
    db.transaction([&] { db.save(p); });

    const Player loaded = *db.load("1000001", rabbitserver::PlayerDatabase::Plays::Open);
    ASSERT_EQ(loaded.plays.size(), 1u);
    EXPECT_EQ(loaded.plays[0].playId, "now");
    struct Case {
        const char* name;
        std::function<void(Player&)> change;
        long long rows;
    };
    // The cases run in order on the same stored player, each starting from what the one before it
    // saved. The final comparison repeats their changes in the same order.
    const std::vector<Case> cases = {
        {"nothing", [](Player&) {}, 0},
        {"one item", [](Player& x) { x.items["ITEM_ICE"] = 9; }, 1},
        {"the wallet", [](Player& x) { x.vmoney = 70; }, 1},
        {"the open play closed and the next one opened",
         [](Player& x) {
             // Index 0 is the open play because the player was loaded with Plays::Open. In
             // `expected`, which holds the whole list, the same play is the last one.
             x.plays[0].state = Play::FINISHED;
             Play next;
             next.playId = "next";
             next.nodeId = "s2";
             x.plays.push_back(next);
         },
         2},
        {"a purchase", [](Player& x) { x.purchases.push_back({"k2", "ruby_10", 10, 100}); }, 1},
        // The player's accounts are written again as a whole: the one there goes, both come.
        {"a second game-service account", [](Player& x) { x.services[1] = "s-2"; }, 3},
        // A mail read: its row alone (the box still holds an unread one).
        {"a mail read", [](Player& x) { x.mails.back().status = rabbitserver::Mail::READ; }, 1},
        // A new mail: its row alone (the unread flag was already up).
        {"a mail put in the box",
         [](Player& x) {
             rabbitserver::Mail m;
             m.subject = "later";
             x.addMail(m);
         },
         1},
    };
    Player expected = p;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The closed plays are missing from both `before` and `after`. The full load at the end
        // shows that saveChanges does not take their absence for a deletion.
        const Player before = *db.load("1000001", rabbitserver::PlayerDatabase::Plays::Open);
        Player after = before;
        c.change(after);
        // The counter runs on over the life of the database, so only the difference around this
        // transaction belongs to the case.
        const long long written = db.rowsWritten();
        db.transaction([&] { db.saveChanges(before, after); });
        EXPECT_EQ(db.rowsWritten() - written, c.rows);
    }
    expected.items["ITEM_ICE"] = 9;
    expected.vmoney = 70;
    expected.plays.back().state = Play::FINISHED;
    Play next;
    next.playId = "next";
    next.nodeId = "s2";
    expected.plays.push_back(next);
    expected.purchases.push_back({"k2", "ruby_10", 10, 100});
    expected.services[1] = "s-2";
    expected.mails.back().status = rabbitserver::Mail::READ;
    rabbitserver::Mail later;
    later.subject = "later";
    // addMail comes after the other changes, as in the cases, so that the new mail gets the same
    // id and place in the box as the stored one.
    expected.addMail(later);
    EXPECT_EQ(all(*db.load("1000001")), all(expected)) << "every play in its order, the new one last";
}
