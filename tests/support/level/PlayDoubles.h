// Test doubles of the play around the level model: pictures, actors, the actor manager, step
// and goal views, the actor factory, the game body, the rabbit and the game's media. Each
// records the calls it receives so tests can check what the level and behaviours asked for.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/IRabbitGameBody.h"
#include "game/actor/IActorGraphic.h"
#include "game/actor/IActorManager.h"
#include "game/actor/IBackgroundWater.h"
#include "game/actor/ISpotlight.h"
#include "game/actor/IGoalView.h"
#include "game/actor/IItemView.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/IRectangularActor.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/ILevelMedia.h"
#include "game/level/BlankPicture.h"
#include "game/level/Point.h"
#include "input/TouchInput.h"
#include "stage/TimeZone.h"
#include "support/level/PlayStatePrinters.h"

namespace testsupport {

using namespace rabbit;

// Declared ahead because actors point to their manager while the manager's class comes later; the
// actor methods that look inside it are therefore defined in the source file.
class FakeActorManager;

// A picture that keeps what it is given, children included, so tests can read it back.
class FakePicture : public BlankContainer {
public:
    using BlankContainer::BlankContainer;
};

// What every fake actor shares: a place, a graphic, a manager, a kind name for the tests.
class FakeActorCommon {
public:
    // Being polymorphic lets the manager reach this part from an IActor pointer with dynamic_cast,
    // although the two classes are unrelated by inheritance.
    virtual ~FakeActorCommon() = default;
    // Runs when the manager adds the actor (the real actors' initialize()).
    virtual void initialize() {}
    // The key that live() and added() match exactly. The concrete fakes set it in their
    // constructors; the plain cylinder and rectangular actors leave it empty unless a test fills
    // it.
    std::string kind;
    // Not owned, and null until the manager adds the actor. While it is null, the shared scene()
    // returns null and addObject() throws.
    FakeActorManager* manager = nullptr;
    // Only a mark: the actor stays in the manager's list, and readable by tests, until sweep()
    // removes it.
    bool vanished = false;
};

// Joins a game interface with the shared test state, so that one set of accessors serves all the
// actor interfaces. Setters store the value as given, without clamping or side effects, and a test
// reads back exactly what the code under test wrote.
template <class Base>
class FakeActorOf : public Base, public FakeActorCommon {
public:
    double x() const override { return x_; }
    void setX(double v) override { x_ = v; }
    double y() const override { return y_; }
    void setY(double v) override { y_ = v; }
    double z() const override { return z_; }
    void setZ(double v) override { z_ = v; }
    int prio() const override { return prio_; }
    void setPrio(int v) override { prio_ = v; }
    IActorGraphic& graphic() override { return graphic_; }
    IRabbitGameBody* scene() const override;
    IActor& addObject(std::unique_ptr<IActor> actor) override;
    void vanish() override { vanished = true; }
    bool exists() const override { return !vanished; }

