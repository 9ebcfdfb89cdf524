// Node progress records: defaults by node kind, merging a clear, reading the "progress" list.
#include <gtest/gtest.h>

#include "data/EventNodeRecordData.h"
#include "data/GameNodeRecordData.h"
#include "data/GiftNodeRecordData.h"
#include "data/LockNodeRecordData.h"
#include "data/PlayerProgressData.h"
#include "platform/runtime/Error.h"
#include "stage/StageTree.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// A fresh PlayerProgressData for each test, next to a stage tree that SetUp rebuilds. The tree
// matters because a node without a stored record gets its default from the kind the tree gives it.
class PlayerProgressDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The part after a colon names the node's kind. s1 and s2 have none and act as game nodes
        // in the tests below.
        StageTree::init(testsupport::StageTreeGenerator::build(
            "AREA1: s1 > g1:gift > l1:lock > e1:event > n1:none > s2 > x1:next\nAREA2: ^x1 > p1:prev > q1:soon"));
    }

    // Runs f and gives back the message of the platform::Error it throws, or an empty text when it
    // returns normally. Tests may therefore compare with "" to ask whether anything failed. An
    // exception of another type is not caught here and fails the test.
    std::string errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const platform::Error& e) {
            return e.message();
        }
        return "";
    }

    PlayerProgressData data;
};

}  // namespace

TEST_F(PlayerProgressDataTest, DefaultsByNodeKindAreNotStored) {
    // A lookup without a stored record builds a default that fits the node's kind. It must not
    // store it: after the four lookups below recordExists is still false for s1 and the size is
    // still 0.
    auto game = data.getRecordAs<GameNodeRecordData>("s1");
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->clear);
    // Merging keeps the smaller time and miss count, so the default starts high: against 599 and
    // 3, a first clear with 80 and 2 wins both fields.
    EXPECT_EQ(game->time, 599);
    EXPECT_EQ(game->miss, 3);
    EXPECT_FALSE(game->noMiss);
    EXPECT_FALSE(game->targetTime);
    EXPECT_FALSE(data.recordExists("s1"));
    EXPECT_TRUE(data.getRecordAs<GiftNodeRecordData>("g1"));
    EXPECT_TRUE(data.getRecordAs<LockNodeRecordData>("l1"));
    EXPECT_TRUE(data.getRecordAs<EventNodeRecordData>("e1"));
    EXPECT_EQ(data.size(), 0u);

    // These four kinds are in the tree but have no record type, so asking for a default is an
    // error that names both kind and node.
    EXPECT_EQ(errorOf([&] { data.getRecord("n1"); }), "Unexpected nodeKind : NONE, nodeId : n1");
    EXPECT_EQ(errorOf([&] { data.getRecord("p1"); }), "Unexpected nodeKind : PREV, nodeId : p1");
    EXPECT_EQ(errorOf([&] { data.getRecord("x1"); }), "Unexpected nodeKind : NEXT, nodeId : x1");
    EXPECT_EQ(errorOf([&] { data.getRecord("q1"); }), "Unexpected nodeKind : SOON, nodeId : q1");
    // For a node absent from the tree the test only asks that some error comes, not which text it
    // has.
    EXPECT_NE(errorOf([&] { data.getRecord("ghost"); }), "");
    // A stored record is handed out even for a node the tree does not know.
    data.setRecord("ghost", std::make_shared<GiftNodeRecordData>(true));
    EXPECT_TRUE(data.getRecordAs<GiftNodeRecordData>("ghost")->receive);
}

