// The stage tree's queries over the player's progress: selectability, trunk, walking, areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/EventNodeRecordData.h"
#include "data/GameNodeRecordData.h"
#include "data/GiftNodeRecordData.h"
#include "data/LockNodeRecordData.h"
#include "data/PlayerProgressData.h"
#include "platform/runtime/Error.h"
#include "stage/StageTree.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;
using testsupport::StageTreeGenerator;

namespace {

// Area 1's trunk: s1 > gift > s2 > lock > s3 > ev > s4 > next; a side branch from s2 and a
// branch into area 2 from the next node.
const char* kMap = R"(
AREA1: s1 > g1:gift > s2 > l1:lock(4) > s3 > e1:event > s4 > x1:next
AREA1: s2 > b1 > b2
AREA2 after AREA1: ^x1 > p2:prev > t1 > t2
AREA3 after AREA2: ^t2 > u1:none
AREA4: lone:soon
)";

class StageTreeQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        StageTree::init(StageTreeGenerator::build(kMap));
        tree = StageTree::getStageTree();
    }

    void clear(const std::string& id, bool noMiss = false, bool target = false) {
        progress.setRecord(id, std::make_shared<GameNodeRecordData>(true, 30, 0, noMiss, target));
    }

    std::shared_ptr<const StageTree> tree;
    PlayerProgressData progress;
};

}  // namespace

TEST_F(StageTreeQueryTest, SelectabilityFollowsEveryAncestor) {
    // A root child is selectable at once; below an uncleared stage nothing is.
    EXPECT_TRUE(tree->isSelectableNode("s1", progress));
    EXPECT_TRUE(tree->isSelectableNode("lone", progress));
    EXPECT_FALSE(tree->isSelectableNode("g1", progress));
    EXPECT_FALSE(tree->isSelectableNode("b2", progress));

    // Clearing s1 opens the gift and, through the untaken gift, s2.
    clear("s1");
    EXPECT_TRUE(tree->isSelectableNode("g1", progress));
    EXPECT_TRUE(tree->isSelectableNode("s2", progress));
    EXPECT_FALSE(tree->isSelectableNode("l1", progress));

    clear("s2");
    EXPECT_TRUE(tree->isSelectableNode("l1", progress));
    EXPECT_TRUE(tree->isSelectableNode("b1", progress));
    // An unopened gate stops everything below it, however far down.
    EXPECT_FALSE(tree->isSelectableNode("s3", progress));
    EXPECT_FALSE(tree->isSelectableNode("t2", progress));
    progress.setRecord("l1", std::make_shared<LockNodeRecordData>(true));
    EXPECT_TRUE(tree->isSelectableNode("s3", progress));

    // An unseen movie lets the player through; a stage's own record does not count.
    clear("s3");
    EXPECT_TRUE(tree->isSelectableNode("s4", progress));
    EXPECT_FALSE(tree->isSelectableNode("x1", progress));
    clear("s4");
    EXPECT_TRUE(tree->isSelectableNode("t1", progress));
    EXPECT_FALSE(tree->isSelectableNode("t2", progress));

    // A cleared stage further down does not open what an uncleared one above it closes.
    PlayerProgressData other;
    other.setRecord("s3", std::make_shared<GameNodeRecordData>(true));
    other.setRecord("l1", std::make_shared<LockNodeRecordData>(true));
    EXPECT_FALSE(tree->isSelectableNode("e1", other));

    EXPECT_THROW(tree->isSelectableNode("ghost", progress), platform::Error);
}

TEST_F(StageTreeQueryTest, ARecordOfTheWrongTypeDoesNotOpenAStage) {
    progress.setRecord("s1", std::make_shared<GiftNodeRecordData>(true));
    EXPECT_FALSE(tree->isSelectableNode("g1", progress));
}

