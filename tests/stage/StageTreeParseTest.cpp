// Reading the "STAGE_TREE" asset: every node kind, loose numbers, letter cases, broken trees.
#include <gtest/gtest.h>

#include "data/GoodsKind.h"
#include "platform/runtime/Error.h"
#include "stage/GameNode.h"
#include "stage/GiftNode.h"
#include "stage/LockNode.h"
#include "stage/StageTree.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;
using testsupport::StageTreeGenerator;
using Json = nlohmann::json;

namespace {

// The tree is static state shared by all tests and is not reset between them, so each test starts
// with an init of its own. An error from init passes through to the caller.
std::shared_ptr<const StageTree> initTree(const Json& json) {
    StageTree::init(json);
    return StageTree::getStageTree();
}

// The message of the error that init raises, or "" when it succeeds.
std::string initError(const Json& json) {
    // Only platform::Error is turned into text; any other exception escapes and fails the test.
    // When init succeeds, the shared tree has been replaced as a side effect.
    try {
        StageTree::init(json);
    } catch (const platform::Error& e) {
        return e.message();
    }
    return "";
}

// In this notation ">" makes the right node a child of the left one. Naming s1 again on the second
// line starts a branch from the existing node, and "^x1" hangs p1 under a node of the other area.
const char* kAllKinds = R"(
AREA1: s1:game(45,3,ex)@night > g5:gift(ALL*3) > g2:gift(RUBY*7,ITEM_ICE*1) > l1:lock(12) > e1:event > n1:none > x1:next
AREA1: s1 > q1:soon@evening
AREA2 after AREA1 index 7: ^x1 > p1:prev@noon > s2
)";

class StageTreeParseTest : public ::testing::Test {
protected:
};

}  // namespace

TEST_F(StageTreeParseTest, ReadsEveryNodeKindWithItsFields) {
    auto tree = initTree(StageTreeGenerator::build(kAllKinds));
    ASSERT_TRUE(tree);
    // s1 is written twice but counts once, and the root sentinel is not counted.
    EXPECT_EQ(tree->nodes().size(), 10u);

    auto s1 = std::dynamic_pointer_cast<const GameNode>(tree->getNodeById("s1"));
    // The cast gives null both for a missing node and for one of another type, so this stops the
    // test before the fields are read.
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->nodeKind, NodeKind::GAME);
    EXPECT_EQ(s1->areaId, "AREA1");
    EXPECT_FALSE(s1->parentNodeId.has_value());
    EXPECT_EQ(s1->timeZone, TimeZone::NIGHT);
    EXPECT_EQ(s1->nodeName, "s1");
    EXPECT_EQ(s1->gameKind, GameKind::EX);
    EXPECT_EQ(s1->targetTime, 45);
    EXPECT_EQ(s1->retryVMoney, 3);
    EXPECT_EQ(s1->x, 0);
    // The text above gives no position for s1; 0 and 200 come from the generator.
    EXPECT_EQ(s1->y, 200);

    // Five entries make the all-items present with the first entry's count, whatever the kinds.
    auto g5 = std::dynamic_pointer_cast<const GiftNode>(tree->getNodeById("g5"));
    ASSERT_TRUE(g5);
    EXPECT_EQ(g5->itemKind, GoodsKind::ALL_ITEM);
    EXPECT_EQ(g5->numItems, 3);
    // Two entries: the first entry's kind and count.
    auto g2 = std::dynamic_pointer_cast<const GiftNode>(tree->getNodeById("g2"));
    ASSERT_TRUE(g2);
    EXPECT_EQ(g2->itemKind, GoodsKind::RUBY);
    EXPECT_EQ(g2->numItems, 7);

    auto l1 = std::dynamic_pointer_cast<const LockNode>(tree->getNodeById("l1"));
    ASSERT_TRUE(l1);
    EXPECT_EQ(l1->threshold, 12);

    EXPECT_EQ(tree->getNodeById("e1")->nodeKind, NodeKind::EVENT);
    EXPECT_EQ(tree->getNodeById("n1")->nodeKind, NodeKind::NONE);
    EXPECT_EQ(tree->getNodeById("x1")->nodeKind, NodeKind::NEXT);
    EXPECT_EQ(tree->getNodeById("q1")->nodeKind, NodeKind::SOON);
    EXPECT_EQ(tree->getNodeById("q1")->timeZone, TimeZone::EVENING);
    EXPECT_EQ(tree->getNodeById("p1")->nodeKind, NodeKind::PREV);
    EXPECT_EQ(tree->getNodeById("p1")->timeZone, TimeZone::NOON);
    // A parent link may cross areas: p1 belongs to AREA2 while x1 belongs to AREA1.
    EXPECT_EQ(tree->getNodeById("p1")->parentNodeId, std::optional<std::string>("x1"));

    // Children are filled from the parent links, in table order.
    EXPECT_EQ(tree->getNodeById("s1")->children, (std::vector<std::string>{"g5", "q1"}));
    EXPECT_TRUE(tree->getNodeById("s2")->children.empty());

    auto area2 = tree->getAreaById("AREA2");
    ASSERT_TRUE(area2);
    EXPECT_EQ(area2->parent, std::optional<std::string>("AREA1"));
    EXPECT_EQ(area2->index, 7);
    // Begin and end are the first and last nodes of the area's chain. The parent x1 stays outside,
    // although p1 hangs under it.
    EXPECT_EQ(area2->begin, "p1");
    EXPECT_EQ(area2->end, "s2");
    EXPECT_FALSE(tree->getAreaById("AREA1")->parent.has_value());
    // Looking up an unknown area or node gives null rather than an error, so callers have to check
    // the result.
    EXPECT_EQ(tree->getAreaById("AREA9"), nullptr);
    EXPECT_EQ(tree->getNodeById("nowhere"), nullptr);
}

