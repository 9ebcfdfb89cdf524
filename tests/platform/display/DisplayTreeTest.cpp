// The display tree without a GPU: structure, transforms, hit tests, events, disposal, sorting.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "platform/display/Button.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"

using namespace platform;

namespace {

using TD = RuntimeEvents::TouchData;
using TP = RuntimeEvents::TouchPhase;

// Compares both coordinates to within 1e-9, since rotations go through sine and cosine and rarely
// give exact results. The label tells which of several checks in a test failed.
void expectNear(const Point& p, double x, double y, const char* what = "") {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

TEST(DisplayObject, TransformsCombinePivotScaleRotationAndSkewAsDocumented) {
    auto parent = std::make_shared<Sprite>();
    // A child point has the pivot subtracted, is scaled and turned, and then gets the child's
    // position added; the parent does the same after it. So (11, 0) becomes (1, 0), turns to (0,
    // 1), moves to (5, 6), doubles to (10, 12) and ends at (110, 62).
    parent->setPosition(100, 50);
    parent->setScale(2);
    auto child = parent->addChild(std::make_shared<Quad>(10, 20));
    child->setPosition(5, 5);
    child->setPivot(10, 0);
    child->setRotation(M_PI / 2);
    // Local (10, 0) is the pivot: it sits at the child's position.
    expectNear(child->localToGlobal({10, 0}), 100 + 2 * 5, 50 + 2 * 5, "pivot");
    // A quarter turn maps local +x onto parent +y.
    expectNear(child->localToGlobal({11, 0}), 110, 62, "turned x axis");
    expectNear(child->globalToLocal({110, 62}), 11, 0, "inverse");
    // Bounds in the parent: the 10 × 20 quad turned by 90° about (10, 0).
    Rectangle b = child->getBounds(parent.get());
    // Relative to the pivot the corners span x from -10 to 0 and y from 0 to 20. The quarter turn
    // maps (x, y) to (-y, x), giving x from -20 to 0 and y from -10 to 0, and the position adds 5
    // to both.
    EXPECT_NEAR(b.x, -15, 1e-9);
    EXPECT_NEAR(b.y, -5, 1e-9);
    EXPECT_NEAR(b.width, 20, 1e-9);
    EXPECT_NEAR(b.height, 10, 1e-9);

    // Negative scale mirrors; skewX tilts the y axis, skewY the x axis.
    auto q = std::make_shared<Quad>(1, 1);
    q->setScaleX(-3);
    expectNear(q->transformationMatrix().transformPoint(1, 0), -3, 0, "mirror");
    q->setScaleX(1);
    // Skewing turns the axis without stretching it: (0, 1) goes to (-sin, cos), still of length 1,
    // where a plain shear would make it longer.
    q->setSkewX(M_PI / 4);
    Point p = q->transformationMatrix().transformPoint(0, 1);
    EXPECT_NEAR(p.x, -std::sin(M_PI / 4), 1e-9);
    EXPECT_NEAR(p.y, std::cos(M_PI / 4), 1e-9);
    q->setSkewX(0);
    q->setSkewY(M_PI / 4);
    p = q->transformationMatrix().transformPoint(1, 0);
    EXPECT_NEAR(p.x, std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(p.y, std::sin(M_PI / 4), 1e-9);
    // Rotation stays within [-π, π].
    q->setRotation(3 * M_PI);
    // 3π is the same angle as π and as -π. Rounding can decide which end it lands on, so the
    // absolute value is compared.
    EXPECT_NEAR(std::fabs(q->rotation()), M_PI, 1e-9);
    // Objects of different trees cannot be related.
    auto stranger = std::make_shared<Sprite>();
    // The stranger shares no ancestor with child, so there is no path along which to combine
    // matrices, and the call throws.
    EXPECT_THROW(child->getTransformationMatrix(stranger.get()), Error);
}

TEST(DisplayObject, AMatrixDecomposesIntoPropertiesThatRebuildIt) {
    for (auto [sx, sy, rot, kx, ky] : {std::tuple{2.0, 3.0, 0.7, 0.0, 0.0}, std::tuple{-1.5, 2.0, -2.5, 0.0, 0.0},
                                       std::tuple{1.0, 1.0, 0.0, 0.3, -0.2}}) {
        // Gives a its matrix by way of the properties; b then gets only that matrix and has to
        // work out properties of its own.
        Quad a(1, 1);
        a.setPosition(5, -7);
        a.setScale(sx, sy);
        a.setRotation(rot);
        a.setSkewX(kx);
        a.setSkewY(ky);
        Quad b(1, 1);
        b.setTransformationMatrix(a.transformationMatrix());
        const Matrix &ma = a.transformationMatrix(), &mb = b.transformationMatrix();
        // Points are compared instead of properties because several sets of properties give the
        // same matrix: scale (-1.5, 2) equals scale (1.5, -2) with a further half turn. Three
        // points that are not on one line already fix such a matrix; the fourth is an extra check.
        for (auto [u, v] : {std::pair{0.0, 0.0}, std::pair{1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{3.0, -2.0}}) {
            Point pa = ma.transformPoint(u, v), pb = mb.transformPoint(u, v);
            EXPECT_NEAR(pa.x, pb.x, 1e-9);
            EXPECT_NEAR(pa.y, pb.y, 1e-9);
        }
    }
}

TEST(DisplayObject, WidthAndHeightScaleTheObject) {
    auto q = std::make_shared<Quad>(10, 4);
    q->setWidth(25);
    EXPECT_DOUBLE_EQ(q->scaleX(), 2.5);
    EXPECT_DOUBLE_EQ(q->width(), 25);
    // With a scale of 0 the present height is 0 too, so the new scale cannot be found from the
    // ratio of the heights. Setting 8 still has to give 8 / 4 = 2 from the unscaled height.
    q->setScaleY(0);
    q->setHeight(8);
    EXPECT_DOUBLE_EQ(q->scaleY(), 2);
    // The pivot goes to the centre in the object's own units: half of 10 and 4, not half of the
    // scaled 25 and 8.
    q->alignPivot();
    EXPECT_DOUBLE_EQ(q->pivotX(), 5);
    EXPECT_DOUBLE_EQ(q->pivotY(), 2);
}

// A stage with one layer holding two overlapping quads. Members are built in the order declared,
// so front is added after back and lies on top of it. The stage has to come first because the
// others are added to it, or to its child, as they are built.
struct HitFixture : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(200, 200);
    std::shared_ptr<Sprite> layer = stage->addChild(std::make_shared<Sprite>());
    std::shared_ptr<Quad> back = layer->addChild(std::make_shared<Quad>(100, 100));
    std::shared_ptr<Quad> front = layer->addChild(std::make_shared<Quad>(50, 50));
    // Returns a plain pointer for comparison; the fixture's shared pointers keep the objects
    // alive.
    DisplayObject* at(double x, double y) { return stage->hitTest({x, y}); }
};

TEST_F(HitFixture, TopmostTouchableVisibleObjectIsHit) {
    EXPECT_EQ(at(10, 10), front.get());
    EXPECT_EQ(at(70, 70), back.get());
    EXPECT_EQ(at(150, 150), stage.get()) << "nothing else: the stage";
    EXPECT_EQ(at(250, 10), nullptr) << "outside the stage";
    // An untouchable or invisible object is passed over and does not block, so the touch falls
    // through to the quad behind it.
    front->setTouchable(false);
    EXPECT_EQ(at(10, 10), back.get());
    front->setTouchable(true);
    front->setVisible(false);
    EXPECT_EQ(at(10, 10), back.get());
    front->setVisible(true);
    layer->setTouchable(false);
    EXPECT_EQ(at(10, 10), stage.get()) << "an untouchable parent hides its children";
    layer->setTouchable(true);
    // The quads still decide whether something is hit, but the layer is reported in their place.
    layer->setTouchGroup(true);
    EXPECT_EQ(at(10, 10), layer.get()) << "a touch group takes its children's touches";
    // Shape tests ignore the touch flags.
    front->setTouchable(false);
    EXPECT_EQ(front->hitTest({1, 1}, false), front.get());
}

TEST_F(HitFixture, MasksAndClipRectanglesLimitTouches) {
    auto mask = std::make_shared<Quad>(20, 20);
    mask->setPosition(30, 30);  // in the front quad's coordinates
    front->setMask(mask);
    EXPECT_EQ(at(35, 35), front.get());
    EXPECT_EQ(at(10, 10), back.get()) << "outside the mask, the front quad is not there";
    // Inverting swaps the two results: the square from 30 to 50 becomes a hole, and the rest of
    // the front quad can be touched again.
    front->setMaskInverted(true);
    EXPECT_EQ(at(10, 10), front.get());
    EXPECT_EQ(at(35, 35), back.get());
    front->setMask(nullptr);

    // The clip applies to everything inside the layer. (40, 40) lies on both quads, yet neither is
    // hit and the stage is left.
    layer->setClipRect(Rectangle(0, 0, 20, 20));
    EXPECT_EQ(at(10, 10), front.get());
    EXPECT_EQ(at(40, 40), stage.get()) << "clipped away";
    // The bounds are cut as well: the children cover 100 by 100, but only the clipped 20 by 20 is
    // reported.
    Rectangle b = layer->getBounds(stage.get());
    EXPECT_EQ(b, Rectangle(0, 0, 20, 20));
}

TEST(DisplayObject, ShapedQuadsHitOnlyInsideTheirCorners) {
    auto wedge = std::make_shared<Quad>(10, 10);
    // Corners 0 and 2 are put on the same point, which makes the quad a triangle with its tip at
    // (0, 0) that opens to the right, reaching from -x/2 to x/2 at each x. (8, 0) is inside. At x
    // = 2 it only reaches 1 up and down, so (2, 4) misses, though it is within the bounding
    // rectangle.
    wedge->setVertexPosition(0, 0, 0);
    wedge->setVertexPosition(1, 10, -5);
    wedge->setVertexPosition(2, 0, 0);
    wedge->setVertexPosition(3, 10, 5);
    EXPECT_EQ(wedge->hitTest({8, 0}), wedge.get());
    EXPECT_EQ(wedge->hitTest({2, 4}), nullptr);
    Rectangle b = wedge->getBounds(wedge.get());
    EXPECT_EQ(b, Rectangle(0, -5, 10, 10));
}

TEST(DisplayObjectContainer, ChildOrderAndTreeNoticesFollowTheOperations) {
    auto stage = std::make_shared<Stage>(10, 10);
    auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>();
    auto inner = std::make_shared<Quad>(1, 1);
    // Done before the listeners are attached, so no "inner:added" turns up in the log.
    a->addChild(inner);
    std::vector<std::string> log;
    for (auto [o, n] : {std::pair<DisplayObject*, std::string>{a.get(), "a"}, {inner.get(), "inner"}}) {
        // Copied because a C++17 lambda cannot capture a structured binding.
        auto name = n;
        for (auto type : {DisplayEvents::ADDED, DisplayEvents::REMOVED, DisplayEvents::ADDED_TO_STAGE,
                          DisplayEvents::REMOVED_FROM_STAGE})
            o->addEventListener(type, [&log, name](Event& e) {
                // Logs a notice only at the object it was sent to. Without the test, one that
                // bubbles from inner would be logged a second time under a.
                if (e.currentTarget() == e.target()) log.push_back(name + ":" + e.type());
            });
    }
    stage->addChild(b);
    stage->addChild(a);
    // The object's own "added" comes first; the stage notice then goes to the parent before its
    // child.
    EXPECT_EQ(log, (std::vector<std::string>{"a:added", "a:addedToStage", "inner:addedToStage"}));
    log.clear();
    b->addChild(a);  // moves: removed from the stage's list, then added under b, still on stage
    EXPECT_EQ(log, (std::vector<std::string>{"a:removed", "a:removedFromStage", "inner:removedFromStage", "a:added",
                                             "a:addedToStage", "inner:addedToStage"}));
    EXPECT_EQ(a->parent(), b.get());
    // Only b is left directly on the stage, as adding a elsewhere took it out of the stage's list.
    EXPECT_EQ(stage->numChildren(), 1);

    auto c = std::make_shared<Quad>(1, 1), d = std::make_shared<Quad>(1, 1);
    // The list in b goes from [a] to [c, a] to [c, d, a]. Moving a to 0 gives [a, c, d], so index
    // -1, which counts from the end, is d. The swap then gives [d, c, a].
    b->addChildAt(c, 0);
    b->addChildAt(d, 1);
    EXPECT_EQ(b->getChildIndex(c.get()), 0);
    EXPECT_EQ(b->getChildIndex(d.get()), 1);
    EXPECT_EQ(b->getChildIndex(a.get()), 2);
    b->setChildIndex(a.get(), 0);
    EXPECT_EQ(b->getChildAt(0), a);
    EXPECT_EQ(b->getChildAt(-1), d);
    b->swapChildren(a.get(), d.get());
    EXPECT_EQ(b->getChildAt(0), d);
    d->setName("dee");
    EXPECT_EQ(b->getChildByName("dee"), d);
    EXPECT_THROW(b->addChildAt(c, 7), Error);
    // b is the parent of a, so allowing this would close a loop that walks up or down the tree
    // could never leave.
    EXPECT_THROW(a->addChild(b), Error) << "an ancestor cannot become a child";
    EXPECT_TRUE(stage->contains(inner.get()));
    EXPECT_EQ(inner->stage(), stage.get());
    log.clear();
    // Removing a takes its whole branch off the stage: inner is still a child of a but gets its
    // own notice and has no stage any more.
    b->removeChild(a.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a:removed", "a:removedFromStage", "inner:removedFromStage"}));
    EXPECT_EQ(inner->stage(), nullptr);
    // Removing something that is not a child returns null and does not throw.
    EXPECT_EQ(b->removeChild(a.get()), nullptr) << "not a child any more";
}

TEST(DisplayObjectContainer, DisposeFreesChildrenNobodyElseHolds) {
    auto root = std::make_shared<Sprite>();
    // Weak pointers watch the objects without keeping them alive, so expired() tells whether the
    // tree let go of them.
    std::weak_ptr<DisplayObject> leaf, branch;
    auto kept = std::make_shared<Quad>(1, 1);
    int heard = 0;
    {
        // These local handles end with the block. After it the tree is the only owner of s and q,
        // while kept also has an owner outside.
        auto s = std::make_shared<Sprite>();
        auto q = std::make_shared<Quad>(1, 1);
        q->addEventListener("ping", [&](Event&) { ++heard; });
        s->addChild(q);
        s->addChild(kept);
        root->addChild(s);
        leaf = q;
        branch = s;
    }
    // Disposal goes down through the branch: s and its children are released as well as the root's
    // own list.
    root->dispose();
    EXPECT_TRUE(root->isDisposed());
    EXPECT_EQ(root->numChildren(), 0);
    EXPECT_TRUE(leaf.expired()) << "a disposed child nobody holds is freed";
    EXPECT_TRUE(branch.expired());
    EXPECT_TRUE(kept->isDisposed()) << "a child held elsewhere is disposed but stays valid";
    EXPECT_EQ(kept->parent(), nullptr);
    root->dispose();  // twice is harmless

    // removeFromParent(true) disposes; listeners are gone with it.
    auto p = std::make_shared<Sprite>();
    auto q = p->addChild(std::make_shared<Quad>(1, 1));
    q->addEventListener("ping", [&](Event&) { ++heard; });
    // The test still holds q, so the object stays valid for the dispatch below even after it is
    // disposed.
    q->removeFromParent(true);
    q->dispatchEventWith("ping");
    // The only "ping" is sent after disposal, so any count here means that a listener survived.
    EXPECT_EQ(heard, 0);
}

TEST(DisplayObjectContainer, SortChildrenIsStableAndSurvivesAnyComparator) {
    auto c = std::make_shared<Sprite>();
    std::vector<DisplayObject*> original;
    for (int i = 0; i < 200; ++i) {
        auto q = c->addChild(std::make_shared<Quad>(1, 1));
        // 200 children share seven values, about 28 to each, so most comparisons between
        // neighbours after sorting are ties.
        q->setY(i % 7);  // many equal keys
        q->setName(std::to_string(i));
        original.push_back(q.get());
    }
    // The comparator gives a sign: negative puts a first, positive puts b first, and 0 keeps the
    // order they had.
    c->sortChildren([](DisplayObject& a, DisplayObject& b) { return a.y() < b.y() ? -1 : (a.y() > b.y() ? 1 : 0); });
    for (int i = 1; i < c->numChildren(); ++i) {
        auto a = c->getChildAt(i - 1), b = c->getChildAt(i);
        ASSERT_LE(a->y(), b->y());
        // Names hold the order of insertion, so within one y they have to go on rising.
        if (a->y() == b->y()) {
            ASSERT_LT(std::stoi(a->name()), std::stoi(b->name())) << "stable";
        }
    }
    // Answers that are not transitive (rock-paper-scissors) or plain random: no crash, and
    // every child is still there exactly once.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        c->sortChildren([&](DisplayObject& a, DisplayObject& b) {
            // Odd rounds answer -1, 0 or 1 at random. Even rounds go in a circle: 0 comes before
            // 1, 1 before 2, and 2 before 0. std::sort has undefined behaviour with such answers,
            // so the sort has to hold up without trusting them. The random generator has a fixed
            // seed, which makes a failure repeatable.
            if (round % 2) return int(rng() % 3) - 1;
            int x = int(a.y()) % 3, y = int(b.y()) % 3;
            return x == y ? 0 : ((x + 1) % 3 == y ? -1 : 1);
        });
        std::set<DisplayObject*> seen;
        for (auto& ch : c->children()) seen.insert(ch.get());
        // The set drops duplicates, so a child overwritten by a copy of another would show as a
        // count below 200.
        ASSERT_EQ(seen.size(), original.size());
        ASSERT_EQ(seen, std::set<DisplayObject*>(original.begin(), original.end()));
        for (auto& ch : c->children()) ASSERT_EQ(ch->parent(), c.get());
    }
    // A comparator that throws leaves the order as it was.
    std::vector<DisplayObject*> before;
    for (auto& ch : c->children()) before.push_back(ch.get());
    int calls = 0;
    EXPECT_ANY_THROW(c->sortChildren([&](DisplayObject&, DisplayObject&) -> int {
        // Fails at the 51st comparison. Ordering 200 children takes at least 199, so the exception
        // arrives with the sort still under way.
        if (++calls > 50) throw std::runtime_error("comparator failed");
        return 1;
    }));
    std::vector<DisplayObject*> after;
    for (auto& ch : c->children()) after.push_back(ch.get());
    // The order to keep is the one left by the last round above, not the order of insertion.
    EXPECT_EQ(before, after);
}

// A started tree on a clock that moves only when the test moves it. The loop is declared before
// the tree, so it exists when the tree is built and is destroyed after it.
struct TreeFixture : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    // The viewport's corner is at (10, 20), so a screen position minus (10, 20) gives the stage
    // position; its size becomes the stage's size.
    DisplayTree tree{nullptr, root, Rectangle(10, 20, 300, 200)};
    TreeFixture() { tree.start(); }
    // Sends a touch in through the event loop, as a platform would. Positions are in screen
    // coordinates, not stage coordinates.
    void touch(int id, TP phase, double x, double y) { loop.notifyTouch(TD{id, phase, x, y}); }
};