TEST_F(StageTreeQueryTest, AreasTrunkAndWalking) {
    EXPECT_EQ(tree->getBeginNode("AREA1")->nodeId, "s1");
    EXPECT_EQ(tree->getEndNode("AREA1")->nodeId, "x1");
    EXPECT_EQ(tree->getTrunk("AREA1"),
              (std::vector<std::string>{"x1", "s4", "e1", "s3", "l1", "s2", "g1", "s1"}));
    EXPECT_EQ(tree->getTrunk("AREA4"), (std::vector<std::string>{"lone"}));

    // s2 has a child on the trunk (l1) and one off it (b1): the trunk wins.
    EXPECT_EQ(tree->getNextNode("s2", "AREA1")->nodeId, "l1");
    EXPECT_EQ(tree->getNextNode("b1", "AREA1")->nodeId, "b2");
    EXPECT_EQ(tree->getNextNode("b2", "AREA1"), nullptr);
    // The only child lies in another area.
    EXPECT_EQ(tree->getNextNode("x1", "AREA1")->nodeId, "p2");

    EXPECT_EQ(tree->getNextArea("AREA1")->areaId, "AREA2");
    EXPECT_EQ(tree->getNextArea("AREA3"), nullptr);
    EXPECT_EQ(tree->getPrevArea("AREA2")->areaId, "AREA1");
    EXPECT_EQ(tree->getPrevArea("AREA1"), nullptr);

    EXPECT_THROW(tree->getTrunk("AREA9"), platform::Error);
    EXPECT_THROW(tree->getNextNode("ghost", "AREA1"), platform::Error);
    EXPECT_THROW(tree->getNextNode("s1", "AREA9"), platform::Error);
}

TEST_F(StageTreeQueryTest, PrevAreaNamingNoAreaIsNull) {
    auto json = StageTreeGenerator::build("AREA1 after AREA0: s1");
    StageTree::init(json);
    EXPECT_EQ(StageTree::getStageTree()->getPrevArea("AREA1"), nullptr);
}

TEST_F(StageTreeQueryTest, SelectableAreas) {
    auto ids = [&] {
        std::set<std::string> out;
        for (const auto& a : tree->getSelectableAreas(progress)) out.insert(a->areaId);
        return out;
    };
    EXPECT_EQ(ids(), (std::set<std::string>{"AREA1", "AREA4"}));
    EXPECT_TRUE(tree->isSelectableArea("AREA1", progress));
    EXPECT_FALSE(tree->isSelectableArea("AREA2", progress));
    for (const char* s : {"s1", "s2", "s3", "s4"}) clear(s);
    progress.setRecord("l1", std::make_shared<LockNodeRecordData>(true));
    EXPECT_EQ(ids(), (std::set<std::string>{"AREA1", "AREA2", "AREA4"}));
}

TEST_F(StageTreeQueryTest, AreaProgressAndStageCounts) {
    EXPECT_EQ(tree->getAreaProgress("AREA3", progress), 0.0);  // no stage at all
    StageTree::init(StageTreeGenerator::build("AREA1: a > b > c:gift\nAREA2: z"));
    tree = StageTree::getStageTree();
    EXPECT_EQ(tree->getAreaProgress("AREA1", progress), 0.0);
    clear("a", true, true);
    clear("b");
    EXPECT_DOUBLE_EQ(tree->getAreaProgress("AREA1", progress), 4.0 / 6.0);
    EXPECT_EQ(tree->getNumClearedStages(progress), 2);
    EXPECT_EQ(tree->getNumPerfectClearedStages(progress), 1);
    clear("z", true, false);
    EXPECT_EQ(tree->getNumClearedStages(progress), 3);
    EXPECT_EQ(tree->getNumPerfectClearedStages(progress), 1);
}

// On generated maps of every shape: the trunk is a parent chain from end to begin, and
// walking with getNextNode from the begin node follows it to the end node.
TEST(StageTreeRandomMaps, WalkingFromBeginFollowsTheTrunk) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        std::string description = StageTreeGenerator::randomDescription(seed, 1 + int(seed % 5), 2 + int(seed % 9));
        StageTree::init(StageTreeGenerator::build(description));
        auto tree = StageTree::getStageTree();
        for (const auto& area : tree->areas()) {
            auto trunk = tree->getTrunk(area->areaId);
            ASSERT_EQ(trunk.front(), area->end) << description;
            ASSERT_EQ(trunk.back(), area->begin) << description;
            for (std::size_t i = 0; i + 1 < trunk.size(); ++i)
                ASSERT_EQ(tree->getNodeById(trunk[i])->parentNodeId, std::optional<std::string>(trunk[i + 1]));
            std::string at = area->begin;
            for (std::size_t step = trunk.size() - 1; step > 0; --step) {
                auto next = tree->getNextNode(at, area->areaId);
                ASSERT_TRUE(next) << description;
                ASSERT_EQ(next->nodeId, trunk[step - 1]) << description;
                at = next->nodeId;
            }
        }
        // Every child lists back to its parent, and every node is reachable from the root.
        for (const auto& n : tree->nodes())
            for (const auto& c : n->children) ASSERT_EQ(tree->getNodeById(c)->parentNodeId, n->nodeId);
    }
}
