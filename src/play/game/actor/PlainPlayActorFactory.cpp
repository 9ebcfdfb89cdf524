/*
 * Supplies a play with actors that follow the level data but bring no pictures of their own: views
 * copy their place from the data, one-shot effects vanish at their first step, and requests for
 * splashes and circles of smoke do nothing. A step view leads the others: it binds itself to its
 * StepData on construction, then in initialize adds a reflection and, if the step offers one, an
 * item, which reach back to the view and the step through raw pointers. The step's behaviour still
 * gets its init, update and state calls, so logic that hangs on them runs.
 */
#include "game/actor/PlainPlayActorFactory.h"

#include "game/actor/ActorManager.h"
#include "game/actor/CylinderActor.h"
#include "game/actor/IBackgroundWater.h"
#include "game/actor/IGoalView.h"
#include "game/actor/IItemView.h"
#include "game/actor/ISpotlight.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/level/GoalData.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"

namespace rabbit {

namespace {

// An effect without a picture: it is over at its first step.
class PlainEffect final : public Actor {
public:
    // Registers like a drawn effect, so a caller can place it and add it in the same way before
    // its first step ends it.
    void initialize() override {
        registerActor(ActorManager::PRIO_EFFECT);
        registerGraphic(ActorManager::LAYER_MAIN);
    }
    void main() override { vanish(); }
};

// Scenery that stays for the whole play and draws nothing of its own (sharks, goal lights, snow).
class PlainFixture final : public Actor {
public:
    // Only the pointer is kept, not a copy of the text, so the name must outlive the fixture; the
    // factory passes ActorManager constants.
    explicit PlainFixture(const char* pool) : pool_(pool) {}
    void initialize() override { registerActor(pool_); }

private:
    const char* pool_;
};

// Holds no placement logic: the step's behaviour moves and scales it through onReflexUpdate. The
// view must outlive its last main, which is why PlainStepView::vanish takes the reflection with
// it.
class PlainReflex final : public CylinderActor, public IStepReflex {
public:
    explicit PlainReflex(IStepView& view) : view_(&view) {}
    void initialize() override {
        registerActor(ActorManager::PRIO_EFFECT);
        registerGraphic(ActorManager::LAYER_WATER);
    }
    void main() override { view_->data().behavior().onReflexUpdate(*this, *view_); }
    void setScale(double v) override {
        graphic().setScaleX(v);
        graphic().setScaleY(v);
    }

private:
    IStepView* view_;
};

// Keeps an item's id and state for the game logic and stays at its step's x and y. The height is
// not copied from the step, and a change of state is stored without any effect of its own.
class PlainItemView final : public CylinderActor, public IItemView {
public:
    PlainItemView(StepData& step, std::string item) : step_(&step), name_(std::move(item)) {}
    void initialize() override {
        registerActor(ActorManager::PRIO_EFFECT);
        registerGraphic(ActorManager::LAYER_MAIN);
    }
    void main() override {
        // An item being taken flies to the rabbit on its own.
        if (state_ == STATE_APPLYING) return;
        x_ = step_->x;
        y_ = step_->y;
    }
    const std::string& name() const override { return name_; }
    const std::string& itemState() const override { return state_; }
    void changeItemState(const std::string& state) override { state_ = state; }

private:
    StepData* step_;
    std::string name_;
    // Starts afloat, so main follows the step from the first call until the state becomes
    // STATE_APPLYING.
    std::string state_ = STATE_FLOAT;
};

// Owns neither its step nor its two companions: the step is borrowed, and the reflection and item
// are handed to addObject, with raw pointers kept for later calls.
class PlainStepView final : public CylinderActor, public IStepView {
public:
    // Binding here lets the step reach its view before initialize, and the first follow gives the
    // view a valid place and size by then.
    explicit PlainStepView(StepData& step) : step_(&step) {
        step.bind(*this);
        follow();
    }
    void initialize() override {
        registerActor(ActorManager::PRIO_GROUND);
        registerGraphic(ActorManager::LAYER_MAIN);
        step_->behavior().onViewInit(*this);
        auto reflex = std::make_unique<PlainReflex>(*this);
        reflex_ = reflex.get();
        addObject(std::move(reflex));
        // PlainReflex::initialize only registers, so the behaviour's setup of the reflection is
        // called from here, after it has been added.
        step_->behavior().onReflexInit(*reflex_, *this);
        // The item is read once: a step without one at this point keeps a null item_, and
        // getItemView returns null for it.
        if (step_->item) {
            auto item = std::make_unique<PlainItemView>(*step_, *step_->item);
            item_ = item.get();
            addObject(std::move(item));
        }
    }
    // The data is copied first, so that the behaviour works on the current place and whatever it
    // changes in the view stands until the next step.
    void main() override {
        follow();
        step_->behavior().onViewUpdate(*this);
    }
    // Passes the end on to both companions, since the reflection would otherwise go on calling
    // through its pointer to this view. Either may be null if initialize has not run or the step
    // has no item.
    void vanish() override {
        Actor::vanish();
        if (reflex_) reflex_->vanish();
        if (item_) item_->vanish();
    }
    double top() const override { return step_->behavior().viewTop(); }
    Point getGraphicCriterion() const override { return step_->behavior().getGraphicCriterion(); }