TEST_F(TreeFixture, TouchesBubbleWithGlobalAndLocalPositionsAndStopWhereAsked) {
    auto panel = root->addChild(std::make_shared<Sprite>());
    // Stage (120, 70) is (20, 20) in the panel, and the button's scale of 2 halves that to (10,
    // 10). The move to stage (140, 90) gives (40, 40) and (20, 20) in the same way.
    panel->setPosition(100, 50);
    auto button = panel->addChild(std::make_shared<Quad>(40, 40));
    button->setScale(2);
    std::vector<std::string> log;
    auto record = [&](const std::string& who, DisplayObject* space) {
        // The name and the object are captured by value because they are parameters that end when
        // record returns; the log outlives the listeners' calls and is captured by reference.
        return [&log, who, space](Event& e) {
            auto& t = dynamic_cast<TouchEvent&>(e);
            const Touch* touch = t.getTouch(space);
            // ASSERT returns from the listener on failure, which keeps the null pointer from being
            // used below and requires the lambda to return void.
            ASSERT_NE(touch, nullptr);
            Point local = touch->getLocation(space);
            log.push_back(who + " " + toString(touch->phase) + " " + std::to_string(int(touch->globalX)) + "," +
                          std::to_string(int(touch->globalY)) + " local " + std::to_string(int(local.x)) + "," +
                          std::to_string(int(local.y)));
        };
    };
    button->addEventListener(DisplayEvents::TOUCH, record("button", button.get()));
    panel->addEventListener(DisplayEvents::TOUCH, record("panel", panel.get()));
    tree.stage()->addEventListener(DisplayEvents::TOUCH, record("stage", tree.stage().get()));
    // Screen (130, 90) is stage (120, 70): the viewport starts at (10, 20).
    touch(0, TP::Began, 130, 90);
    touch(0, TP::Moved, 150, 110);
    EXPECT_EQ(log, (std::vector<std::string>{"button began 120,70 local 10,10", "panel began 120,70 local 20,20",
                                             "stage began 120,70 local 120,70", "button moved 140,90 local 20,20",
                                             "panel moved 140,90 local 40,40", "stage moved 140,90 local 140,90"}));
    log.clear();
    // Added after the panel's recording listener; the event still visits the whole panel and only
    // the step up to the stage is dropped.
    panel->addEventListener(DisplayEvents::TOUCH, [](Event& e) { e.stopPropagation(); });
    touch(0, TP::Ended, 150, 110);
    EXPECT_EQ(log, (std::vector<std::string>{"button ended 140,90 local 20,20", "panel ended 140,90 local 40,40"}))
        << "listeners of the stopping object still run, its parents do not";
    // A touch that has ended is no longer counted once its event has been sent.
    EXPECT_EQ(tree.activeTouches(), 0u);
    log.clear();
    button->addEventListener(DisplayEvents::TOUCH, [](Event& e) { e.stopImmediatePropagation(); });
    // Clears all of the button's touch listeners, the recorder included. Listeners run in the
    // order they were added, so the stopper has to be put back before the late recorder for the
    // check to mean anything.
    button->removeEventListeners(DisplayEvents::TOUCH);
    button->addEventListener(DisplayEvents::TOUCH, [](Event& e) { e.stopImmediatePropagation(); });
    button->addEventListener(DisplayEvents::TOUCH, record("button-late", button.get()));
    // The panel and the stage still have recorders, so an empty log also shows that the event did
    // not bubble.
    touch(0, TP::Began, 130, 90);
    EXPECT_TRUE(log.empty()) << "stopImmediatePropagation stops even the object's later listeners";
}