// An empty optional is a valid id: it leads to the shared sentinel, whereas an unknown text id
// gives null. Code that walks up parent links therefore ends at a real node.
TEST_F(StageTreeParseTest, RootSentinelUnderTheNullId) {
    auto tree = initTree(StageTreeGenerator::build(kAllKinds));
    auto root = tree->getNodeById(std::nullopt);
    EXPECT_EQ(root, Node::ROOT_NODE);
    EXPECT_EQ(root->nodeKind, NodeKind::ROOT);
    EXPECT_EQ(root->timeZone, TimeZone::MORNING);
    EXPECT_TRUE(root->children.empty());  // parentless nodes are not listed under it
}

TEST_F(StageTreeParseTest, EnumerationNamesInAnyLetterCase) {
    struct Case {
        const char* member;
        const char* value;
        std::string error;  // "" when it reads
    };
    // Errors quote the name in upper case, whatever was given. "root" is refused although
    // NodeKind::ROOT exists, so an asset cannot declare a root node of its own.
    const Case cases[] = {
        {"node_kind", "game", ""},       {"node_kind", "Game", ""},        {"node_kind", "GAME", ""},
        {"node_kind", "gamex", "Unexpected value : GAMEX"},                {"node_kind", "root", "Unexpected value : ROOT"},
        {"time_zone", "nIgHt", ""},      {"time_zone", "dusk", "Unexpected value : DUSK"},
        {"game_kind", "ex", ""},         {"game_kind", "Normal", ""},      {"game_kind", "extra", "Unexpected value : EXTRA"},
    };
    for (const auto& c : cases) {
        // Built afresh for every case, so that a bad value from one case cannot cause the error of
        // the next.
        Json json = StageTreeGenerator::build("AREA1: s1 > s2");
        json["tree"]["s2"][c.member] = c.value;
        EXPECT_EQ(initError(json), c.error) << c.member << " = " << c.value;
    }
    Json json = StageTreeGenerator::build("AREA1: s1:gift(ruby*2)");
    EXPECT_EQ(std::dynamic_pointer_cast<const GiftNode>(initTree(json)->getNodeById("s1"))->itemKind, GoodsKind::RUBY);
    // Item kinds inside a gift follow the same rule as the enumerations above, including the
    // upper-case name in the message.
    json["tree"]["s1"]["contents"][0]["item_kind"] = "carrot";
    EXPECT_EQ(initError(json), "Unexpected value : CARROT");
}

