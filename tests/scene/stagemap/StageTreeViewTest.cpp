// The map view and its roads: dot counts and spacings, raised ends, the dots' pictures, the
// depth-first build of one area with friends by node, unknown kinds, lookAt's limits, the drag
// with its cancel distance, the glide and the spring back, the lock, "select" and the cached
// road layer across a rebuild.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/AssetProvider.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"
#include "scene/stagemap/GameNodeDisplay.h"
#include "scene/stagemap/NodeDisplay.h"
#include "scene/stagemap/Road.h"
#include "scene/stagemap/StageTreeView.h"
#include "stage/GameNode.h"
#include "support/stagemap/MapFixture.h"

using namespace rabbit;

namespace {

// Fixture for the map view and road tests. A test first sets up the tree and the cleared stages
// through MapFixture, then calls view(), which builds from that state. Touches go in through
// stage, update() moves the view on, and the choices made come back in selected.
class StageTreeViewTest : public ::testing::Test, public testsupport::MapFixture {
protected:
    // Call this after tree(), since it takes the current stage tree at the moment it builds. The
    // scroll range is fixed at -8100 to 0 and the area at AREA1, and the limits checked below rest
    // on those numbers. Without a nodeId the map stands at its left end.
    std::shared_ptr<StageTreeView> view(const std::optional<std::string>& nodeId = std::nullopt,
                                        const nlohmann::json& friends = nlohmann::json::array()) {
        auto v = std::make_shared<StageTreeView>(StageTree::getStageTree(), userdata, -8100, 0, "AREA1", friends, nodeId);
        stage.root->addChild(v);
        v->addEventListener(StageTreeView::SELECT, [this](platform::Event& e) {
            // The event carries a raw NodeDisplay pointer. any_cast needs exactly that type and
            // throws for another pointer type, even a derived one. The id is copied out at once,
            // so the list does not depend on the button living on.
            selected.push_back(std::any_cast<NodeDisplay*>(e.data())->node()->nodeId);
        });
        return v;
    }
    // Places the nodes of the tree: id -> (x, y).
    static std::function<void(nlohmann::json&)> at(std::map<std::string, std::pair<int, int>> places) {
        // The places are captured by value, because the returned function runs after the parameter
        // is gone.
        return [places](nlohmann::json& j) {
            for (const auto& [id, p] : places) {
                j["tree"][id]["x"] = p.first;
                j["tree"][id]["y"] = p.second;
            }
        };
    }
    // Node ids in the order they were chosen. A test that taps repeatedly has to clear the list
    // itself between cases.
    std::vector<std::string> selected;
};

TEST_F(StageTreeViewTest, RoadsGetDotsByLengthOneAtLeast) {
    struct Case {
        double length;
        int count;
        double spacing;
    };
    // The spacing is the length divided by the dot count plus two: 219 / 3 = 73, 220 / 4 = 55, 400
    // / 7, 800 / 12. Between 219 and 220 the count steps from one to two, and a road of length
    // zero still gets one dot.
    for (const Case& c : {Case{219, 1, 73}, Case{220, 2, 55}, Case{400, 5, 400.0 / 7}, Case{79, 1, 79.0 / 3},
                          Case{0, 1, 0}, Case{800, 10, 800.0 / 12}}) {
        SCOPED_TRACE(c.length);
        // Along a slant, so both coordinates count.
        const double dx = c.length * 0.6, dy = -c.length * 0.8;
        // The factors 0.6 and 0.8 form a 3-4-5 triangle, so the slanted road has exactly the
        // length of the case.
        auto dots = Road::dotPlaces({100, 500}, {100 + dx, 500 + dy});
        ASSERT_EQ(static_cast<int>(dots.size()), c.count);
        for (int k = 0; k < c.count; ++k) {
            // The first dot lies one and a half spacings from the start. The last one is as far
            // from the end, so the row is centred between the two nodes.
            const double along = (k + 1.5) * c.spacing;
            EXPECT_NEAR(dots[k].x, along * 0.6, 1e-9);
            EXPECT_NEAR(dots[k].y, -along * 0.8, 1e-9);
        }
    }
    // 219: one dot 109.5 from the start; 220: dots at 82.5 and 137.5.
    EXPECT_NEAR(Road::dotPlaces({0, 0}, {219, 0})[0].x, 109.5, 1e-9);
    // Two dots give a spacing of 220 / 4 = 55, so they fall at 1.5 * 55 and 2.5 * 55.
    auto two = Road::dotPlaces({0, 0}, {220, 0});
    EXPECT_NEAR(two[0].x, 82.5, 1e-9);
    EXPECT_NEAR(two[1].x, 137.5, 1e-9);
}

// Smaller y is higher on the screen. The higher end goes up by 20, here from 400 to 380, unless a
// selectable stage stands there. The lower end keeps its y, and so do both ends at equal height.
TEST_F(StageTreeViewTest, OnlyTheUpperEndIsRaisedAndOnlyWhereNoOpenStageStands) {
    GameNode stageHigh("a", "AREA1", std::nullopt, TimeZone::NOON, 300, 400, "1", GameKind::NORMAL, 60, 5);
    GameNode stageLow("b", "AREA1", std::nullopt, TimeZone::NOON, 100, 800, "2", GameKind::NORMAL, 60, 5);
    GameNode stageLevel("c", "AREA1", std::nullopt, TimeZone::NOON, 600, 800, "3", GameKind::NORMAL, 60, 5);
    Node giftLow("g", "AREA1", NodeKind::GIFT, std::nullopt, TimeZone::NOON, 100, 800);
    Node giftHigh("h", "AREA1", NodeKind::GIFT, std::nullopt, TimeZone::NOON, 300, 400);
    struct Case {
        const char* what;
        // The cases hold references, so the nodes above have to outlive the table.
        const Node& from;
        bool fromSelectable;
        const Node& to;
        bool toSelectable;
        double py, qy;
    };
    for (const Case& c : {
             Case{"gift up to a closed stage: the stage end rises", giftLow, true, stageHigh, false, 800, 380},
             Case{"gift up to an open stage", giftLow, true, stageHigh, true, 800, 400},
             Case{"open stage up to open stage", stageLow, true, stageHigh, true, 800, 400},
             Case{"open stage down to a gift: nothing rises", stageHigh, true, giftLow, true, 400, 800},
             Case{"closed stage down to a stage: the start rises", stageHigh, false, stageLow, true, 380, 800},
             Case{"stage up to a gift", stageLow, true, giftHigh, true, 800, 380},
             Case{"equal heights never rise", giftLow, true, stageLevel, false, 800, 800},
         }) {
        SCOPED_TRACE(c.what);
        // The x of both ends stays that of the nodes; raising touches y alone.
        auto [p, q] = Road::ends(c.from, c.fromSelectable, c.to, c.toSelectable);
        EXPECT_EQ(p.x, c.from.x);
        EXPECT_EQ(q.x, c.to.x);
        EXPECT_EQ(p.y, c.py);
        EXPECT_EQ(q.y, c.qy);
    }
    // The road stands at the raised start, 10 lower; the dots' picture follows the child.
    Road open(giftLow, true, stageHigh, true);
    EXPECT_EQ(open.x(), 100);
    // The lower gift at 800 is not raised, so the road stands at 800 + 10.
    EXPECT_EQ(open.y(), 810);
    EXPECT_EQ(open.dotTexture(), system.provider()->getTexture("STAGE_SELECT_ROAD0000"));
    EXPECT_EQ(open.numQuads(), static_cast<int>(open.dots().size()));
    Road closed(stageHigh, false, giftLow, false);
    // Here the start is a closed stage and the higher end: 400 - 20 + 10 = 390.
    EXPECT_EQ(closed.y(), 390);
    EXPECT_EQ(closed.dotTexture(), system.provider()->getTexture("STAGE_SELECT_ROAD_D0000"));
}

TEST_F(StageTreeViewTest, TheAreaIsBuiltDepthFirstWithItsOwnNodesAndTheLaterFriend) {
    tree("AREA1: a > b > c > d:next\nAREA1: b > e:gift > f\nAREA2 after AREA1: ^d > x:prev > y",
         at({{"a", {100, 900}}, {"b", {400, 800}}, {"c", {700, 900}}, {"d", {1000, 800}}, {"e", {500, 500}}, {"f", {800, 400}},
             {"x", {100, 900}}, {"y", {400, 800}}}));
    // Node c is named twice to show which entry wins, and y lies in the other area.
    const nlohmann::json friends = {{{"node_id", "c"}, {"name", "first"}, {"profile_image_url", "na"}},
                                    {{"node_id", "y"}, {"name", "elsewhere"}, {"profile_image_url", "na"}},
                                    {{"node_id", "c"}, {"name", "later"}, {"profile_image_url", "na"}}};
    auto v = view(std::nullopt, friends);
    std::vector<std::string> order;
    for (int i = 0; i < v->nodeContainer()->numChildren(); ++i) {
        // The cast gives null for a child that is not a node button, so the check has to come
        // before the button is used.
        auto b = std::dynamic_pointer_cast<NodeDisplay>(v->nodeContainer()->getChildAt(i));
        ASSERT_TRUE(b);
        order.push_back(b->node()->nodeId);
        EXPECT_EQ(b->x(), b->node()->x);
        EXPECT_EQ(b->y(), b->node()->y);
    }
    // b has the children c and e. The branch through c is followed to its end at d before e and f
    // are built, so the order of children in the data decides the order of the buttons on the
    // layer.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    // One road per edge inside the area (d -> x leaves it), all cached.
    EXPECT_EQ(v->edgeContainer()->numChildren(), 5 + static_cast<int>(v->roadCache().size()));
    // Three entries become two because the friends are keyed by node id and the later entry for c
    // replaces the first.
    ASSERT_EQ(v->friends().size(), 2u);
    EXPECT_EQ(v->friends().at("c")["name"], "later");
    EXPECT_EQ(v->friends().count("y"), 1u) << "kept, though shown nowhere";
    auto c = std::dynamic_pointer_cast<GameNodeDisplay>(v->buttonOf("c"));
    ASSERT_TRUE(c && c->friendPicture());
    EXPECT_FALSE(std::dynamic_pointer_cast<GameNodeDisplay>(v->buttonOf("a"))->friendPicture());
    EXPECT_FALSE(v->buttonOf("y"));
    // The view's lowest child is the transparent plane, then the moving content.
    EXPECT_EQ(v->getChildAt(1), v->container());
    // The roads are the lower child and the nodes the upper one, so the buttons are drawn over the
    // ends of the roads.
    EXPECT_EQ(v->container()->getChildAt(0), v->edgeContainer());
    EXPECT_EQ(v->container()->getChildAt(1), v->nodeContainer());
}

// Bad data stops the build with a platform::Error instead of leaving a button out. The message
// names the offending value, and the stage name appears there in upper case.
TEST_F(StageTreeViewTest, DataTheButtonsCannotShowFailsTheBuild) {
    // A stage whose name has no number.
    tree("AREA1: a > b", [](nlohmann::json& j) { j["tree"]["b"]["node_name"] = "boss"; });
    try {
        view();
        // Without this line a build that wrongly succeeds would let the test pass.
        ADD_FAILURE() << "built";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "name属性の値が不適切です : BOSS");
    }
    // A node of a kind no button stands for (only the root sentinel has one).
    auto begin = std::make_shared<Node>("a", "AREA1", NodeKind::NONE, std::nullopt, TimeZone::NOON, 0, 0);
    // This tree is put together by hand, with a ROOT node as an ordinary child inside the area, so
    // that the build walks into it.
    auto odd = std::make_shared<Node>("r", "AREA1", NodeKind::ROOT, std::string("a"), TimeZone::NOON, 100, 0);
    begin->children.push_back("r");
    auto area = std::make_shared<Area>("AREA1", std::nullopt, 1, "a", "r");
    auto strange = std::make_shared<StageTree>(std::vector<StageTree::NodePtr>{begin, odd}, std::vector<StageTree::AreaPtr>{area});
    try {
        // The view is made directly because the view() helper takes the shared tree, not this one.
        // The error comes out of the constructor itself.
        StageTreeView v(strange, userdata, -8100, 0, "AREA1", nlohmann::json::array());
        ADD_FAILURE() << "built";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Unexpected nodeKind = ROOT");
    }
}