TEST_F(TreeFixture, MultiTouchKeepsEachTouchOnItsTargetAndStoppedTreesIgnoreInput) {
    auto left = root->addChild(std::make_shared<Quad>(50, 50));
    auto right = root->addChild(std::make_shared<Quad>(50, 50));
    // Left covers stage x from 0 to 50 and right from 100 to 150. With the viewport's offset,
    // screen x 20 is on the left quad and screen x 120 on the right.
    right->setX(100);
    std::vector<std::string> log;
    for (auto [q, n] : {std::pair{left.get(), "left"}, std::pair{right.get(), "right"}}) {
        std::string name = n;
        DisplayObject* self = q;
        q->addEventListener(DisplayEvents::TOUCH, [&log, name, self](Event& e) {
            auto& t = dynamic_cast<TouchEvent&>(e);
            std::string s = name + ":";
            // getTouches(self) picks out the touches that belong to this quad, while touches()
            // holds all that are active, whichever object they are on.
            for (const Touch* x : t.getTouches(self)) s += " " + std::to_string(x->id) + toString(x->phase);
            s += " of " + std::to_string(t.touches().size());
            log.push_back(s);
        });
    }
    touch(1, TP::Began, 20, 30);
    touch(2, TP::Began, 120, 30);
    touch(1, TP::Moved, 400, 30);  // far away, still the left quad's touch
    touch(2, TP::Ended, 120, 30);
    touch(1, TP::Ended, 400, 30);
    // Moving touch 1 is reported to the left quad only. A touch that ends is still counted in its
    // own event ("2ended of 2") and is gone from the next one.
    EXPECT_EQ(log, (std::vector<std::string>{"left: 1began of 1", "right: 2began of 2", "left: 1moved of 2",
                                             "right: 2ended of 2", "left: 1ended of 1"}));
    log.clear();
    tree.stop();
    touch(1, TP::Began, 20, 30);
    EXPECT_TRUE(log.empty());
    // The touch sent after the stop is not even recorded, so nothing is left over for a later
    // start.
    EXPECT_EQ(tree.activeTouches(), 0u);
}