    // Public so that tests can inspect the picture directly; graphic() hands out this same object,
    // not a copy.
    FakePicture graphic_;

protected:
    double x_ = 0, y_ = 0, z_ = 0;
    int prio_ = 0;
};

// Adds a size to the shared actor state. The defaults are a radius of 0 and a height of 1, so a
// fake that sets only its radius still has a height.
template <class Base>
class FakeCylinderOf : public FakeActorOf<Base> {
public:
    double radius() const override { return radius_; }
    void setRadius(double v) override { radius_ = v; }
    double height() const override { return height_; }
    void setHeight(double v) override { height_ = v; }

protected:
    double radius_ = 0, height_ = 1;
};

// A plain actor (effects, lights, sharks) that records what it was made as.
class FakeEffect : public FakeActorOf<IActor> {
public:
    // Inside the initializers, label and scale in the parentheses mean the parameters, not the
    // members of the same name. Kind belongs to a base class and so has to be set in the body.
    explicit FakeEffect(std::string k, std::string label = "", double scale = 1) : label(std::move(label)), scale(scale) {
        kind = std::move(k);
    }
    std::string type() const override { return ""; }
    std::string label;
    double scale;
};

class FakeCylinderActor : public FakeCylinderOf<ICylinderActor> {
public:
    // The height keeps its default of 1. The actor has no manager yet, so it can serve directly as
    // a collision body or a target without being in a play.
    FakeCylinderActor(double x, double y, double radius, double z = 0) {
        x_ = x;
        y_ = y;
        z_ = z;
        radius_ = radius;
    }
};

class FakeRectangularActor : public FakeActorOf<IRectangularActor> {
public:
    explicit FakeRectangularActor(Rect area) : area(area) {}
    Rect xyArea() const override { return area; }
    Rect area;
};

class FakeItemView : public FakeCylinderOf<IItemView> {
public:
    explicit FakeItemView(std::string item) : name_(std::move(item)) { kind = "ItemView"; }
    const std::string& name() const override { return name_; }
    const std::string& itemState() const override { return state_; }
    // Keeps both the latest state and the history. The initial STATE_FLOAT is not in the history,
    // so an empty states list means that no change was asked for.
    void changeItemState(const std::string& state) override {
        state_ = state;
        states.push_back(state);
    }
    std::vector<std::string> states;

private:
    std::string name_;
    std::string state_ = STATE_FLOAT;
};

class FakeStepReflex : public FakeCylinderOf<IStepReflex> {
public:
    FakeStepReflex() { kind = "StepReflex"; }
    // One factor goes to both axes of the graphic; the radius is left as it is.
    void setScale(double v) override {
        graphic_.setScaleX(v);
        graphic_.setScaleY(v);
    }
};

// Stands between a step and its behaviour: it binds itself to the step on construction, builds its
// reflex and item view when the manager adds it, and passes state changes on to the behaviour. It
// refers to the step without owning it, so the step must outlive its use.
class FakeStepView : public FakeCylinderOf<IStepView> {
public:
    // Copies the step's place and size once. Later changes to the step's fields reach the view
    // only when something calls its setters.
    explicit FakeStepView(StepData& step);
    void initialize() override;
    StepData& data() const override { return *step_; }
    IStepReflex* reflex() const override { return reflex_; }
    IItemView* getItemView() const override { return item_; }
    void onStepDataChangeState(const std::string& state) override;
    void on() override { bursts.push_back("on"); }
    void crash() override { bursts.push_back("crash"); }
    void pulverize() override { bursts.push_back("pulverize"); }
    void spawn() override { bursts.push_back("spawn"); }

    std::vector<std::string> stateChanges;
    // The on, crash, pulverize and spawn calls share one list, so their order relative to each
    // other can be checked too.
    std::vector<std::string> bursts;

private:
    StepData* step_;
    // Both pointers are borrowed: the manager owns the reflex and the item view. They are null
    // before initialize(), and the item pointer stays null for a step without an item.
    FakeStepReflex* reflex_ = nullptr;
    FakeItemView* item_ = nullptr;
};

class FakeGoalView : public FakeActorOf<IGoalView> {
public:
    // Binds the view to the goal and copies the goal's position once, in the same way as the step
    // view.
    explicit FakeGoalView(GoalData& goal);
    std::string type() const override { return ""; }
};

// Owns the added actors and keeps two records of them: the actors themselves, which shrink on a
// sweep, and the kinds ever added, which only grow through its methods.
class FakeActorManager : public IActorManager {
public:
    // The body is only stored here, not used, so a game body can pass itself while it is still
    // being constructed. Without a body, the actors' scene() is null.
    explicit FakeActorManager(IRabbitGameBody* body = nullptr) : body(body) {}
    IActor& addObject(std::unique_ptr<IActor> actor) override;
    // Drops the actors that vanished, as the real manager does at the end of a fixed step.
    void sweep();
    // Live (not vanished) actors made as that kind.
    std::vector<IActor*> live(const std::string& kind) const;
    // Counts additions, including actors that have since vanished or been swept. After adding two
    // "Smoke" effects and sweeping one away, added("Smoke") is still 2 while live("Smoke") holds
    // one.
    std::size_t added(const std::string& kind) const;

