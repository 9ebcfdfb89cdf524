/*
 * Runs a stage play step by step and notes what it does. The constructor builds the body over a
 * recording factory and subscribes to its events; each step() runs the body once, and the events
 * sent meanwhile pile up in `events`. Touches go straight to the body's input and are played out
 * by the steps after them. On top of these, jumpToNextStep() picks a target and a pull, and
 * playToClear() repeats it until the clear event. The recording actors write into lists shared
 * with the factory.
 */
#include "support/level/GamePlay.h"

#include <algorithm>
#include <cmath>

#include "game/GameEvent.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IBackgroundWater.h"
#include "game/actor/ISpotlight.h"
#include "game/actor/player/Player.h"
#include "game/level/GoalData.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "input/TouchInput.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "stage/GameKind.h"

namespace testsupport {

using namespace rabbit;

namespace {
// The constructor listens for these names only; an event missing here never reaches `events`, and
// eventsOf() would return nothing for it.
const char* const EVENT_NAMES[] = {GameEvent::Miss::NAME,          GameEvent::Respawned::NAME,        GameEvent::OverGoal::NAME,
                                   GameEvent::Goal::NAME,          GameEvent::Clear::NAME,            GameEvent::CutsceneIn::NAME,
                                   GameEvent::CutsceneOut::NAME,  GameEvent::GameStart::NAME,       GameEvent::PurchaseItem::NAME,
                                   GameEvent::PurchaseItemFromMenu::NAME, GameEvent::UseItem::NAME, GameEvent::ItemEnd::NAME,
                                   GameEvent::AutosaveRequired::NAME, GameEvent::ItemTutorial::NAME};
// Shortens the six decimals of to_string so that the records read well: 0.700000 becomes 0.7, and
// 20.000000 loses its zeros, then the bare dot, to give 20. A tiny negative value comes out as -0
// and is turned into 0.
std::string num(double v) {
    std::string t = std::to_string(v);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t == "-0" ? "0" : t;
}

// Stands in for the water surface: draws nothing and writes each call into a record it shares with
// the factory, so a test can still read it after the play has destroyed the actor.
class RecordingWater final : public Actor, public IBackgroundWater {
public:
    explicit RecordingWater(std::shared_ptr<RecordingPlayFactory::WaterRecord> record) : record_(std::move(record)) {}
    void initialize() override {
        registerActor(ActorManager::PRIO_GROUND);
        registerGraphic(ActorManager::LAYER_BG);
    }
    void addDip(double x, double y, double w, double h) override { record_->dips.push_back({x, y, w, h}); }
    void addDrop(double x, double y, double w, double h) override { record_->drops.push_back({x, y, w, h}); }
    void freeze() override { record_->ice.push_back("freeze"); }
    void defreeze() override { record_->ice.push_back("defreeze"); }
    void drawSurface(platform::Sprite&) override {}

private:
    std::shared_ptr<RecordingPlayFactory::WaterRecord> record_;
};

class RecordingSpotlight final : public Actor, public ISpotlight {
public:
    explicit RecordingSpotlight(std::shared_ptr<std::vector<RecordingPlayFactory::Light>> lights)
        : lights_(std::move(lights)) {}
    void initialize() override {
        registerActor(ActorManager::PRIO_GROUND);
        registerGraphic(ActorManager::LAYER_SCREEN);
    }
    void addLight(double x, double y, double scale, double fadeIn) override {
        lights_->push_back({nullptr, x, y, scale, scale, fadeIn});
    }
    // Only the target's address is kept. A test may compare it at any time but may follow it only
    // while that actor lives.
    void addLightOnActor(IActor& target, double ox, double oy, double sx, double sy, double fadeIn) override {
        lights_->push_back({&target, ox, oy, sx, sy, fadeIn});
    }

private:
    std::shared_ptr<std::vector<RecordingPlayFactory::Light>> lights_;
};

}  // namespace

// Every spotlight of this factory adds to the same list, so lights from several of them stand
// together in the order of the calls.
std::unique_ptr<ISpotlight> RecordingPlayFactory::newSpotlight() { return std::make_unique<RecordingSpotlight>(lights); }

std::unique_ptr<IActor> RecordingPlayFactory::newWaterImpact() {
    made.push_back("WaterImpact");
    return PlainPlayActorFactory::newWaterImpact();
}
std::unique_ptr<IActor> RecordingPlayFactory::newShockWave(double scale) {
    made.push_back("ShockWave " + num(scale));
    return PlainPlayActorFactory::newShockWave(scale);
}
// Here and in circleSmoke() the call is recorded and nothing is made, unlike the new... methods,
// which go on to the plain factory.
void RecordingPlayFactory::splashParticles(ICylinderActor&, int count, double minSpeed, double maxSpeed, double minRise,
                                           double maxRise) {
    made.push_back("splash " + std::to_string(count) + " " + num(minSpeed) + "," + num(maxSpeed) + " " + num(minRise) +
                   "," + num(maxRise));
}
void RecordingPlayFactory::circleSmoke(IActor&, double radius, int count) {
    made.push_back("circleSmoke " + num(radius) + " " + std::to_string(count));
}
std::unique_ptr<IBackgroundWater> RecordingPlayFactory::newWater(const std::string& areaId) {
    waterArea = areaId;
    return std::make_unique<RecordingWater>(water);
}
std::unique_ptr<IActor> RecordingPlayFactory::newJumpSmoke() {
    made.push_back("JumpSmoke");
    return PlainPlayActorFactory::newJumpSmoke();
}
std::unique_ptr<IActor> RecordingPlayFactory::newSmoke(double vx, double vy) {
    made.push_back("Smoke " + num(vx) + "," + num(vy));
    return PlainPlayActorFactory::newSmoke(vx, vy);
}
std::unique_ptr<IActor> RecordingPlayFactory::newStarParticle(double vx, double vy) {
    made.push_back("StarParticle " + num(vx) + "," + num(vy));
    return PlainPlayActorFactory::newStarParticle(vx, vy);
}
// The speed is left out of the text, so tests can count these particles but not check how they
// fly.
std::unique_ptr<IActor> RecordingPlayFactory::newWarpParticle(double vx, double vy) {
    made.push_back("WarpParticle");
    return PlainPlayActorFactory::newWarpParticle(vx, vy);
}
std::unique_ptr<IActor> RecordingPlayFactory::newReelCommonEffect(const std::string& label) {
    made.push_back("ReelCommonEffect " + label);
    return PlainPlayActorFactory::newReelCommonEffect(label);
}
std::unique_ptr<IActor> RecordingPlayFactory::newFlashLight(double scale) {
    made.push_back("FlashLight " + num(scale));
    return PlainPlayActorFactory::newFlashLight(scale);
}
std::unique_ptr<IActor> RecordingPlayFactory::newRadialLight() {
    made.push_back("RadialLight");
    return PlainPlayActorFactory::newRadialLight();
}
std::unique_ptr<IActor> RecordingPlayFactory::newCrossLight() {
    made.push_back("CrossLight");
    return PlainPlayActorFactory::newCrossLight();
}
std::unique_ptr<IActor> RecordingPlayFactory::newPollenParticle(IActor& parent, double offsetX, double offsetY) {
    made.push_back("PollenParticle");
    return PlainPlayActorFactory::newPollenParticle(parent, offsetX, offsetY);
}
std::unique_ptr<IActor> RecordingPlayFactory::newBalloonSmoke(double vx, double vy) {
    made.push_back("BalloonSmoke " + num(vx) + "," + num(vy));
    return PlainPlayActorFactory::newBalloonSmoke(vx, vy);
}
// rfind from position 0 matches at the very start only: "Smoke" counts "Smoke -7,0" but not
// "JumpSmoke". An empty prefix counts everything.
int RecordingPlayFactory::count(const std::string& prefix) const {
    int n = 0;
    for (const auto& m : made) n += m.rfind(prefix, 0) == 0;
    return n;
}

GamePlay::GamePlay(const nlohmann::json& map, const GameProgressSaveData* record, RabbitGameBody::Options options,
                   const TimeZone& zone, const std::string& area)
    : background(std::make_shared<platform::Sprite>()),
      foreground(std::make_shared<platform::Sprite>()),
      node("1-1", area, std::nullopt, zone, 0, 0, "1-1", GameKind::NORMAL, 60, 5),
      body_() {
    // When the options bring their own factory, the member `factory` is not used by the play and
    // its lists stay empty.
    if (!options.factory) options.factory = factory;
    body_ = std::make_unique<RabbitGameBody>(background, foreground, node, map, record, std::move(options));
    // The listeners come after the body is built, so events sent during its construction are not
    // in `events`.
    for (const char* name : EVENT_NAMES) {
        body_->addEventListener(name, [this](platform::Event& e) { events.push_back({e.type(), e.data()}); });
    }
}

GamePlay::~GamePlay() = default;

Player& GamePlay::rabbit() const {
    auto* p = dynamic_cast<Player*>(body_->player());
    if (!p) throw std::logic_error("the play's rabbit is not the game's Player");
    return *p;
}

void GamePlay::step(int n) {
    for (int i = 0; i < n; ++i) {
        body_->main();
        ++stepsRun;
    }
}

// A condition that holds beforehand still costs one step, so success returns at least 1; a limit
// of 0 returns -1 without stepping.
int GamePlay::stepUntil(const std::function<bool()>& done, int limit) {
    for (int i = 1; i <= limit; ++i) {
        step();
        if (done()) return i;
    }
    return -1;
}

void GamePlay::press(double x, double y) {
    touchX_ = x;
    touchY_ = y;
    body_->input().onTouch(TouchInput::Phase::Began, {x, y}, {x, y});
}

void GamePlay::moveTo(double x, double y) {
    touchX_ = x;
    touchY_ = y;
    body_->input().onTouch(TouchInput::Phase::Moved, {x, y}, {x, y});
}

// Lifts the finger where the last press() or moveTo() left it, which is why both store their
// point.
void GamePlay::release() { body_->input().onTouch(TouchInput::Phase::Ended, {touchX_, touchY_}, {touchX_, touchY_}); }

// Takes five steps in all. The rabbit's place is read once, before the press, so the pull is
// measured from there: a dy of 120 moves the finger to y + 60, then to y + 120.
void GamePlay::aimAndRelease(double dx, double dy) {
    IPlayer& r = *body_->player();
    const double x = r.x(), y = r.y();
    press(x, y);
    step(2);
    moveTo(x + dx / 2, y + dy / 2);
    step();
    moveTo(x + dx, y + dy);
    step();
    release();
    step();
}

bool GamePlay::jumpToNextStep() {
    RabbitGameBody& b = *body_;
    IPlayer& r = *b.player();
    if (b.state() != GameBodyState::Neutral || r.getPlayerState() != PlayerState::Stand) return false;
    // The camera still catching up would move the rabbit under the finger.
    if (b.autoScrollSpeed() > 0.05) return false;
    const double x = r.x(), y = r.y();
    double tx = 0, ty = 0;
    bool found = false;
    // Ahead means a smaller y. Of the landable steps more than 40 units ahead, the one with the
    // largest y is the nearest: from y = 0, steps at -30, -380 and -800 give -380. The margin
    // keeps out the step the rabbit stands on.
    for (StepData* s : b.level()->getAllSteps()) {
        if (s->ghost || s->y >= y - 40 || !s->behavior().isLandable()) continue;
        if (!found || s->y > ty) {
            tx = s->x;
            ty = s->y;
            found = true;
        }
    }
    // With no step left, aims 150 units beyond the goal line, so that the jump crosses it.
    if (!found) {
        GoalData* goal = b.level()->getGoal();
        tx = goal->x;
        ty = goal->y - 150;
    }
    // The touch lies on the far side of the rabbit from the target; pulls are tried over the whole
    // range and the one landing nearest the target wins.
    const double len = std::hypot(tx - x, ty - y);
    const double ux = (tx - x) / len, uy = (ty - y) / len;
    // Length of the unit direction with y weighted by COMP. Dividing p by it gives a pull whose
    // weighted length is p; straight ahead that is p / COMP on the screen.
    const double perGround = std::hypot(ux, uy * Actor::COMP);
    double best = -1, bestMiss = 0;
    for (double p = Player::MIN_TAIL_DISTANCE * Actor::COMP; p <= Player::MAX_TAIL_DISTANCE; p += 1) {
        const double k = p / perGround;
        // The mud slows every jump made from it.
        const double rate = rabbit().jumpPowerRate();
        // These speeds have to agree with what the Player makes of the same pull on release, or
        // the predicted landing is not the real one. Before the rate, a pull of 90 gives vz = -90
        // / 18 - 10 = -15, and max() stops it from going beyond -JUMP_POWER.
        const double vx = k * ux / Player::JUMP_SPEED_DIV * rate, vy = k * uy / Player::JUMP_SPEED_DIV * rate;
        const double vz = std::max(-p / 18 - 10, -Player::JUMP_POWER) * rate;
        const Point end = Player::predictLanding(x, y, vx, vy, vz);
        const double miss = std::hypot(end.x - tx, (end.y - ty) * Actor::COMP);
        if (best < 0 || miss < bestMiss) {
            best = p;
            bestMiss = miss;
        }
    }
    const double k = best / perGround;
    // The signs turn the pull away from the target: for one straight ahead (uy = -1) the finger
    // moves towards larger y.
    aimAndRelease(-k * ux, -k * uy);
    return true;
}

// Counts by stepsRun because a jump takes five steps and a plain turn one. The limit is checked
// between turns, so a jump begun at 99 of 100 can end at 104. A clear event from an earlier call
// also ends the run, after its first turn.
int GamePlay::playToClear(int limit) {
    const int first = stepsRun;
    while (stepsRun - first < limit) {
        if (!jumpToNextStep()) step();
        if (!eventsOf<GameEvent::Clear>().empty()) return stepsRun - first;
    }
    return -1;
}

std::vector<std::string> GamePlay::eventNames() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
}

// The pointers lead into `events`, which may move its contents when another event arrives: use
// them before the next step. eventsOf() returns payloads of its own instead.
std::vector<const GamePlay::Sent*> GamePlay::eventsNamed(const std::string& type) const {
    std::vector<const Sent*> out;
    for (const auto& e : events) {
        if (e.type == type) out.push_back(&e);
    }
    return out;
}

}  // namespace testsupport