// Text is read up to the first character that does not fit a whole number, after leading spaces:
// "45s" gives 45 and "  -7 rubies" gives -7. Text without a leading number gives 0, as do null and
// an absent member, so none of these makes init fail.
TEST_F(StageTreeParseTest, NumbersGivenAsTextOrFractions) {
    Json json = StageTreeGenerator::build("AREA1: s1 > l1:lock > g1:gift(ITEM_ICE*1) > s2");
    Json& t = json["tree"];
    t["s1"]["x"] = "12.9";
    t["s1"]["y"] = -3.7;
    t["s1"]["target_time"] = "45s";
    t["s1"]["retry_vmoney"] = "  -7 rubies";
    t["l1"]["threshold"] = "";
    t["l1"]["x"] = "east";
    t["l1"]["y"] = Json();
    t["g1"]["contents"][0]["num_items"] = "4";
    t["s2"]["target_time"] = 30.8;
    t["s2"]["retry_vmoney"] = "none";
    t["s2"].erase("x");
    auto tree = initTree(json);

    auto s1 = std::dynamic_pointer_cast<const GameNode>(tree->getNodeById("s1"));
    EXPECT_EQ(s1->x, 12);
    // Fractions are cut toward zero: -3.7 becomes -3, where rounding down would give -4.
    EXPECT_EQ(s1->y, -3);
    EXPECT_EQ(s1->targetTime, 45);
    EXPECT_EQ(s1->retryVMoney, -7);
    auto l1 = std::dynamic_pointer_cast<const LockNode>(tree->getNodeById("l1"));
    EXPECT_EQ(l1->threshold, 0);
    EXPECT_EQ(l1->x, 0);
    EXPECT_EQ(l1->y, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<const GiftNode>(tree->getNodeById("g1"))->numItems, 4);
    auto s2 = std::dynamic_pointer_cast<const GameNode>(tree->getNodeById("s2"));
    EXPECT_EQ(s2->targetTime, 30);
    EXPECT_EQ(s2->retryVMoney, 0);
    EXPECT_EQ(s2->x, 0);

    // A gift count that is missing or not numeric reads as 0.
    json["tree"]["g1"]["contents"][0].erase("num_items");
    // The edit changes only the JSON, so the tree has to be read again; the one parsed earlier
    // still holds 4.
    EXPECT_EQ(std::dynamic_pointer_cast<const GiftNode>(initTree(json)->getNodeById("g1"))->numItems, 0);
}

// A null parent and an absent one mean the same and both leave parentNodeId without a value. A
// missing "area_id" is accepted too, whereas one that is not text is an error.
TEST_F(StageTreeParseTest, ParentNullOrAbsentHangsUnderTheRoot) {
    Json json = StageTreeGenerator::build("AREA1: s1 > s2\nAREA2: t1");
    json["tree"]["t1"].erase("parent");
    json["tree"]["s2"].erase("area_id");
    auto tree = initTree(json);
    EXPECT_FALSE(tree->getNodeById("t1")->parentNodeId.has_value());
    EXPECT_EQ(tree->getNodeById("s2")->areaId, "");  // a node without an area belongs to none
    EXPECT_FALSE(tree->getNodeById("s1")->parentNodeId.has_value());
}