    IRabbitGameBody* body;
    std::vector<std::unique_ptr<IActor>> actors;
    // One entry for each addition, in order; an actor that is not one of these fakes is entered as
    // "?".
    std::vector<std::string> addedKinds;
};

// Makes a recording fake for each thing the game asks for. A made actor is in no list until the
// caller hands it to a manager, so a forgotten addObject() shows up as a missing kind. Splashes
// and smoke circles produce no actors at all and are only logged here.
class FakeActorFactory : public IPlayActorFactory {
public:
    std::unique_ptr<IStepView> newStepView(StepData& step) override { return std::make_unique<FakeStepView>(step); }
    std::unique_ptr<IGoalView> newGoalView(GoalData& goal) override { return std::make_unique<FakeGoalView>(goal); }
    std::unique_ptr<IActor> newGoalLineLight(double goalY) override {
        auto a = std::make_unique<FakeEffect>("GoalLineLight");
        a->setY(goalY);
        return a;
    }
    std::unique_ptr<IActor> newShark() override { return std::make_unique<FakeEffect>("Shark"); }
    std::unique_ptr<IActor> newReelGoalEffect() override { return std::make_unique<FakeEffect>("ReelGoalEffect"); }
    std::unique_ptr<IActor> newReelGimickEffect(const std::string& label, double scale) override {
        return std::make_unique<FakeEffect>("ReelGimickEffect", label, scale);
    }
    std::unique_ptr<IActor> newWaterImpact() override { return std::make_unique<FakeEffect>("WaterImpact"); }
    std::unique_ptr<IActor> newShockWave(double scale) override {
        // The empty label is needed to reach the third parameter; the scale is what a test reads
        // back.
        return std::make_unique<FakeEffect>("ShockWave", "", scale);
    }
    struct Splash {
        // Kept to identify which actor was meant. It is not owned, so it must not be dereferenced
        // once that actor has been destroyed.
        const ICylinderActor* actor;
        int count;
        double minSpeed, maxSpeed, minRise, maxRise;
    };
    void splashParticles(ICylinderActor& actor, int count, double minSpeed, double maxSpeed, double minRise,
                         double maxRise) override {
        // The order of these values has to match the members of Splash, because the aggregate is
        // filled by position.
        splashes.push_back({&actor, count, minSpeed, maxSpeed, minRise, maxRise});
    }
    struct Smoke {
        const IActor* actor;
        double radius;
        int count;
    };
    void circleSmoke(IActor& actor, double radius, int count) override { smokes.push_back({&actor, radius, count}); }
    std::unique_ptr<IBackgroundWater> newWater(const std::string& areaId) override;
    std::unique_ptr<ISpotlight> newSpotlight() override;
    std::unique_ptr<IActor> newFallingSnow() override { return std::make_unique<FakeEffect>("FallingSnow"); }
    // The actor the shadow belongs to is not recorded, so a test can tell that a shadow was made
    // but not for whom.
    std::unique_ptr<IActor> newShadow(IActor&) override { return std::make_unique<FakeEffect>("Shadow"); }
    std::unique_ptr<IActor> newJumpSmoke() override { return std::make_unique<FakeEffect>("JumpSmoke"); }
    std::unique_ptr<IActor> newSmoke(double vx, double vy) override { return moving("Smoke", vx, vy); }
    std::unique_ptr<IActor> newStarParticle(double vx, double vy) override { return moving("StarParticle", vx, vy); }
    std::unique_ptr<IActor> newWarpParticle(double vx, double vy) override { return moving("WarpParticle", vx, vy); }
    std::unique_ptr<IActor> newReelCommonEffect(const std::string& label) override {
        return std::make_unique<FakeEffect>("ReelCommonEffect", label);
    }
    std::unique_ptr<IActor> newFlashLight(double scale) override {
        return std::make_unique<FakeEffect>("FlashLight", "", scale);
    }
    std::unique_ptr<IActor> newRadialLight() override { return std::make_unique<FakeEffect>("RadialLight"); }
    std::unique_ptr<IActor> newCrossLight() override { return std::make_unique<FakeEffect>("CrossLight"); }
    std::unique_ptr<IActor> newPollenParticle(IActor&, double offsetX, double offsetY) override {
        // The label holds the offsets here, not a speed, in the same "x,y" text form.
        return moving("PollenParticle", offsetX, offsetY);
    }
    std::unique_ptr<IActor> newBalloonSmoke(double vx, double vy) override { return moving("BalloonSmoke", vx, vy); }
    // The speed of a moving effect is kept as its label "vx,vy".
    static std::unique_ptr<IActor> moving(const std::string& kind, double vx, double vy);
    std::vector<Splash> splashes;
    std::vector<Smoke> smokes;
};

// The water surface: records the dips, drops and ice it is given.
class FakeWater : public FakeActorOf<IBackgroundWater> {
public:
    explicit FakeWater(std::string area) : area(std::move(area)) { kind = "Water"; }
    std::string type() const override { return ""; }
    struct Shape {
        double x, y, width, height;
    };
    void addDip(double x, double y, double width, double height) override { dips.push_back({x, y, width, height}); }
    void addDrop(double x, double y, double width, double height) override { drops.push_back({x, y, width, height}); }
    // Freezing and thawing go into one list, so a freeze followed by a defreeze reads as "freeze",
    // "defreeze".
    void freeze() override { ice.push_back("freeze"); }
    void defreeze() override { ice.push_back("defreeze"); }
    // Draws nothing and leaves the sprite untouched; only the number of requests is kept.
    void drawSurface(platform::Sprite&) override { ++surfacesDrawn; }
    std::string area;
    std::vector<Shape> dips, drops;
    std::vector<std::string> ice;
    int surfacesDrawn = 0;
};

// The darkness overlay: records its lights.
class FakeSpotlight : public FakeActorOf<ISpotlight> {
public:
    FakeSpotlight() { kind = "Spotlight"; }
    std::string type() const override { return ""; }
    struct Light {
        // Null for a light at a fixed place, where x and y are its position. With a target, x and
        // y are the offsets from that actor.
        const IActor* target;
        double x, y, scaleX, scaleY, fadeIn;
    };
    void addLight(double x, double y, double scale, double fadeInSeconds) override {
        // The single scale fills both scaleX and scaleY, so uniform and stretched lights can be
        // compared in the same form.
        lights.push_back({nullptr, x, y, scale, scale, fadeInSeconds});
    }
    void addLightOnActor(IActor& target, double offsetX, double offsetY, double scaleX, double scaleY,
                         double fadeInSeconds) override {
        lights.push_back({&target, offsetX, offsetY, scaleX, scaleY, fadeInSeconds});
    }
    std::vector<Light> lights;
};

// The hub that behaviours reach through scene(). It lends out its own manager, factory, input and
// status object, while level and player are pointers that a test sets. Cuts, respawns, misses and
// freezes are only logged: none of them changes the state, moves the rabbit or costs a life, so a
// test must bring about such results itself.
class FakeGameBody : public IRabbitGameBody {
public:
    // The manager gets this body so that actors added to it find their scene. The body is still
    // under construction at that point, which is fine because the manager only keeps the pointer.
    FakeGameBody() : manager(this) {}
    IActorManager& actors() override { return manager; }
    IPlayActorFactory& actorFactory() override { return factory; }
    Level* level() const override { return levelPtr; }
    IPlayer* player() const override { return playerPtr; }
    const TimeZone& timeZone() const override { return *zone; }
    GameBodyState state() const override { return state_; }
    void changeState(GameBodyState s) override {
        // Takes the new state even when it equals the current one, and logs each request; two
        // calls with the same state leave two names.
        state_ = s;
        stateChanges.push_back(gameBodyStateName(s));
    }
    void applyItemCut(StepData& step) override { itemCuts.push_back(&step); }
    struct Spotlight {
        // Null when the light was asked for by position through addSpotlight(), which then stores
        // that position in the offset fields.
        const IActor* target;
        double offsetX, offsetY, scaleX, scaleY, fadeIn;
    };
    void addSpotlightOn(IActor& target, double offsetX, double offsetY, double scaleX, double scaleY,
                        double fadeInSeconds) override {
        spotlights.push_back({&target, offsetX, offsetY, scaleX, scaleY, fadeInSeconds});
    }
    void warpCut(StepData& partner) override { warpCuts.push_back(&partner); }
    void flowerSpawnCut(StepData& step) override { flowerCuts.push_back(&step); }
    // Returns the member itself, so what the game writes can be read back from levelStatus, and a
    // test can fill it beforehand.
    nlohmann::json& currentLevelStatus() override { return levelStatus; }
    TouchInput& input() override { return touch; }
    const std::string& areaId() const override { return area; }
    void action() override { ++actions; }
    void respawn() override { calls.push_back("respawn"); }
    void miss() override { calls.push_back("miss"); }
    void freeze() override { calls.push_back("freeze"); }
    void defreeze() override { calls.push_back("defreeze"); }
    void addWaterDrop(double x, double y, double width, double height) override {
        // Drops reuse the Dip type. The omitted last member is value-initialized, so prior is
        // false for a drop and carries no information.
        drops.push_back({x, y, width, height});
    }
    struct Dip {
        double x, y, width, height;
        bool prior;
    };
    void addWaterDip(double x, double y, double width, double height, bool prior) override {
        dips.push_back({x, y, width, height, prior});
    }
    void addSpotlight(double x, double y, double scale, double fadeInSeconds) override {
        spotlights.push_back({nullptr, x, y, scale, scale, fadeInSeconds});
    }
    void spendUsedItem(const std::string& itemId) override { spentItems.push_back(itemId); }
    struct Sent {
        std::string type;
        // The payload is held with its own type; reading it back takes a std::any_cast to exactly
        // the type that was sent.
        std::any data;
    };
    void deliverGameEvent(const std::string& type, std::any data) override { events.push_back({type, std::move(data)}); }
    // The names of the events sent so far.
    std::vector<std::string> eventNames() const;