TEST_F(PlayerProgressDataTest, MergingAClearKeepsEachBestField) {
    // The arguments are clear, time, miss, noMiss and targetTime. Against the update on the next
    // line each field is decided alone: clear is false or true = true, time is min(30, 42.5) = 30,
    // miss is min(2, 1) = 1, and noMiss stays true. The result may thus mix values from two
    // different plays.
    data.setRecord("s1", std::make_shared<GameNodeRecordData>(false, 30, 2, true, false));
    data.updateRecord("s1", GameNodeRecordData(true, 42.5, 1, false, false));
    auto r = data.getRecordAs<GameNodeRecordData>("s1");
    EXPECT_TRUE(r->clear);
    EXPECT_EQ(r->time, 30);
    EXPECT_EQ(r->miss, 1);
    EXPECT_TRUE(r->noMiss);
    EXPECT_FALSE(r->targetTime);

    // Into a node without a stored record the merge starts from the default.
    data.updateRecord("s2", GameNodeRecordData(true, 80, 2, false, true));
    auto s2 = data.getRecordAs<GameNodeRecordData>("s2");
    EXPECT_EQ(s2->time, 80);
    EXPECT_EQ(s2->miss, 2);
    EXPECT_TRUE(s2->targetTime);
    // The other kinds merge by the same call. e1 had no stored record, and the merge leaves one
    // behind, unlike a mere lookup.
    data.updateRecord("e1", EventNodeRecordData(true));
    EXPECT_TRUE(data.recordExists("e1"));
    EXPECT_TRUE(data.getRecordAs<EventNodeRecordData>("e1")->event);
    data.updateRecord("g1", GiftNodeRecordData(false));
    EXPECT_FALSE(data.getRecordAs<GiftNodeRecordData>("g1")->receive);
    data.updateRecord("l1", LockNodeRecordData(true));
    // A flag once set stays set: a later record with unlock false does not lock the node again.
    data.updateRecord("l1", LockNodeRecordData(false));
    EXPECT_TRUE(data.getRecordAs<LockNodeRecordData>("l1")->unlock);
}

TEST_F(PlayerProgressDataTest, MergingARecordOfAnotherTypeFailsAndKeepsTheStoredOne) {
    data.setRecord("s1", std::make_shared<GameNodeRecordData>(true, 20));
    // A game record cannot take a gift record. The error names the node, and the stored time of 20
    // must survive the failed merge.
    EXPECT_EQ(errorOf([&] { data.updateRecord("s1", GiftNodeRecordData(true)); }), "updateRecord nodeId : s1");
    EXPECT_EQ(data.getRecordAs<GameNodeRecordData>("s1")->time, 20);
    // g1 has nothing stored, so its type comes from the gift default. The failed merge must not
    // leave that default stored either.
    EXPECT_EQ(errorOf([&] { data.updateRecord("g1", LockNodeRecordData(true)); }), "updateRecord nodeId : g1");
    EXPECT_FALSE(data.recordExists("g1"));
}

// The merge gives a new record and leaves both arguments as they were: m takes time 40 from b
// while a keeps 50, and m is clear while b is not.
TEST_F(PlayerProgressDataTest, BetterRecordLeavesItsInputs) {
    GameNodeRecordData a(true, 50, 3, false, true), b(false, 40, 0, true, false);
    auto m = GameNodeRecordData::betterRecord(a, b);
    EXPECT_TRUE(m.clear && m.noMiss && m.targetTime);
    EXPECT_EQ(m.time, 40);
    EXPECT_EQ(m.miss, 0);
    EXPECT_EQ(a.time, 50);
    EXPECT_FALSE(b.clear);
}

TEST_F(PlayerProgressDataTest, ReadsTheProgressListReplacingNamedNodesOnly) {
    data.setRecord("s1", std::make_shared<GameNodeRecordData>(true, 10, 0, true, true));
    data.setRecord("s2", std::make_shared<GameNodeRecordData>(true, 15, 1));
    // The entries vary the spelling that the reader has to accept: kinds in lower, upper and mixed
    // case, a time given as text, and flags given as number, text or boolean.
    data.readProgressList(Json::parse(R"([
        {"node_id": "s1", "node_kind": "game", "clear_time": "95.8", "num_miss": 2,
         "achievement_clear": 1, "achievement_no_miss": 0, "achievement_target_time": "1"},
        {"node_id": "g1", "node_kind": "GIFT", "gift": true},
        {"node_id": "l1", "node_kind": "Lock", "unlock": "yes"},
        {"node_id": "e1", "node_kind": "event", "event": 0}
    ])"));
    // The server's record wins outright over the better local one.
    auto s1 = data.getRecordAs<GameNodeRecordData>("s1");
    EXPECT_TRUE(s1->clear);
    // The text "95.8" becomes a number and loses its fraction, giving 95 rather than 96.
    EXPECT_EQ(s1->time, 95);
    EXPECT_EQ(s1->miss, 2);
    EXPECT_FALSE(s1->noMiss);
    EXPECT_TRUE(s1->targetTime);
    EXPECT_TRUE(data.getRecordAs<GiftNodeRecordData>("g1")->receive);
    EXPECT_TRUE(data.getRecordAs<LockNodeRecordData>("l1")->unlock);
    EXPECT_FALSE(data.getRecordAs<EventNodeRecordData>("e1")->event);
    // An entry whose flag is 0 is still stored, so having a record and having the flag set are
    // separate questions.
    EXPECT_TRUE(data.recordExists("e1"));
    EXPECT_EQ(data.getRecordAs<GameNodeRecordData>("s2")->time, 15);  // not named: unchanged
}

