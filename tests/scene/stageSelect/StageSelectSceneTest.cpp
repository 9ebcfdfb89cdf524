// The map scene's start rules (the first node, links back, unseen story nodes, the walk on into
// the next area) and the scenery's rate for a scroll, beyond the ends included.
#include <gtest/gtest.h>

#include "data/EventNodeRecordData.h"
#include "scene/StageSelectScene.h"
#include "support/stagemap/MapFixture.h"

using namespace rabbit;

namespace {

// Checks two static rules of the map scene without opening one. The start tests install a small
// tree from a text sketch, mark story nodes as seen where needed, and ask settleStart where the
// rabbit stands, where it walks and which movie plays first; the result depends on the tree, the
// records and the three arguments. The last test feeds scrollRate plain numbers.
class StageSelectStart : public ::testing::Test, public testsupport::MapFixture {
protected:
    using At = StageSelectScene::StartPosition;
    // Reads the tree installed at that moment, so tree() has to run before it.
    At settle(const std::string& area, std::optional<std::string> node = std::nullopt,
              std::optional<std::string> next = std::nullopt) {
        return StageSelectScene::settleStart(*StageTree::getStageTree(), userdata, area, std::move(node), std::move(next));
    }
    void seen(const std::string& id) { userdata.updateRecord(id, EventNodeRecordData(true)); }
};

TEST_F(StageSelectStart, TheMapOpensWhereTheRulesSay) {
    tree("AREA1: a > b > c > e1:event > e2:event > d > n:next\n"
         "AREA2 after AREA1: ^n > p:prev > x > y");
    struct Case {
        const char* what;
        std::string area;
        std::optional<std::string> node, next;
        At expected;
    };
    // An expected start reads: area, the node stood on, the node walked to, the story movie to
    // play.
    const std::vector<Case> cases{
        {"no node: the first one, standing", "AREA1", std::nullopt, std::nullopt, {"AREA1", "a", std::nullopt, std::nullopt}},
        {"a clear walks on", "AREA1", "a", "b", {"AREA1", "a", "b", std::nullopt}},
        {"the next node the same as the node: stands", "AREA1", "b", "b", {"AREA1", "b", "b", std::nullopt}},
        {"two unseen story nodes ahead: the later plays and the rabbit stands on it", "AREA1", "c", "e1",
         {"AREA1", "e2", "d", "e2"}},
        {"the last stage cleared: the next area's first node, walking on", "AREA1", "d", "n", {"AREA2", "p", "x", std::nullopt}},
        {"opened on a link back: walks to the node after it", "AREA2", std::nullopt, std::nullopt, {"AREA2", "p", "x", std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(settle(c.area, c.node, c.next), c.expected) << c.what;
}

TEST_F(StageSelectStart, SeenStoryNodesAndTheLastAreaStopTheWalkOnThem) {
    tree("AREA1: s > e:event > t > n:next");
    EXPECT_EQ(settle("AREA1"), (At{"AREA1", "s", std::nullopt, std::nullopt}));
    EXPECT_EQ(settle("AREA1", "s", "e"), (At{"AREA1", "e", "t", "e"})) << "unseen: its movie, standing on it";
    seen("e");
    EXPECT_EQ(settle("AREA1", "s", "e"), (At{"AREA1", "s", "e", std::nullopt})) << "seen: no movie, the rabbit walks onto it";
    EXPECT_EQ(settle("AREA1", "t", "n"), (At{"AREA1", "t", "n", std::nullopt})) << "no next area: the walk ends on the link";

    tree("AREA1: e:event > t");
    // Forgets that e was seen above; otherwise its record would still count in the new tree, where
    // the id is the same.
    forgetProgress();
    EXPECT_EQ(settle("AREA1"), (At{"AREA1", "e", "t", "e"})) << "an unseen first node plays and walks on";
}

TEST(StageSelectScrollRate, IsTheScrollsShareSlowedBeyondTheEnds) {
    // Inside the map the rate is -scroll / 8100. Past an end the excess counts for a twentieth:
    // 810 units beyond the left give -0.1 / 20 = -0.005, and 810 beyond the right give 1.005.
    const std::vector<std::pair<double, double>> cases{
        {0, 0}, {-8100, 1}, {-4050, 0.5}, {810, -0.005}, {-8910, 1.005}};
    for (const auto& [scroll, rate] : cases) EXPECT_NEAR(StageSelectScene::scrollRate(scroll), rate, 1e-9) << scroll;
}

}  // namespace