TEST_F(TreeFixture, EnterFrameReachesEveryListeningObjectOnTheStage) {
    auto a = root->addChild(std::make_shared<Sprite>());
    auto b = a->addChild(std::make_shared<Quad>(1, 1));
    // This quad is never put into the tree, so it has a listener but must not be called.
    auto off = std::make_shared<Quad>(1, 1);
    std::vector<std::string> log;
    for (auto [o, n] : {std::pair<DisplayObject*, const char*>{a.get(), "a"}, {b.get(), "b"}, {off.get(), "off"}}) {
        std::string name = n;
        o->addEventListener(DisplayEvents::ENTER_FRAME, [&log, name](Event& e) {
            // Rounds to whole milliseconds: the first frame's 1/60 second is 16.67 ms and logs as
            // 17, although the clock moved by 16.
            log.push_back(name + " " + std::to_string(std::lround(dynamic_cast<EnterFrameEvent&>(e).passedTime() * 1000)));
        });
    }
    // A listener that removes the next object still lets this frame's notices out.
    a->addEventListener(DisplayEvents::ENTER_FRAME, [&](Event&) { b->removeFromParent(); });
    loop.advance(16);
    tree.nextFrame();
    // By this frame b has been removed, so only a logs, now with the 20 ms that really passed.
    loop.advance(20);
    tree.nextFrame();
    // The first frame of a tree counts one sixtieth of a second.
    EXPECT_EQ(log, (std::vector<std::string>{"a 17", "b 17", "a 20"}));
    tree.stop();
    tree.nextFrame();
    EXPECT_EQ(log.size(), 3u) << "a stopped tree takes no time";
}