    StepData& data() const override { return *step_; }
    IStepReflex* reflex() const override { return reflex_; }
    IItemView* getItemView() const override { return item_; }
    // A change that arrives between the binding and initialize finds no reflection and is dropped,
    // because the behaviour's call needs both actors.
    void onStepDataChangeState(const std::string& state) override {
        if (reflex_) step_->behavior().onStepChangeState(state, *this, *reflex_);
    }
    void on() override {}
    void crash() override {}
    void pulverize() override {}
    void spawn() override {}

private:
    // Size is copied along with place, so a step that grows or shrinks during play is matched at
    // the next main.
    void follow() {
        x_ = step_->x;
        y_ = step_->y;
        z_ = step_->z;
        radius_ = step_->radius;
        height_ = step_->height;
    }

    StepData* step_;
    PlainReflex* reflex_ = nullptr;
    PlainItemView* item_ = nullptr;
};

// Works like the step view but without companions or behaviour calls: it binds on construction and
// then copies the goal's place, with no size to follow.
class PlainGoalView final : public Actor, public IGoalView {
public:
    explicit PlainGoalView(GoalData& goal) : goal_(&goal) {
        goal.bind(*this);
        follow();
    }
    void initialize() override {
        registerActor(ActorManager::PRIO_GROUND);
        registerGraphic(ActorManager::LAYER_BG);
    }
    void main() override { follow(); }

private:
    void follow() {
        x_ = goal_->x;
        y_ = goal_->y;
        z_ = goal_->z;
    }
    GoalData* goal_;
};

// Registered so that it lives on the stage as the drawn water does, while dips, drops and freezing
// leave no trace; callers need not ask which water they have.
class PlainWater final : public Actor, public IBackgroundWater {
public:
    void initialize() override {
        registerActor(ActorManager::PRIO_GROUND);
        registerGraphic(ActorManager::LAYER_BG);
    }
    void addDip(double, double, double, double) override {}
    void addDrop(double, double, double, double) override {}
    void freeze() override {}
    void defreeze() override {}
    void drawSurface(platform::Sprite&) override {}
};

// Accepts lights and forgets them; no reference to an actor passed to addLightOnActor is kept.
class PlainSpotlight final : public Actor, public ISpotlight {
public:
    void initialize() override {
        registerActor(ActorManager::PRIO_GROUND);
        registerGraphic(ActorManager::LAYER_SCREEN);
    }
    void addLight(double, double, double, double) override {}
    void addLightOnActor(IActor&, double, double, double, double, double) override {}
};

// Follows its target on the ground; the target sets the height.
class PlainShadow final : public CylinderActor {
public:
    // The target is borrowed and read in every main, so it must outlive the shadow's last step.
    explicit PlainShadow(IActor& target) : target_(&target) { prio_ = -1; }
    void initialize() override {
        registerActor(ActorManager::PRIO_EFFECT);
        registerGraphic(ActorManager::LAYER_MAIN);
    }
    void main() override {
        x_ = target_->x();
        y_ = target_->y();
    }

private:
    IActor* target_;
};

}  // namespace

std::unique_ptr<IStepView> PlainPlayActorFactory::newStepView(StepData& step) { return std::make_unique<PlainStepView>(step); }
std::unique_ptr<IGoalView> PlainPlayActorFactory::newGoalView(GoalData& goal) { return std::make_unique<PlainGoalView>(goal); }
// The goal's y is dropped, as the fixture has no place to show.
std::unique_ptr<IActor> PlainPlayActorFactory::newGoalLineLight(double) {
    return std::make_unique<PlainFixture>(ActorManager::PRIO_GROUND);
}
// Sharks register under PRIO_SYSTEM, whereas the goal lights and the snow use PRIO_GROUND.
std::unique_ptr<IActor> PlainPlayActorFactory::newShark() { return std::make_unique<PlainFixture>(ActorManager::PRIO_SYSTEM); }
std::unique_ptr<IActor> PlainPlayActorFactory::newReelGoalEffect() { return std::make_unique<PlainEffect>(); }
// Label and scale are ignored: no timeline is played, so the effect ends at its first step
// whatever was asked for.
std::unique_ptr<IActor> PlainPlayActorFactory::newReelGimickEffect(const std::string&, double) {
    return std::make_unique<PlainEffect>();
}
std::unique_ptr<IActor> PlainPlayActorFactory::newWaterImpact() { return std::make_unique<PlainEffect>(); }
std::unique_ptr<IActor> PlainPlayActorFactory::newShockWave(double) { return std::make_unique<PlainEffect>(); }
// No actors are added here, so a count of 20 costs the same as 0.
void PlainPlayActorFactory::splashParticles(ICylinderActor&, int, double, double, double, double) {}
void PlainPlayActorFactory::circleSmoke(IActor&, double, int) {}
// One water serves all areas; the area id makes no difference here.
std::unique_ptr<IBackgroundWater> PlainPlayActorFactory::newWater(const std::string&) { return std::make_unique<PlainWater>(); }
std::unique_ptr<ISpotlight> PlainPlayActorFactory::newSpotlight() { return std::make_unique<PlainSpotlight>(); }
std::unique_ptr<IActor> PlainPlayActorFactory::newFallingSnow() { return std::make_unique<PlainFixture>(ActorManager::PRIO_GROUND); }
std::unique_ptr<IActor> PlainPlayActorFactory::newShadow(IActor& target) { return std::make_unique<PlainShadow>(target); }
std::unique_ptr<IActor> PlainPlayActorFactory::newJumpSmoke() { return std::make_unique<PlainEffect>(); }
// The speeds are dropped for this and the other particles, since they are gone before they could
// travel.
std::unique_ptr<IActor> PlainPlayActorFactory::newSmoke(double, double) { return std::make_unique<PlainEffect>(); }
std::unique_ptr<IActor> PlainPlayActorFactory::newStarParticle(double, double) { return std::make_unique<PlainEffect>(); }
std::unique_ptr<IActor> PlainPlayActorFactory::newWarpParticle(double, double) { return std::make_unique<PlainEffect>(); }
std::unique_ptr<IActor> PlainPlayActorFactory::newReelCommonEffect(const std::string&) { return std::make_unique<PlainEffect>(); }
std::unique_ptr<IActor> PlainPlayActorFactory::newFlashLight(double) { return std::make_unique<PlainEffect>(); }
std::unique_ptr<IActor> PlainPlayActorFactory::newRadialLight() { return std::make_unique<PlainEffect>(); }
std::unique_ptr<IActor> PlainPlayActorFactory::newCrossLight() { return std::make_unique<PlainEffect>(); }
std::unique_ptr<IActor> PlainPlayActorFactory::newPollenParticle(IActor&, double, double) {
    return std::make_unique<PlainEffect>();
}
std::unique_ptr<IActor> PlainPlayActorFactory::newBalloonSmoke(double, double) { return std::make_unique<PlainEffect>(); }

}  // namespace rabbit