    FakeActorManager manager;
    FakeActorFactory factory;
    // Null until a test sets them, as PlayFixture does in its constructor. Neither the level nor
    // the player is owned.
    Level* levelPtr = nullptr;
    IPlayer* playerPtr = nullptr;
    // Points at a shared time zone object; a test selects another by changing the pointer, and the
    // pointer must not be null when timeZone() is called.
    const TimeZone* zone = &TimeZone::EVENING;
    GameBodyState state_ = GameBodyState::Jump;
    // The names of the states changed to.
    std::vector<std::string> stateChanges;
    std::vector<StepData*> itemCuts;
    std::vector<Spotlight> spotlights;
    std::vector<StepData*> warpCuts;
    std::vector<StepData*> flowerCuts;
    nlohmann::json levelStatus = nlohmann::json::object();
    TouchInput touch;
    std::string area = "AREA1";
    int actions = 0;
    // Respawn, miss, freeze and defreeze in the order they came.
    std::vector<std::string> calls;
    std::vector<Dip> dips;
    std::vector<Dip> drops;
    std::vector<std::string> spentItems;
    std::vector<Sent> events;
};

// A rabbit without physics: speeds, state and life are plain values, and requests such as landing,
// turning or floating are logged or counted without moving it. Some answers are derived from the
// logs, so the landing step, isSafe() and the respawn step id follow the latest recorded call.
class FakePlayer : public FakeCylinderOf<IPlayer> {
public:
    explicit FakePlayer(IRabbitGameBody* body = nullptr) : body_(body) {
        kind = "Player";
        radius_ = 30;
    }
    bool isDefreezing() const override { return defreezing; }
    bool defreezing = false;
    // Uses the body given at construction instead of the manager's, so the rabbit has a scene
    // without being added to a play. addObject() is not overridden and still needs a manager.
    IRabbitGameBody* scene() const override { return body_; }
    double vx() const override { return vx_; }
    void setVx(double v) override { vx_ = v; }
    double vy() const override { return vy_; }
    void setVy(double v) override { vy_ = v; }
    double vz() const override { return vz_; }
    void setVz(double v) override { vz_ = v; }
    std::optional<std::string> item() const override { return item_; }
    bool isItemFromMenu() const override { return fromMenu; }
    // Records the step but leaves position, speed and player state alone. Since getLandingStep()
    // reads the last entry, this call also decides what isSafe() answers.
    void landOn(StepData& step) override { landedOn.push_back(&step); }
    void changePlayerState(PlayerState state, bool execute) override {
        state_ = state;
        // The state is taken at once whatever execute says; the flag only changes the logged text.
        playerStates.push_back(std::string(playerStateName(state)) + (execute ? "" : "(no run)"));
    }
    PlayerState getPlayerState() const override { return state_; }
    void startFallIfStanding() override { ++fallStarts; }
    void updateRespawnPoint(StepData& step) override { respawnPoints.push_back(&step); }
    void setJumpRate(double rate) override { jumpRates.push_back(rate); }
    void rotateDelta(double degrees) override { turns.push_back(degrees); }
    void addJumpSmoke() override { effects.push_back("jumpSmoke"); }
    // The number is written with six decimals, so a scale of 1.5 is logged as "shockWave
    // 1.500000".
    void addShockWave(double scale) override { effects.push_back("shockWave " + std::to_string(scale)); }
    void setFloatTapCount(int taps) override { floatTapCount = taps; }
    // The speed is stored in a Point, so x and y of an entry in stars are vx and vy, not a place.
    void addStarParticle(double vx, double vy) override { stars.push_back({vx, vy}); }
    void spendItemTemp() override { ++itemsSpent; }
    void paralizeInAir(int steps) override { paralyses.push_back(steps); }
    void cancelFloat() override { ++floatsCancelled; }
    // The latest step landed on, or null before the first landing. A jump does not clear it,
    // because changing the state leaves landedOn untouched.
    StepData* getLandingStep() const override { return landedOn.empty() ? nullptr : landedOn.back(); }
    void show() override { modelShown = true; }
    void hide() override { modelShown = false; }
    bool isSafe() const override;
    void addSmoke(double vx, double vy) override { effects.push_back("smoke " + std::to_string(vx) + "," + std::to_string(vy)); }
    int life() const override { return lives; }
    void setLife(int v) override { lives = v; }
    // No method here raises this count; a test sets misses directly.
    int missCount() const override { return misses; }
    double preX() const override { return preX_; }
    double preY() const override { return preY_; }
    // Makes the previous position equal to the current one, so the movement between them becomes
    // zero.
    void normalizePosition() override {
        preX_ = x_;
        preY_ = y_;
    }
    bool slept() const override { return asleep; }
    std::int32_t getRespawnStepUniqueId() const override;
    // Independent of updateRespawnPoint(), which only extends the respawnPoints list; a test that
    // needs a point here sets respawnPoint itself.
    std::optional<Point> getRespawnPoint() const override { return respawnPoint; }
    const PlayerRespawnStatus& respawnStatus() const override { return respawnStatus_; }
    std::optional<std::string> getTempSpentItem() const override { return tempSpent; }
    // Leaves the previous position as it was: after place(10, 20) on a new rabbit, preX() and
    // preY() are still 0. Call normalizePosition() as well when no movement is wanted. An omitted
    // z puts the rabbit at 0, whatever height it had.
    void place(double x, double y, double z = 0) {
        x_ = x;
        y_ = y;
        z_ = z;
    }