TEST_F(TreeFixture, ButtonsScaleWhilePressedAndTriggerOnlyWhenReleasedOnThem) {
    auto face = Texture::empty(40, 20);
    auto button = root->addChild(std::make_shared<Button>(face));
    button->scaleWhenDown = 1.2;
    // Counted at the root, not at the button, so the number also depends on the event bubbling.
    int triggered = 0;
    root->addEventListener(DisplayEvents::TRIGGERED, [&](Event&) { ++triggered; });
    touch(0, TP::Began, 20, 30);
    EXPECT_EQ(button->state(), Button::DOWN);
    // The button scales an inner container, its first child, and not itself, so the scale and
    // offset are read there.
    auto contents = std::dynamic_pointer_cast<DisplayObjectContainer>(button->getChildAt(0));
    EXPECT_DOUBLE_EQ(contents->scaleX(), 1.2);
    // 40 wide at 1.2 is 48; half of the extra 8 on each side puts the left edge at -4.
    EXPECT_DOUBLE_EQ(contents->x(), -4) << "scaled about its centre";
    touch(0, TP::Ended, 20, 30);
    EXPECT_EQ(triggered, 1) << "and the event bubbles";
    EXPECT_EQ(button->state(), Button::UP);
    touch(0, TP::Began, 20, 30);
    // Stage (240, 130) is far from the 40 by 20 face, so the button gives up its pressed look
    // while the finger is still down, and the release does not trigger it.
    touch(0, TP::Moved, 250, 150);  // dragged well away
    EXPECT_EQ(button->state(), Button::UP);
    touch(0, TP::Ended, 250, 150);
    EXPECT_EQ(triggered, 1);
    // A disabled button keeps its own state, and a full press and release on it leaves the count
    // at 1.
    button->setEnabled(false);
    EXPECT_EQ(button->state(), Button::DISABLED);
    touch(0, TP::Began, 20, 30);
    touch(0, TP::Ended, 20, 30);
    EXPECT_EQ(triggered, 1);
    button->setEnabled(true);
    // Hovering shows "over"; leaving it shows "up" again.
    touch(0, TP::Hover, 20, 30);
    EXPECT_EQ(button->state(), Button::OVER);
    // Hover touches have no button held down; moving away is what ends the "over" state.
    touch(0, TP::Hover, 250, 150);
    EXPECT_EQ(button->state(), Button::UP);
    // State names are checked, and one that the button does not know throws.
    EXPECT_THROW(button->setState("pressed"), Error);
}