TEST_F(StageTreeViewTest, LookAtPutsTheNodeNearTheLeftWithinTheLimits) {
    struct Case {
        int x;
        int scroll;
    };
    // The scroll is 360 - x, held between -8100 and 0. For x = 1000 that is -640. For x = 300 it
    // would be 60 and becomes 0, and for x = 9000 it would be -8640 and becomes -8100. 360 and
    // 8460 meet the limits exactly.
    for (const Case& c : {Case{300, 0}, Case{360, 0}, Case{1000, -640}, Case{8460, -8100}, Case{9000, -8100}}) {
        SCOPED_TRACE(c.x);
        tree("AREA1: a > b", at({{"a", {0, 600}}, {"b", {c.x, 600}}}));
        auto v = view("b");
        EXPECT_EQ(v->scrollX(), c.scroll);
        // Takes the view off the stage before the next case puts its own there.
        v->removeFromParent(true);
    }
    tree("AREA1: a > b", at({{"a", {0, 600}}, {"b", {1000, 600}}}));
    EXPECT_EQ(view()->scrollX(), 0) << "no node: the left end";
}

TEST_F(StageTreeViewTest, ADragMovesWithTheFingerGlidesAndSpringsBack) {
    tree("AREA1: a > b", at({{"a", {100, 600}}, {"b", {5000, 600}}}));
    auto v = view("b");
    const int start = v->scrollX();  // 360 - 5000
    ASSERT_EQ(start, -4640);
    stage.begin(400, 300);
    frames();
    v->update();
    // The first update after a touch sets the point to measure from. Later velocities are the
    // finger's movement since the previous update: 400 to 370 gives -30, then 370 to 330 gives
    // -40.
    EXPECT_EQ(v->velocity(), 0) << "the first frame of a touch";
    stage.move(370, 300);
    v->update();
    EXPECT_EQ(v->velocity(), -30);
    stage.move(330, 300);
    v->update();
    EXPECT_EQ(v->velocity(), -40);
    EXPECT_EQ(v->scrollX(), start - 70);
    stage.end(330, 300);
    // Released inside the range: a glide that loses a factor 1.1 a frame.
    double expected = start - 70, velocity = -40;
    for (int i = 0; i < 5; ++i) {
        v->update();
        // The velocity shrinks before it is added. The first glide frame moves by -40 / 1.1, about
        // -36.36, taking -4710 to about -4746.36.
        velocity /= 1.1;
        expected += velocity;
        EXPECT_NEAR(v->velocity(), velocity, 1e-9);
        // The position keeps its fraction from frame to frame, and scrollX() cuts it toward zero,
        // here to -4746. Summing whole numbers instead would drift away from the expected value.
        EXPECT_EQ(v->scrollX(), static_cast<int>(std::trunc(expected)));
    }
    v->removeFromParent(true);

    // Pulled past the left end while down: no limit; after release a tenth of the overshoot a
    // frame, never through the end.
    auto w = view("a");
    ASSERT_EQ(w->scrollX(), 0);
    stage.begin(100, 300);
    w->update();
    for (int x = 150; x <= 400; x += 50) {
        stage.move(x, 300);
        w->update();
    }
    // Six steps of 50 carry the map 300 past its left end at 0, as the limit does not hold while
    // the finger is down.
    EXPECT_EQ(w->scrollX(), 300);
    stage.end(400, 300);
    double x = 300;
    for (int i = 0; i < 60; ++i) {
        w->update();
        // From 300 the map goes to 270, then 243. The last drag step was 50 a frame, yet it adds
        // nothing here: outside the range the pull back replaces the glide.
        x += (0 - x) / 10;
        // Read from the container because scrollX() would drop the fraction.
        EXPECT_NEAR(w->container()->x(), x, 1e-9);
        EXPECT_GE(w->container()->x(), 0);
    }
    // And past the right end.
    w->container()->setX(-8400);
    // At -8400 the map is 300 beyond the limit of -8100, so one frame brings it back by 30.
    w->update();
    EXPECT_NEAR(w->container()->x(), -8400 + 30, 1e-9);
}