TEST_F(StageTreeParseTest, BrokenTreesFailWithAClearError) {
    struct Case {
        const char* name;
        // Damages the freshly built JSON in place, so each case has exactly one fault.
        std::function<void(Json&)> breakIt;
        const char* expected;  // part of the message
    };
    // All cases start from the trunk s1 > s2 > g1 > s3 with the branch s2 > b1 > b2. Making s2 the
    // parent of s1 closes the loop s1, s2, s1; the b1 and b2 loop lies off the trunk and must be
    // found as well. An area's begin has to be its end node or an ancestor of it: with begin s3
    // and end s1, going up from s1 never meets s3, and b1 is not on the way up from the end
    // either.
    const std::vector<Case> cases = {
        {"unknown parent", [](Json& j) { j["tree"]["s3"]["parent"] = "ghost"; }, "\"ghost\", which is no node"},
        {"self parent", [](Json& j) { j["tree"]["s1"]["parent"] = "s1"; }, "loop"},
        {"two-node loop", [](Json& j) { j["tree"]["s1"]["parent"] = "s2"; }, "loop"},
        {"loop off the trunk", [](Json& j) {
             j["tree"]["b1"]["parent"] = "b2";
         }, "loop"},
        {"begin below end", [](Json& j) { j["area"]["AREA1"]["begin"] = "s3"; j["area"]["AREA1"]["end"] = "s1"; },
         "is neither its end node"},
        {"begin on a branch", [](Json& j) { j["area"]["AREA1"]["begin"] = "b1"; }, "is neither its end node"},
        {"begin names nothing", [](Json& j) { j["area"]["AREA1"]["begin"] = "ghost"; }, "which is no node"},
        {"end names nothing", [](Json& j) { j["area"]["AREA1"]["end"] = "ghost"; }, "which is no node"},
        {"gift without contents", [](Json& j) { j["tree"]["g1"].erase("contents"); }, "non-empty \"contents\""},
        {"gift with empty contents", [](Json& j) { j["tree"]["g1"]["contents"] = Json::array(); }, "non-empty"},
        {"gift contents not an array", [](Json& j) { j["tree"]["g1"]["contents"] = "ITEM_ICE"; }, "non-empty"},
        {"missing node_kind", [](Json& j) { j["tree"]["s2"].erase("node_kind"); }, "no \"node_kind\""},
        {"missing time_zone", [](Json& j) { j["tree"]["s2"].erase("time_zone"); }, "no \"time_zone\""},
        {"node_kind not text", [](Json& j) { j["tree"]["s2"]["node_kind"] = 3; }, "\"node_kind\" must be text"},
        {"area_id not text", [](Json& j) { j["tree"]["s2"]["area_id"] = 1; }, "\"area_id\" must be text"},
        {"node not an object", [](Json& j) { j["tree"]["s2"] = 5; }, "is not an object"},
        {"area not an object", [](Json& j) { j["area"]["AREA1"] = Json::array(); }, "is not an object"},
        {"no tree member", [](Json& j) { j.erase("tree"); }, "has no \"tree\""},
        {"no area member", [](Json& j) { j.erase("area"); }, "has no \"area\""},
        {"tree not an object", [](Json& j) { j["tree"] = Json::array(); }, "\"tree\" must be an object"},
    };
    for (const auto& c : cases) {
        Json json = StageTreeGenerator::build("AREA1: s1 > s2 > g1:gift > s3\nAREA1: s2 > b1 > b2");
        c.breakIt(json);
        // Looking for part of the message leaves its wording free. If init succeeds, the empty
        // message does not contain the expected text, so a tree accepted by mistake fails the case
        // too.
        EXPECT_NE(initError(json).find(c.expected), std::string::npos) << c.name << ": " << initError(json);
    }
}

TEST_F(StageTreeParseTest, FailedInitKeepsThePreviousTree) {
    auto first = initTree(StageTreeGenerator::build("AREA1: s1 > s2"));
    Json broken = StageTreeGenerator::build("AREA1: t1 > t2");
    // t2 already hangs under t1, so this closes a loop and makes init throw.
    broken["tree"]["t1"]["parent"] = "t2";
    EXPECT_FALSE(initError(broken).empty());
    // The very same tree object must remain, so init may publish a new tree only after all its
    // checks have passed.
    EXPECT_EQ(StageTree::getStageTree(), first);
    // A good init replaces it; nodes handed out before stay usable.
    auto kept = first->getNodeById("s1");
    initTree(StageTreeGenerator::build("AREA1: t1"));
    // first still owns the old tree, so the new one cannot reuse its address and the comparison is
    // reliable.
    EXPECT_NE(StageTree::getStageTree(), first);
    // Nodes are shared pointers, so this one stays valid after its tree has been replaced.
    EXPECT_EQ(kept->nodeId, "s1");
}