TEST_F(TreeFixture, RootIsAnnouncedOnALaterTurn) {
    int created = 0;
    // start() already ran in the fixture's constructor. The listener is still in time because the
    // notice waits for the loop's next turn.
    tree.addEventListener(DisplayEvents::ROOT_CREATED, [&](Event&) { ++created; });
    EXPECT_EQ(created, 0);
    loop.drain();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(root->stage(), tree.stage().get());
    // The stage takes its width from the viewport's 300.
    EXPECT_EQ(tree.stage()->stageWidth(), 300);
}

TEST(BlendMode, BuiltInsAndRegisteredModesByName) {
    for (auto n : {"normal", "add", "multiply", "screen", "erase", "none"}) EXPECT_TRUE(BlendMode::has(n)) << n;
    auto q = std::make_shared<Quad>(1, 1);
    EXPECT_THROW(q->setBlendMode("no-such-mode"), Error);
    // With a source factor of zero and one minus the source colour for the destination, the result
    // is what was there, darkened by the source.
    BlendMode::registerMode("test-subtract", BlendFactor::Zero, BlendFactor::OneMinusSourceColor);
    q->setBlendMode("test-subtract");
    EXPECT_EQ(q->blendModeObject()->destinationFactor(), BlendFactor::OneMinusSourceColor);
    // The quad was given the mode before this call. It sees the new factors without being set
    // again because it refers to the one registered object.
    BlendMode::registerMode("test-subtract", BlendFactor::One, BlendFactor::One);
    EXPECT_EQ(q->blendModeObject()->sourceFactor(), BlendFactor::One) << "re-registering changes the mode in place";
    // AUTO means that the object has no mode of its own, which reads back as null.
    q->setBlendMode(BlendMode::AUTO);
    EXPECT_EQ(q->blendModeObject(), nullptr);
}