TEST_F(StageTreeViewTest, ADragOfMoreThanTwentyUnitsIsNeverATap) {
    tree("AREA1: a:event > b", at({{"a", {300, 600}}, {"b", {900, 600}}}));
    auto v = view();
    struct Case {
        double dx, dy;
        bool tap;
    };
    // The distance is measured in a straight line, and exactly 20 still counts as a tap: 12 and 16
    // give 20, while 16 and 13 give about 20.6 and cancel. Vertical movement counts as well, as
    // the case of -21 shows.
    for (const Case& c : {Case{0, 0, true}, Case{12, 16, true}, Case{20, 0, true}, Case{16, 13, false}, Case{0, -21, false},
                          Case{60, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        selected.clear();
        // One view serves every case, and an earlier drag may have moved the map. Putting it back
        // keeps button a under the touch at 300.
        v->container()->setX(0);
        stage.begin(300, 600);
        v->update();
        frames();
        stage.move(300 + c.dx, 600 + c.dy);
        // The view is updated while the finger is at its farthest point, before it returns to the
        // button.
        v->update();
        frames();
        // Back over the button before the release: only the distance travelled decides.
        stage.move(300, 600);
        stage.end(300, 600);
        v->update();
        frames();
        EXPECT_EQ(selected.size(), c.tap ? 1u : 0u);
        if (c.tap) {
            EXPECT_EQ(selected[0], "a");
        }
    }
}

TEST_F(StageTreeViewTest, LockScreenDisablesTheButtonsNowOnTheMap) {
    tree("AREA1: a:event > b:gift", at({{"a", {300, 600}}, {"b", {600, 600}}}));
    auto v = view();
    auto tap = [&] {
        stage.begin(300, 600);
        v->update();
        frames();
        stage.end(300, 600);
        v->update();
        frames();
    };
    // The lock works by switching off each button that exists at this moment.
    v->lockScreen(true);
    for (const char* id : {"a", "b"}) EXPECT_FALSE(v->buttonOf(id)->enabled);
    tap();
    EXPECT_TRUE(selected.empty());
    v->lockScreen(false);
    tap();
    // Exactly one entry: the tap made under the lock is dropped, not delivered once the lock is
    // lifted.
    EXPECT_EQ(selected, std::vector<std::string>{"a"});
    // A rebuild makes new buttons, enabled.
    v->lockScreen(true);
    // The lock is kept on the buttons and does not carry over to a rebuild, so a caller that
    // refreshes while locked has to lock again.
    v->refresh();
    EXPECT_TRUE(v->buttonOf("a")->enabled);
}

TEST_F(StageTreeViewTest, TheRoadLayerIsCachedAndFollowsARebuild) {
    tree("AREA1: a > b > c", at({{"a", {100, 600}}, {"b", {500, 600}}, {"c", {900, 600}}}));
    // Cleared before the view is made, because the roads take their open or closed look when they
    // are built.
    clear("a", false, false);
    auto v = view();
    // a -> b open (a is cleared), b -> c closed (b is not).
    auto countDots = [&] {
        int open = 0, closed = 0, cached = 0;
        for (int i = 0; i < v->edgeContainer()->numChildren(); ++i) {
            auto road = std::dynamic_pointer_cast<Road>(v->edgeContainer()->getChildAt(i));
            // The cached batches are children of the same layer as the roads, and the cast gives
            // null for them.
            if (!road) continue;
            // The roads stay in the layer as hidden children while the batches draw their dots. If
            // both were visible, each dot would be drawn twice.
            EXPECT_FALSE(road->visible()) << "drawn by the cache";
            (road->dotTexture() == system.provider()->getTexture(Road::STAGE_SELECT_ROAD) ? open : closed) += road->numQuads();
        }
        for (const auto& batch : v->roadCache()) {
            EXPECT_TRUE(batch->visible());
            EXPECT_EQ(batch->parent(), v->edgeContainer().get());
            cached += batch->numQuads();
        }
        return std::tuple{open, closed, cached};
    };
    auto [open, closed, cached] = countDots();
    EXPECT_EQ(open, 5);    // 400 units
    EXPECT_EQ(closed, 5);  // 400 units, to a node not yet reachable
    // The cache has to hold the dots of both roads, 5 + 5, whether open or closed.
    EXPECT_EQ(cached, 10);
    EXPECT_EQ(v->roadCache().size(), 1u) << "both dot pictures come from one sheet";
    // Two hidden roads and one batch.
    EXPECT_EQ(v->edgeContainer()->numChildren(), 3);

    // After a clear the rebuild shows the open road to c; the old cache is gone.
    auto oldCache = v->roadCache()[0];
    clear("b", false, false);
    // Clearing b changes the user data; the roads on the map follow through this call.
    v->refresh();
    auto [open2, closed2, cached2] = countDots();
    EXPECT_EQ(open2, 10);
    EXPECT_EQ(closed2, 0);
    EXPECT_EQ(cached2, 10);
    // The test still holds the old batch, so it can see that the rebuild took it out of the layer.
    EXPECT_EQ(oldCache->parent(), nullptr);
    // Still two roads and one batch, so a rebuild replaces the children and does not pile them up.
    EXPECT_EQ(v->edgeContainer()->numChildren(), 3);
}

}  // namespace