    std::optional<std::string> item_;
    bool fromMenu = false;
    double vx_ = 0, vy_ = 0, vz_ = 0;
    PlayerState state_ = PlayerState::Jump;
    // Steps are kept by pointer, oldest first, and repeated landings are kept as repeats; the
    // steps must outlive their use here.
    std::vector<StepData*> landedOn;
    // The names of the states changed to, "(no run)" after those whose first step waits.
    std::vector<std::string> playerStates;
    std::vector<StepData*> respawnPoints;
    int fallStarts = 0;
    std::vector<double> jumpRates;
    std::vector<double> turns;
    std::vector<std::string> effects;
    int floatTapCount = 0;
    std::vector<Point> stars;
    int itemsSpent = 0;
    std::vector<int> paralyses;
    int floatsCancelled = 0;
    bool modelShown = true;
    int lives = 3;
    int misses = 0;
    double preX_ = 0, preY_ = 0;
    bool asleep = false;
    std::optional<Point> respawnPoint;
    PlayerRespawnStatus respawnStatus_;
    std::optional<std::string> tempSpent;

private:
    IRabbitGameBody* body_;
};

// The game's media for tests: JSON assets by name, recorded pictures and sounds.
class FakeLevelMedia : public ILevelMedia {
public:
    // An unknown name gives an empty optional, so a test provides just the assets it needs by
    // filling the json map.
    std::optional<nlohmann::json> getJSON(const std::string& name) override;
    std::shared_ptr<IPicture> getClip(const std::string& name) override;
    // Logged as "name#frame", so frame 2 of "step" appears as "step#2" in images; clips are logged
    // by name alone in a separate list.
    std::shared_ptr<IPicture> getImage(const std::string& name, int frame) override;
    std::shared_ptr<IActorGraphic> newContainer() override { return std::make_shared<FakePicture>(); }
    void playSound(const std::string& soundId) override { sounds.push_back(soundId); }
    void playMusic(const std::string& name) override { music.push_back(name); }
    std::shared_ptr<MotionController> getModel3D(const std::string& name) override {
        auto it = models.find(name);
        // A name the test did not register gives null, and the request is not logged. A registered
        // model is shared, so each request for it gets the same controller.
        return it == models.end() ? nullptr : it->second;
    }