TEST_F(PlayerProgressDataTest, AnEntryWithoutClearTimeHasNoBestTime) {
    data.readProgressList(Json::parse(R"([
        {"node_id": "s1", "node_kind": "GAME", "achievement_clear": false},
        {"node_id": "s2", "node_kind": "GAME", "clear_time": "soon", "num_miss": "x"}
    ])"));
    // A missing or unreadable time becomes 599, not 0. With 0, the smaller-time rule would keep 0
    // forever and no later clear could improve it.
    EXPECT_EQ(data.getRecordAs<GameNodeRecordData>("s1")->time, 599);
    // A missing miss count becomes 0, which differs from the 3 of a node without any record.
    EXPECT_EQ(data.getRecordAs<GameNodeRecordData>("s1")->miss, 0);
    EXPECT_EQ(data.getRecordAs<GameNodeRecordData>("s2")->time, 599);
    // A later clear still gives the true best time.
    data.updateRecord("s1", GameNodeRecordData(true, 120, 1));
    EXPECT_EQ(data.getRecordAs<GameNodeRecordData>("s1")->time, 120);
}

TEST_F(PlayerProgressDataTest, ABadEntryLeavesTheWholeListUnapplied) {
    data.setRecord("s1", std::make_shared<GameNodeRecordData>(true, 10));
    struct Case {
        const char* badEntry;
        const char* error;  // part of the message
    };
    // The cases cover a known kind that has no record, a kind that does not exist, missing or
    // non-text members, and an entry that is no object. The kind appears in upper case in the
    // message even when the entry has it in lower case.
    const Case cases[] = {
        {R"({"node_id": "n1", "node_kind": "none"})", "Unexpected nodeKind : NONE"},
        {R"({"node_id": "p1", "node_kind": "PREV"})", "Unexpected nodeKind : PREV"},
        {R"({"node_id": "n1", "node_kind": "stage"})", "Unexpected value : STAGE"},
        {R"({"node_id": "n1"})", "has no \"node_kind\""},
        {R"({"node_kind": "GAME"})", "\"node_id\" is missing"},
        {R"({"node_id": 7, "node_kind": "GAME"})", "\"node_id\" must be text"},
        {R"("s1")", "is not an object"},
    };
    // All cases share one data object. That works only because each failed read leaves it as it
    // was before.
    for (const auto& c : cases) {
        Json list = Json::array();
        // The bad entry sits between two good ones, so a reader that applied entries one by one
        // would be caught: s1 would turn from 10 to 500.
        list.push_back(Json::parse(R"({"node_id": "s1", "node_kind": "GAME", "clear_time": 500})"));
        list.push_back(Json::parse(c.badEntry));
        list.push_back(Json::parse(R"({"node_id": "g1", "node_kind": "GIFT", "gift": 1})"));
        EXPECT_NE(errorOf([&] { data.readProgressList(list); }).find(c.error), std::string::npos) << c.badEntry;
        EXPECT_EQ(data.getRecordAs<GameNodeRecordData>("s1")->time, 10) << c.badEntry;
        EXPECT_FALSE(data.recordExists("g1")) << c.badEntry;
    }
    // An object in place of the list is an error, even an empty one, and does not count as a list
    // without entries.
    EXPECT_NE(errorOf([&] { data.readProgressList(Json::object()); }), "");
}