TEST(MovieClip, StepsThroughItsFramesAndReportsTheEnd) {
    std::vector<std::shared_ptr<Texture>> frames{Texture::empty(10, 10), Texture::empty(20, 10), Texture::empty(10, 10)};
    // Ten frames a second gives each frame 0.1 s and the whole clip 0.3 s.
    auto clip = std::make_shared<MovieClip>(frames, 10);
    int completes = 0;
    clip->addEventListener(DisplayEvents::COMPLETE, [&](Event&) { ++completes; });
    EXPECT_EQ(clip->numFrames(), 3);
    // 0.15 s lies in the second frame, which lasts from 0.1 to 0.2.
    clip->advanceTime(0.15);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_DOUBLE_EQ(clip->width(), 20) << "a frame of another size resizes the image";
    // 0.35 s in all is 0.05 past the end, so the clip is back in its first frame and has reported
    // one completion.
    clip->advanceTime(0.2);
    EXPECT_EQ(clip->currentFrame(), 0) << "looped";
    EXPECT_EQ(completes, 1);
    clip->setLoop(false);
    // With looping off, one second is far more than is left; the clip stops on its last frame and
    // completes once, not once for each 0.3 s.
    clip->advanceTime(1);
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_TRUE(clip->isComplete());
    EXPECT_EQ(completes, 2);
    clip->setCurrentFrame(1);
    EXPECT_EQ(clip->getFrameTexture(1), frames[1]);
    // Frames count from 0, so with three of them index 3 is the first one out of range.
    EXPECT_THROW(clip->setCurrentFrame(3), Error);
}

}  // namespace