    std::map<std::string, nlohmann::json> json;
    std::vector<std::string> clips;
    std::vector<std::string> images;
    std::vector<std::string> sounds;
    std::vector<std::string> music;
    // Rabbit models by name, given by the test.
    std::map<std::string, std::shared_ptr<MotionController>> models;
};

// Installs media for the lifetime of a test and puts the previous back.
class ScopedLevelMedia {
public:
    // Install and restore form a pair, so nested scopes must end in reverse order; otherwise an
    // older medium would be put back over a newer one.
    ScopedLevelMedia();
    ~ScopedLevelMedia();
    // A copy would restore the previous media a second time when it is destroyed, so copying is
    // ruled out.
    ScopedLevelMedia(const ScopedLevelMedia&) = delete;
    ScopedLevelMedia& operator=(const ScopedLevelMedia&) = delete;
    FakeLevelMedia& operator*() { return *media_; }
    FakeLevelMedia* operator->() { return media_.get(); }

private:
    // Shared with the installed slot, while the arrow and star operators give the test the
    // concrete fake to fill and inspect.
    std::shared_ptr<FakeLevelMedia> media_;
    // Held for the whole scope, so media installed earlier stay alive until the destructor puts
    // them back.
    std::shared_ptr<ILevelMedia> previous_;
};

}  // namespace testsupport
