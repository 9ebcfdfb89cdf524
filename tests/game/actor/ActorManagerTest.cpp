/*
 * Runs the actor manager against small doubles and checks its pools, layers, actor lifetimes,
 * scrolling and drawing. Adding an actor calls its initialize(), which enters it into a pool and a
 * layer; run() then steps the pools, and draw() places the graphics, sorts the main layer and
 * splits it around the rabbit. Probes write their calls to a log, so call order is checked by
 * comparing strings. The game body hands the manager its rabbit, and a test that needs the split
 * sets that pointer itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "game/IRabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/CylinderActor.h"
#include "game/actor/IStepView.h"
#include "game/actor/RectangularActor.h"
#include "game/actor/player/IPlayer.h"
#include "platform/display/Image.h"
#include "platform/runtime/Error.h"
#include "support/LogRecorder.h"
#include "support/level/PlayDoubles.h"

using namespace rabbit;

namespace {

using Log = std::vector<std::string>;

// An actor that registers where it is told and records its calls.
class Probe : public CylinderActor {
public:
    // An empty pool or layer name skips that registration, and a null log turns recording off,
    // which lets a probe be used without a manager.
    Probe(std::string name, Log* log, std::string pool = ActorManager::PRIO_EFFECT,
          std::string layer = ActorManager::LAYER_MAIN)
        : name_(std::move(name)), log_(log), pool_(std::move(pool)), layer_(std::move(layer)) {}
    // The flag lives outside the probe, so a test can still read it once the probe is freed. It
    // must outlive the probe.
    ~Probe() override {
        if (destroyed) *destroyed = true;
    }
    // The pool comes before the layer. If the layer name is then refused, the actor is already in
    // its pool, and the test for unknown names relies on that order.
    void initialize() override {
        if (log_) log_->push_back("init " + name_);
        if (!pool_.empty()) registerActor(pool_);
        if (!layer_.empty()) registerGraphic(layer_);
    }
    void main() override {
        if (log_) log_->push_back(name_);
        if (onMain) onMain(*this);
    }
    void dispose() override {
        // Must be checked before the base call, which drops the graphic. A second dispose()
        // therefore finds no graphic and logs nothing, so the log shows one line per probe however
        // often it is disposed.
        if (actorGraphic() && log_) log_->push_back("dispose " + name_);
        CylinderActor::dispose();
    }
    // Sets the geometry fields directly. Negative pz is up, so the top of the actor is pz - h.
    void place(double px, double py, double pz = 0, double r = 0, double h = 1) {
        x_ = px;
        y_ = py;
        z_ = pz;
        radius_ = r;
        height_ = h;
    }
    using Actor::changeState;

    // Runs inside main(), after the name is logged, and gets the probe itself so that it can add
    // actors or change state in the middle of a step.
    std::function<void(Probe&)> onMain;
    bool* destroyed = nullptr;

private:
    std::string name_;
    Log* log_;
    std::string pool_, layer_;
};

// The rabbit of a play, as far as the split of the main layer needs one.
class TestRabbit : public CylinderActor, public IPlayer {
public:
    // Goes to the main layer like an ordinary actor, since the split looks for its place among the
    // sorted graphics there.
    void initialize() override {
        registerActor(ActorManager::PRIO_PLAYER);
        registerGraphic(ActorManager::LAYER_MAIN);
    }
    void place(double px, double py, double r) {
        x_ = px;
        y_ = py;
        radius_ = r;
    }
    double vx() const override { return 0; }
    void setVx(double) override {}
    double vy() const override { return 0; }
    void setVy(double) override {}
    double vz() const override { return 0; }
    void setVz(double) override {}
    std::optional<std::string> item() const override { return std::nullopt; }
    bool isItemFromMenu() const override { return false; }
    void landOn(StepData&) override {}
    void changePlayerState(PlayerState, bool) override {}
    PlayerState getPlayerState() const override { return PlayerState::Stand; }
    void startFallIfStanding() override {}
    void updateRespawnPoint(StepData&) override {}
    void setJumpRate(double) override {}
    void rotateDelta(double) override {}
    void addJumpSmoke() override {}
    void addShockWave(double) override {}
    void setFloatTapCount(int) override {}
    void addStarParticle(double, double) override {}
    void spendItemTemp() override {}
    void paralizeInAir(int) override {}
    void cancelFloat() override {}
    StepData* getLandingStep() const override { return nullptr; }
    void show() override {}
    void hide() override {}
    bool isSafe() const override { return false; }
    void addSmoke(double, double) override {}
    int life() const override { return 3; }
    void setLife(int) override {}
    int missCount() const override { return 0; }
    double preX() const override { return x_; }
    double preY() const override { return y_; }
    void normalizePosition() override {}
    bool slept() const override { return false; }
    std::int32_t getRespawnStepUniqueId() const override { return -1; }
    std::optional<Point> getRespawnPoint() const override { return std::nullopt; }
    const PlayerRespawnStatus& respawnStatus() const override { return respawn_; }
    std::optional<std::string> getTempSpentItem() const override { return std::nullopt; }

private:
    PlayerRespawnStatus respawn_;
};

// The game body as far as the manager needs one: its rabbit and the manager itself.
class Body : public testsupport::FakeGameBody {
public:
    // The pointer must be set before this is called; the fixture does so in its constructor,
    // before a test can add an actor.
    IActorManager& actors() override { return *manager; }
    // Stays null until a test assigns it. Adding a TestRabbit to the manager does not set it.
    IPlayer* player() const override { return rabbit; }

    ActorManager* manager = nullptr;
    IPlayer* rabbit = nullptr;
};

struct Play : ::testing::Test {
    // Before the manager: the probes write to it while the manager frees them.
    Log log;
    std::shared_ptr<platform::Sprite> background = std::make_shared<platform::Sprite>();
    std::shared_ptr<platform::Sprite> foreground = std::make_shared<platform::Sprite>();
    Body body;
    // Declared after the layer roots and the body because its constructor takes all three. Members
    // are destroyed in reverse order, so the manager goes first and they are still there while it
    // frees its actors.
    std::unique_ptr<ActorManager> actors = std::make_unique<ActorManager>(background, foreground, &body);

    // The manager needs the body and the body needs the manager, so the second link is closed
    // here, once both exist.
    Play() { body.manager = actors.get(); }

    Probe& add(std::string name, std::string pool = ActorManager::PRIO_EFFECT,
               std::string layer = ActorManager::LAYER_MAIN) {
        // Ownership passes to the manager. The returned reference is good until the manager frees
        // the probe, which happens after vanish() and a step, on the manager's dispose(), or with
        // the manager itself.
        return dynamic_cast<Probe&>(actors->addObject(std::make_unique<Probe>(std::move(name), &log, pool, layer)));
    }
    // Names of the probes whose graphics lie in the layer, bottom to top.
    static std::vector<const Actor*> order(const platform::Sprite& layer) {
        std::vector<const Actor*> out;
        // The result holds actor pointers, compared by identity. The cast is to a reference, so a
        // child that is not an ActorGraphic throws std::bad_cast instead of being left out
        // unnoticed.
        for (auto& c : layer.children()) out.push_back(dynamic_cast<ActorGraphic&>(*c).actor());
        return out;
    }
};

TEST(ActorShapes, AbstractBasesCannotBeMadeAndShapesAnswerTheirGeometry) {
    static_assert(!std::is_constructible_v<Actor>);
    static_assert(!std::is_constructible_v<CylinderActor>);
    static_assert(std::is_constructible_v<RectangularActor>);

    Probe c("c", nullptr);
    c.place(10, 30, -5, 15, 20);
    EXPECT_EQ(c.type(), "cylinder");
    // Height grows towards negative z: -5 - 20 = -25.
    EXPECT_DOUBLE_EQ(c.top(), -25);
    // This equals the lower edge of the ground box checked below, 20 + 20 = 40. The rectangle
    // agrees: its area starts at 200 - 4 = 196 and is 8 deep, giving 204.
    EXPECT_DOUBLE_EQ(c.getGraphicCriterion().y, 40);
    // The ground box is flatter than a circle: radius 15 gives a width of 30 but a depth of 20,
    // centred on y = 30.
    Rect b = c.getXYBounds();
    EXPECT_DOUBLE_EQ(b.x, -5);
    EXPECT_DOUBLE_EQ(b.y, 20);
    EXPECT_DOUBLE_EQ(b.width, 30);
    EXPECT_DOUBLE_EQ(b.height, 20);

    RectangularActor r;
    r.setX(100);
    r.setY(200);
    r.setXyArea({-10, -4, 20, 8});
    EXPECT_EQ(r.type(), "rectangular");
    EXPECT_DOUBLE_EQ(r.top(), 0);
    EXPECT_DOUBLE_EQ(r.getGraphicCriterion().y, 204);
    Rect rb = r.getXYBounds();
    EXPECT_DOUBLE_EQ(rb.top(), 196);
    EXPECT_DOUBLE_EQ(rb.bottom(), 204);
    EXPECT_DOUBLE_EQ(rb.left(), 90);
}

TEST(ActorShapes, ChangeStateRestartsTheCounterAndRunsTheHandlerWhenAsked) {
    Probe p("p", nullptr);
    int ran = 0;
    p.setCount(7);
    // With false the state switches and the counter goes back to 0, but the handler is not run.
    p.changeState([&] { ++ran; }, false);
    EXPECT_EQ(p.count(), 0);
    EXPECT_EQ(ran, 0);
    p.setCount(3);
    // A handler that switches again on its first run.
    p.changeState([&] {
        ++ran;
        // The switch happens while the outer handler is still executing. Without the second
        // argument the new handler runs at once, so the total is 1 + 10 = 11 before the outer one
        // returns.
        p.changeState([&] { ran += 10; });
    });
    EXPECT_EQ(ran, 11);
    EXPECT_EQ(p.count(), 0);
}

TEST_F(Play, LayersSitInTheirRootsInPictureOrder) {
    ASSERT_EQ(background->numChildren(), 2);
    EXPECT_EQ(background->getChildAt(0), actors->bgLayer());
    EXPECT_EQ(background->getChildAt(1), actors->mainLayerBackground());
    ASSERT_EQ(foreground->numChildren(), 3);
    EXPECT_EQ(foreground->getChildAt(0), actors->mainLayerForeground());
    EXPECT_EQ(foreground->getChildAt(1), actors->shadowLayer());
    EXPECT_EQ(foreground->getChildAt(2), actors->screenLayer());
    // The water layer is created by the manager but put under neither root, so it has no parent
    // here.
    EXPECT_EQ(actors->waterLayer()->parent(), nullptr);
    EXPECT_TRUE(actors->bgLayer()->touchable());
    EXPECT_FALSE(actors->mainLayerBackground()->touchable());
    EXPECT_FALSE(actors->mainLayerForeground()->touchable());
    EXPECT_FALSE(actors->shadowLayer()->touchable());
    EXPECT_FALSE(actors->screenLayer()->touchable());

    // Maps each layer name to the sprite that receives its graphics. LAYER_MAIN leads to the
    // background half, and it is draw() that later moves graphics to the foreground half.
    struct Case {
        const char* layer;
        platform::Sprite* expected;
    } cases[] = {{ActorManager::LAYER_BG, actors->bgLayer().get()},
                 {ActorManager::LAYER_MAIN, actors->mainLayerBackground().get()},
                 {ActorManager::LAYER_COVER, actors->shadowLayer().get()},
                 {ActorManager::LAYER_SCREEN, actors->screenLayer().get()},
                 {ActorManager::LAYER_WATER, actors->waterLayer().get()}};
    for (auto& c : cases) {
        Probe& p = add(c.layer, ActorManager::PRIO_EFFECT, c.layer);
        EXPECT_EQ(p.actorGraphic()->parent(), c.expected) << c.layer;
        // Index -1 is the last child, so a newly registered graphic lies on top of its layer.
        EXPECT_EQ(c.expected->getChildAt(-1), p.actorGraphic()) << c.layer;
        EXPECT_EQ(p.actors(), actors.get());
        EXPECT_EQ(p.scene(), &body);
    }
}

TEST_F(Play, PoolsRunInFixedOrderAndActorsInOrderOfRegistration) {
    // Pools are filled out of run order: s1 is registered first and still runs last. Within a
    // pool, registration order holds, so e1 comes before e2.
    add("s1", ActorManager::PRIO_SYSTEM);
    add("e1", ActorManager::PRIO_EFFECT);
    add("g1", ActorManager::PRIO_GROUND);
    add("p1", ActorManager::PRIO_PLAYER);
    add("e2", ActorManager::PRIO_EFFECT);
    add("g2", ActorManager::PRIO_GROUND);
    // Drops the init lines written by add(), leaving the main() calls for the exact comparison.
    log.clear();
    actors->run();
    EXPECT_EQ(log, (Log{"g1", "g2", "p1", "e1", "e2", "s1"}));
}

TEST_F(Play, ActorsAddedDuringAPassRunInTheSameStepOnlyIfTheirPoolHasNotRunYet) {
    Probe& g = add("g", ActorManager::PRIO_GROUND);
    add("e", ActorManager::PRIO_EFFECT);
    // Shared by both handlers. In the first step g sees 0 and e2 sees 1, so both add their actors;
    // in the second they see 2 and 3 and return. This depends on ground running before effect.
    int calls = 0;
    g.onMain = [&](Probe& self) {
        if (calls++ > 0) return;
        // Same pool, many at once so the list's storage moves while it is walked.
        for (int i = 0; i < 20; ++i) self.addObject(std::make_unique<Probe>("g+", &log, ActorManager::PRIO_GROUND));
        // The effect pool has not started yet, so e+ runs in this same step. It registers after e
        // and e2 and therefore comes last.
        self.addObject(std::make_unique<Probe>("e+", &log, ActorManager::PRIO_EFFECT));
    };
    Probe& e2 = add("e2", ActorManager::PRIO_EFFECT);
    e2.onMain = [&](Probe& self) {
        if (calls++ > 1) return;
        // The ground pool is already done when e2 runs, so g-late has to wait for the next step.
        self.addObject(std::make_unique<Probe>("g-late", &log, ActorManager::PRIO_GROUND));
    };
    log.clear();
    actors->run();
    Log firstStep;
    // addObject() calls initialize() in the middle of the step, so init lines are mixed in with
    // the main() calls and have to be filtered out.
    for (auto& l : log)
        if (l.rfind("init", 0) != 0) firstStep.push_back(l);
    Log expected{"g"};
    for (int i = 0; i < 20; ++i) expected.push_back("g+");
    expected.insert(expected.end(), {"e", "e2", "e+"});
    EXPECT_EQ(firstStep, expected);

    log.clear();
    actors->run();
    EXPECT_EQ(std::count(log.begin(), log.end(), "g-late"), 1);
    // The additions were appended, so g is still the first to run.
    EXPECT_EQ(log.front(), "g");
}

TEST_F(Play, AVanishedActorRunsOutItsStepThenIsDisposedAndNeverDrawnAgain) {
    Probe& killer = add("killer", ActorManager::PRIO_GROUND);
    Probe& victim = add("victim", ActorManager::PRIO_EFFECT);
    bool victimGone = false;
    victim.destroyed = &victimGone;
    // A shared pointer of its own keeps the graphic alive after the actor is freed, so its state
    // can be checked below.
    auto graphic = victim.actorGraphic();
    Probe* target = &victim;
    killer.onMain = [&](Probe&) {
        if (target) target->vanish();
        // The victim is freed at the end of this step, while the killer runs again in a later one.
        // Clearing the pointer keeps it from touching a freed actor.
        target = nullptr;
    };
    log.clear();
    actors->run();
    // It still ran its own main in the step it was vanished in, then went.
    EXPECT_EQ(log, (Log{"killer", "victim", "dispose victim"}));
    EXPECT_TRUE(victimGone);
    EXPECT_EQ(graphic->parent(), nullptr);
    EXPECT_TRUE(graphic->isDisposed());
    EXPECT_EQ(graphic->actor(), nullptr);
    EXPECT_EQ(actors->effectPool().container().size(), 0u);
    actors->draw();
    // The graphic left is the killer's.
    EXPECT_EQ(actors->mainLayerBackground()->numChildren(), 1);

    // Vanished between steps: gone at the end of the next step.
    Probe& late = add("late", ActorManager::PRIO_SYSTEM);
    late.vanish();
    // exists() turns false at once, but the actor stays in its pool, runs once more and is freed
    // at the end of that step. The reference must not be used after the next run().
    EXPECT_FALSE(late.exists());
    log.clear();
    actors->run();
    EXPECT_EQ(log, (Log{"killer", "late", "dispose late"}));
}

TEST_F(Play, DisposeOfAnActorIsHarmlessTwice) {
    Probe& p = add("p");
    p.dispose();
    EXPECT_EQ(p.actorGraphic(), nullptr);
    EXPECT_EQ(actors->mainLayerBackground()->numChildren(), 0);
    EXPECT_NO_THROW(p.dispose());
    // The two accessors differ once the graphic is gone: actorGraphic() returns null, graphic()
    // throws.
    EXPECT_THROW(p.graphic(), platform::Error);
    EXPECT_EQ(std::count(log.begin(), log.end(), "dispose p"), 1);
    // Drawing a disposed (still pooled) actor touches nothing.
    EXPECT_NO_THROW(actors->draw());
}

TEST_F(Play, AnActorInNoPoolIsInitializedButNeverRunAndLivesWithTheManager) {
    bool gone = false;
    // With both names empty, initialize() registers nothing, yet addObject() has already taken
    // ownership.
    auto owned = std::make_unique<Probe>("loner", &log, "", "");
    owned->destroyed = &gone;
    Probe& loner = dynamic_cast<Probe&>(actors->addObject(std::move(owned)));
    loner.onMain = [&](Probe&) { FAIL() << "an unpooled actor ran"; };
    actors->run();
    actors->scroll(5, 5);
    actors->draw();
    // Dispose frees what is in the pools. The loner is in none, so it stays alive and logs no
    // dispose line until the manager itself is destroyed.
    actors->dispose();
    EXPECT_EQ(log, (Log{"init loner"}));
    // The scroll by 5 did not reach it, as scrolling goes through the pools too.
    EXPECT_DOUBLE_EQ(loner.x(), 0);
    EXPECT_FALSE(gone);
    actors.reset();
    EXPECT_TRUE(gone);
}

TEST_F(Play, UnknownPoolOrLayerNamesThrowAndAddNothing) {
    try {
        add("bad", "PRIO_NOPE", "");
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        // The message contains the readable class name with its namespace, so renaming or moving
        // Probe changes the expected text. The first literal is wrapped in std::string because two
        // plain literals cannot be joined with +.
        EXPECT_EQ(e.message(), std::string("無効なプライオリティPRIO_NOPEに") + "(anonymous namespace)::Probe" +
                                   "を追加しようとしました");
    }
    try {
        add("bad2", ActorManager::PRIO_GROUND, "LAYER_NOPE");
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), "無効なレイヤーLAYER_NOPEに(anonymous namespace)::Probeを追加しようとしました");
    }
    EXPECT_EQ(actors->effectPool().container().size(), 0u);
    // The second one did register in its pool before its layer failed: it stays pooled and runs.
    EXPECT_EQ(actors->groundPool().container().size(), 1u);
    for (auto* layer : {actors->bgLayer().get(), actors->mainLayerBackground().get(), actors->screenLayer().get()})
        EXPECT_EQ(layer->numChildren(), 0);
    // A foreign actor type is refused, and so is registering an actor nobody added.
    Probe stray("stray", &log, "", "");
    // Here the pool name is valid; it is the actor that is refused. It lives on the stack and the
    // manager never owned it.
    EXPECT_THROW(actors->registerActor(stray, ActorManager::PRIO_GROUND), platform::Error);
    EXPECT_EQ(actors->groundPool().container().size(), 1u);
}

TEST_F(Play, ScrollMovesPooledActorsAndDrawPlacesGraphicsAtTheirGroundPoint) {
    Probe& a = add("a", ActorManager::PRIO_GROUND);
    Probe& b = add("b", ActorManager::PRIO_SYSTEM, ActorManager::LAYER_SCREEN);
    a.place(10, 100, -20);
    b.place(-5, 50);
    actors->scroll(3, -40);
    // The offset is subtracted: 10 - 3 = 7 and 100 + 40 = 140. The actor in the screen layer moves
    // by the same rule, from 50 to 90.
    EXPECT_DOUBLE_EQ(a.x(), 7);
    EXPECT_DOUBLE_EQ(a.y(), 140);
    EXPECT_DOUBLE_EQ(b.y(), 90);
    actors->draw();
    EXPECT_DOUBLE_EQ(a.actorGraphic()->platform::Sprite::x(), 7);
    // Height is folded into the screen position: y 140 plus z -20 gives 120. The qualified call
    // reads the position kept by Sprite, whatever ActorGraphic itself declares under that name.
    EXPECT_DOUBLE_EQ(a.actorGraphic()->platform::Sprite::y(), 120);
    EXPECT_DOUBLE_EQ(b.actorGraphic()->platform::Sprite::y(), 90);
}

TEST_F(Play, DisposeOfTheManagerFreesEveryPooledActorAndEmptiesTheLayers) {
    // The index becomes the probe's name, so p0 is system, p1 ground, p2 effect and p3 player.
    // That differs from the pool order, which lets the log tell pool order from order of adding.
    const char* pools[] = {ActorManager::PRIO_SYSTEM, ActorManager::PRIO_GROUND, ActorManager::PRIO_EFFECT,
                           ActorManager::PRIO_PLAYER};
    bool gone[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<Probe>("p" + std::to_string(i), &log, pools[i]);
        p->destroyed = &gone[i];
        actors->addObject(std::move(p));
    }
    // Weak pointers do not keep the graphics alive, so they expire when the last owner lets go. A
    // graphic still held by a layer or an actor would show up here.
    std::vector<std::weak_ptr<platform::DisplayObject>> graphics;
    for (auto& c : actors->mainLayerBackground()->children()) graphics.push_back(c);
    ASSERT_EQ(graphics.size(), 4u);
    log.clear();
    actors->dispose();
    // Pools in order ground, player, effect, system.
    EXPECT_EQ(log, (Log{"dispose p1", "dispose p3", "dispose p2", "dispose p0"}));
    for (bool g : gone) EXPECT_TRUE(g);
    for (auto& g : graphics) EXPECT_TRUE(g.expired());
    EXPECT_EQ(actors->mainLayerBackground()->numChildren(), 0);
    for (auto* pool : {&actors->groundPool(), &actors->playerPool(), &actors->effectPool(), &actors->systemPool()})
        EXPECT_TRUE(pool->container().empty());
    // Running after dispose() is allowed: the pools are empty, so the log stays at the four
    // dispose lines.
    actors->run();
    EXPECT_EQ(log.size(), 4u);
}

// Depth sort of two actors; A is probed against B.
struct SortCase {
    const char* what;
    // Passed to Probe::place() as y, z, radius and height. Both actors stand at x = 0, so y and
    // the radius decide whether their ground boxes overlap.
    double ay, az, ar, ah;
    int aprio;
    double by, bz, br, bh;
    int bprio;
    // +1 means A is drawn in front of B, -1 behind it, and 0 that neither goes first.
    int expected;
};

TEST(ActorDepthSort, OverlapComparesHeightsElseSortKeysThenPrio) {
    // In the first row the radius of 30 gives boxes 40 deep, covering y 80 to 120 and 90 to 130,
    // so they overlap. A reaches from height -50 up to -60 while B's top is at -10, so A is in
    // front although it stands further back.
    SortCase cases[] = {
        // Overlapping ground boxes: the one reaching above the other's top is in front, even
        // with the smaller sort key.
        {"A above B's top", 100, -50, 30, 10, 0, 110, 0, 30, 10, 0, +1},
        {"B above A's top", 110, 0, 30, 10, 0, 100, -50, 30, 10, 0, -1},
        // Overlap but neither above the other: the sort key decides.
        {"overlap, same height, A nearer", 110, 0, 30, 10, 0, 100, 0, 30, 10, 0, +1},
        {"overlap, same height, B nearer", 100, 0, 30, 10, 0, 110, 0, 30, 10, 0, -1},
        // No overlap: a high actor far behind still sorts behind.
        {"apart, A high but behind", 100, -500, 10, 10, 0, 300, 0, 10, 10, 0, -1},
        {"apart, A in front", 300, 0, 10, 10, 0, 100, 0, 10, 10, 0, +1},
        // Equal keys: prio.
        {"equal keys, A larger prio", 100, 0, 0, 1, 2, 100, 0, 0, 1, 1, +1},
        {"equal keys, B larger prio", 100, 0, 0, 1, -1, 100, 0, 0, 1, 0, -1},
        {"equal keys, equal prio", 100, 0, 0, 1, 0, 100, 0, 0, 1, 0, 0},
    };
    for (auto& c : cases) {
        // Neither probe is added to a manager, so initialize() never runs. The graphic exists from
        // construction, and that is enough for the sort to find its actor.
        Probe a("a", nullptr), b("b", nullptr);
        a.place(0, c.ay, c.az, c.ar, c.ah);
        a.setPrio(c.aprio);
        b.place(0, c.by, c.bz, c.br, c.bh);
        b.setPrio(c.bprio);
        EXPECT_EQ(ActorManager::yzSort(*a.actorGraphic(), *b.actorGraphic()), c.expected) << c.what;
    }
    // A picture of no actor keeps its place.
    Probe a("a", nullptr);
    platform::Sprite other;
    EXPECT_EQ(ActorManager::yzSort(*a.actorGraphic(), other), 0);
}

TEST_F(Play, DrawSortsTheMainLayerAndSplitsItAroundTheRabbit) {
    auto& rabbit = dynamic_cast<TestRabbit&>(actors->addObject(std::make_unique<TestRabbit>()));
    // The manager asks the game body for the rabbit, so without this line draw() would have no
    // actor to split the layer around.
    body.rabbit = &rabbit;
    rabbit.place(0, 500, 20);
    // Added in the order far, near, middle, which is not their depth order, so the result depends
    // on the sort.
    Probe& far = add("far");
    Probe& near = add("near");
    Probe& middle = add("middle");
    far.place(0, 100, 0, 10);
    near.place(0, 900, 0, 10);
    middle.place(0, 700, 0, 10);
    // The recorder has to be opened at Debug level, because the lines about moves between the
    // halves are written at that level.
    testsupport::LogRecorder traces(platform::Log::Level::Debug);
    actors->draw();
    // Sorted back to front, and the two in front of the rabbit moved to the front half in order.
    EXPECT_EQ(order(*actors->mainLayerBackground()), (std::vector<const Actor*>{&far, &rabbit}));
    EXPECT_EQ(order(*actors->mainLayerForeground()), (std::vector<const Actor*>{&middle, &near}));
    EXPECT_EQ(traces.texts(), (Log{"[ActorManager] BACK -( 2 )-> FRONT"}));

    // The rabbit moves past the middle one: it goes back on top of the back half (the rabbit's
    // own graphic draws nothing), the near one stays in front.
    traces.clear();
    rabbit.place(0, 800, 20);
    actors->draw();
    // The move back comes after the sort and appends, so middle lies above the rabbit for now
    // although its y of 700 is smaller than 800.
    EXPECT_EQ(order(*actors->mainLayerBackground()), (std::vector<const Actor*>{&far, &rabbit, &middle}));
    EXPECT_EQ(order(*actors->mainLayerForeground()), (std::vector<const Actor*>{&near}));
    EXPECT_EQ(traces.texts(), (Log{"[ActorManager] BACK <-( 1 )- FRONT"}));

    // A newly registered graphic starts on top of the back half and finds its half next draw.
    Probe& fresh = add("fresh");
    fresh.place(0, 50, 0, 10);
    EXPECT_EQ(actors->mainLayerBackground()->getChildAt(-1), fresh.actorGraphic());
    traces.clear();
    actors->draw();
    // This draw sorts the back half again, which puts middle below the rabbit, and fresh goes to
    // the bottom with y = 50. Nothing changes halves, so no line is traced.
    EXPECT_EQ(order(*actors->mainLayerBackground()), (std::vector<const Actor*>{&fresh, &far, &middle, &rabbit}));
    EXPECT_TRUE(traces.lines().empty());
}

TEST_F(Play, TheSortsMovesAreDebugLinesThatANormalRunDoesNotWrite) {
    auto& rabbit = dynamic_cast<TestRabbit&>(actors->addObject(std::make_unique<TestRabbit>()));
    body.rabbit = &rabbit;
    rabbit.place(0, 500, 20);
    Probe& near = add("near");
    near.place(0, 900, 0, 10);
    // Opened without a level, so debug lines are not recorded. The name hides the fixture's log
    // inside this test; the probe still writes to the fixture's one.
    testsupport::LogRecorder log;
    actors->draw();
    EXPECT_EQ(order(*actors->mainLayerForeground()), (std::vector<const Actor*>{&near}));
    EXPECT_TRUE(log.lines().empty());
}

TEST(ActorGraphicPictures, DisplayPicturesJoinTheTreeAndEveryPictureIsKept) {
    // Both a display object and a picture, which is the case where a picture can be hung into the
    // display tree. The getters return fixed values and the setters ignore theirs.
    struct DisplayPicture : platform::Sprite, IPicture {
        std::string n = "pic";
        const std::string& name() const override { return n; }
        double x() const override { return 0; }
        void setX(double) override {}
        double y() const override { return 0; }
        void setY(double) override {}
        double scaleX() const override { return 1; }
        void setScaleX(double) override {}
        double scaleY() const override { return 1; }
        void setScaleY(double) override {}
        double rotation() const override { return 0; }
        void setRotation(double) override {}
        double alpha() const override { return 1; }
        void setAlpha(double) override {}
        bool visible() const override { return true; }
        void setVisible(bool) override {}
        std::uint32_t color() const override { return 0xFFFFFF; }
        void setColor(std::uint32_t) override {}
        int currentFrame() const override { return 0; }
        void gotoFrame(int) override {}
        const std::string& blendMode() const override { return n; }
        void setBlendMode(const std::string&) override {}
    };
    Probe owner("owner", nullptr);
    ActorGraphic& g = *owner.actorGraphic();
    auto shown = std::make_shared<DisplayPicture>();
    // Handed over as a plain IPicture, so nothing in the argument's type says it is displayable;
    // even so it gets g as its parent.
    g.addChild(std::shared_ptr<IPicture>(shown));
    // An empty pointer is ignored: both counts below stay at 1.
    g.addChild(std::shared_ptr<IPicture>());
    EXPECT_EQ(g.numChildren(), 1u);
    EXPECT_EQ(&g.childAt(0), shown.get());
    EXPECT_EQ(g.children().size(), 1u);
    EXPECT_EQ(shown->parent(), &g);
    g.setX(12);
    EXPECT_DOUBLE_EQ(g.platform::Sprite::x(), 12);
    // Disposing the actor also disposes the pictures in its graphic. The test's own pointer keeps
    // shown alive for the checks, while g must not be used from here on.
    owner.dispose();
    EXPECT_TRUE(shown->isDisposed());
    EXPECT_EQ(shown->parent(), nullptr);
}

}  // namespace

namespace {

// A view actor takes its members from CylinderActor and its interface from IStepView.
class ViewProbe : public CylinderActor, public IStepView {
public:
    void initialize() override {
        registerActor(ActorManager::PRIO_GROUND);
        registerGraphic(ActorManager::LAYER_MAIN);
    }
    // There is no step behind this probe, so a call to data() throws instead of returning a
    // reference to nothing.
    StepData& data() const override { throw std::logic_error("no step"); }
    IStepReflex* reflex() const override { return nullptr; }
    IItemView* getItemView() const override { return nullptr; }
    void onStepDataChangeState(const std::string&) override {}
    void on() override {}
    void crash() override {}
    void pulverize() override {}
    void spawn() override {}
};

TEST_F(Play, ARealViewActorServesTheLevelThroughItsInterfaces) {
    IActorManager& manager = *actors;
    IActor& added = manager.addObject(std::make_unique<ViewProbe>());
    // A cast sideways from IActor to IStepView, which works at run time because the object derives
    // from both. The pointer form gives null on failure, and the assertion stops the test before
    // it is used.
    auto* view = dynamic_cast<IStepView*>(&added);
    ASSERT_NE(view, nullptr);
    view->setRadius(40);
    view->setX(12);
    EXPECT_EQ(view->type(), "cylinder");
    EXPECT_EQ(view->scene(), &body);
    // Values set through IStepView land in the cylinder's own fields: 12 - 40 = -28.
    EXPECT_DOUBLE_EQ(dynamic_cast<CylinderActor&>(added).getXYBounds().x, -28);
    EXPECT_EQ(actors->groundPool().container().size(), 1u);
    // What the level sets on the view's graphic shows in the layer.
    view->graphic().setAlpha(0.5);
    EXPECT_DOUBLE_EQ(actors->mainLayerBackground()->getChildAt(0)->alpha(), 0.5);
}

}  // namespace
