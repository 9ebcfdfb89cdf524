/*
 * Turns configuration, contact with the rabbit and saved records into changes on the StepData it
 * points to. Configuration values land in the conf_ fields, which sizes, sounds, effects and
 * shadows read later; setConfigs picks its entries by subtype, so setParams has to run before it.
 * A landing sets the rabbit's state, and standing then wobbles the step, plays the sound and
 * either hands over an item or returns the game to Neutral. Wobble and spawn share one tween slot,
 * so each finishes what runs before it writes its own start values.
 */
#include "game/level/behavior/StepBehaviorBase.h"

#include <algorithm>
#include <cmath>

#include "game/IRabbitGameBody.h"
#include "game/actor/IActorGraphic.h"
#include "game/actor/IItemView.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/IStepReflex.h"
#include "game/actor/IStepView.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/JsonConvert.h"
#include "game/level/Level.h"
#include "game/level/LevelConfigData.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "platform/runtime/Log.h"
#include "stage/TimeZone.h"
#include "utils/isTruthy.h"
#include "utils/lpad.h"

namespace rabbit {

namespace {


// Configuration values: "number; anything else gives 0".
double numberOrZero(const nlohmann::json& v) { return v.is_number() ? v.get<double>() : 0.0; }

// Configuration texts are taken as they come; a value that is no text at all gives none.
std::optional<std::string> quietText(const nlohmann::json& v) {
    // Arrays and objects count as no text, so a field configured with one is cleared and does not
    // keep its earlier value.
    if (v.is_array() || v.is_object()) return std::nullopt;
    return JsonConvert::requireText(v);
}

}  // namespace

StepBehaviorBase::StepBehaviorBase(StepData& owner) : step(&owner) {}

// The owner token stops whatever still runs: nothing moves a step that is gone.
StepBehaviorBase::~StepBehaviorBase() = default;

bool StepBehaviorBase::isCausingWave() const { return !step->ghost; }

bool StepBehaviorBase::isLandable() const { return !step->ghost; }

// z grows downward, so the upper face has the smaller value: z 0 and height 10 give -10.
double StepBehaviorBase::top() const { return step->z - step->height; }

double StepBehaviorBase::viewTop() const { return step->z - step->height; }

double StepBehaviorBase::waveRadius() const { return step->radius * 1.5; }

double StepBehaviorBase::wobbleWaveRadius() const { return step->radius * 1.95; }

// For a solid step this is the rim toward -y. The radius is divided by COMP because ground
// distances count y that many times.
Point StepBehaviorBase::getGraphicCriterion() const {
    if (step->ghost) return {step->x, step->y};
    return {step->x, step->y - step->radius / COMP};
}

nlohmann::json StepBehaviorBase::getParams() const {
    return {{"reversed", reversed}, {"viewTypeNumber", subTypeNumber}};
}

// A record without "reversed" resets it to false, while one without "viewTypeNumber" keeps the
// current subtype. A subtype that gives no number becomes 0.
void StepBehaviorBase::setParams(const nlohmann::json& record) {
    reversed = false;
    if (auto r = record.find("reversed"); r != record.end()) reversed = isTruthy(*r);
    if (auto v = record.find("viewTypeNumber"); v != record.end()) {
        subTypeNumber = JsonConvert::toInt(JsonConvert::number(*v).value_or(0));
    }
}

void StepBehaviorBase::setConfigs(const std::vector<LevelConfigData>& configs) {
    const std::string name = typeName();
    // Matching entries apply in list order, so a later one overrides the fields an earlier one
    // set. Subtype 0 in an entry fits every step of the type: a step of subtype 2 takes the
    // entries for 0 and 2 but not one for 3.
    for (const auto& c : configs) {
        if (c.objectType() == name && (c.subTypeNumber() == 0 || c.subTypeNumber() == subTypeNumber)) {
            overwriteParamsByConfig(c);
        }
    }
    // The height reaches the step even when no entry matched. The configured radius does not: it
    // is the divisor for scales and leaves step->radius alone.
    step->height = conf_BaseHeight;
}

void StepBehaviorBase::overwriteParamsByConfig(const LevelConfigData& config) {
    const auto& d = config.data();
    auto has = [&d](const char* key) { return d.find(key) != d.end(); };
    if (has("radius")) {
        // Every picture, shadow, view-margin and ghost scale divides by the design size, so a
        // zero, negative or non-numeric one would make them all infinite: keep the current size.
        const double r = numberOrZero(d["radius"]);
        if (r > 0 && std::isfinite(r))
            conf_BaseRadius = r;
        else
            platform::Log::warning("[StepBehaviorBase] ignored design radius " + d["radius"].dump() + " of a " +
                                   config.objectType() + " configuration");
    }
    // An absent key leaves its field as it was, but a present key with an unusable value still
    // overwrites it: a height given as text becomes 0.
    if (has("height")) conf_BaseHeight = numberOrZero(d["height"]);
    if (has("se_land")) conf_se_land = quietText(d["se_land"]);
    if (has("effect_land")) conf_effect_land = quietText(d["effect_land"]);
    if (has("effect_open")) conf_effect_open = quietText(d["effect_open"]);
    if (has("effect_close")) conf_effect_close = quietText(d["effect_close"]);
    if (has("ghostPush")) conf_ghostPush = isTruthy(d["ghostPush"]);
    if (has("ghostRadius")) conf_ghostBaseRadius = JsonConvert::number(d["ghostRadius"]).value_or(0);
    if (has("ghostHeight")) conf_ghostBaseHeight = JsonConvert::number(d["ghostHeight"]).value_or(0);
    if (has("reflex_name")) conf_reflexName = quietText(d["reflex_name"]);
    if (has("reflex_index")) conf_reflexIndex = JsonConvert::toInt(numberOrZero(d["reflex_index"]));
    if (has("reflex_scaleXRate")) conf_reflexScaleXRate = numberOrZero(d["reflex_scaleXRate"]);
    if (has("reflex_scaleYRate")) conf_reflexScaleYRate = numberOrZero(d["reflex_scaleYRate"]);
}

void StepBehaviorBase::onPlayerLanding(IPlayer& rabbit) {
    rabbit.landOn(*step);
    if (step->contains(rabbit.x(), rabbit.y())) {
        rabbit.changePlayerState(PlayerState::Landing);
    } else {
        // Only the rabbit's own cylinder is over the disc: it drifts to the centre first.
        rabbit.changePlayerState(PlayerState::Hover);
    }
}

namespace {

// An item equal to the one the rabbit holds is refused, unless the held one came from the menu.
bool mayTakeItem(const StepData& step, const IPlayer& rabbit) {
    return rabbit.item() != step.item || rabbit.isItemFromMenu();
}

// A step that no level built has no body of its own, so the rabbit's scene stands in. That can be
// null as well, hence the checks in the callers.
IRabbitGameBody* bodyOf(IRabbitGameBody* own, const IPlayer& rabbit) { return own ? own : rabbit.scene(); }

}  // namespace

// Catches an item that becomes available while the rabbit is already on the step; onPlayerStand
// looks for one only when it is called. The rabbit is brought to Stand before the item cut begins.
void StepBehaviorBase::onLandedPlayerUpdate(IPlayer& rabbit) {
    if (!(step->item && step->itemIsAvailable) || !mayTakeItem(*step, rabbit)) return;
    if (rabbit.getPlayerState() != PlayerState::Stand) rabbit.changePlayerState(PlayerState::Stand, false);
    if (auto* body = bodyOf(gameBody(), rabbit)) body->applyItemCut(*step);
}

void StepBehaviorBase::onPlayerJumping(IPlayer& rabbit) {
    // The ratio is the rabbit's x offset in radii: 0 at the centre, -1 and 1 at the two rims.
    if (!isFreezed()) wobble((rabbit.x() - step->x) / step->radius);
}

void StepBehaviorBase::onPlayerSlippingOut(IPlayer& rabbit) {
    rabbit.setVx(0);
    rabbit.setVy(0);
    rabbit.startFallIfStanding();
}

void StepBehaviorBase::onPlayerAway(IPlayer&) {
    if (auto* item = step->itemView()) item->changeItemState(IItemView::STATE_WAIT_RESPAWN);
}

void StepBehaviorBase::onPlayerCollision(IPlayer& rabbit) {
    // A positive vz means falling, so a rabbit that touches the step while rising does not land.
    if (rabbit.vz() > 0) onPlayerLanding(rabbit);
}

void StepBehaviorBase::onPlayerStand(IPlayer& rabbit) {
    rabbit.updateRespawnPoint(*step);
    if (!isFreezed()) wobble((rabbit.x() - step->x) / step->radius);
    playLandingSound();
    IRabbitGameBody* body = bodyOf(gameBody(), rabbit);
    if (step->item && step->itemIsAvailable) {
        if (mayTakeItem(*step, rabbit)) {
            // The item cut takes the place of the change to Neutral below; without the return both
            // would run.
            if (body) body->applyItemCut(*step);
            return;
        }
        // An available item that the rabbit may not take is hidden while it stands here;
        // onPlayerAway later moves it to STATE_WAIT_RESPAWN.
        if (auto* item = step->itemView()) item->changeItemState(IItemView::STATE_HIDDEN);
    }
    if (body) body->changeState(GameBodyState::Neutral);
}

void StepBehaviorBase::onDefreezedDuringPlayerLanding(IPlayer& rabbit) {
    wobble((rabbit.x() - step->x) / step->radius);
}

double StepBehaviorBase::sizeRatio() const { return step->radius / conf_BaseRadius; }

bool StepBehaviorBase::hasGhostVolume() const { return step->ghost && conf_ghostPush; }

// The volume grows with the step: at the design radius of 225, a step of radius 450 turns a ghost
// radius of 10 into 20, and the height likewise. The actor has to be strictly inside that radius
// and below the volume's top at z - h; no lower limit is tested.
bool StepBehaviorBase::isTouchingGhost(const IActor& actor) const {
    if (!hasGhostVolume()) return false;
    const double k = sizeRatio();
    const double r = conf_ghostBaseRadius * k;
    const double h = conf_ghostBaseHeight * k;
    const double d = step->distance(actor.x(), actor.y());
    return r - d > 0 && actor.z() > step->z - h;
}

void StepBehaviorBase::duringPlayerTouchGhost(IPlayer& rabbit) {
    if (!hasGhostVolume()) return;
    // Only the ground distance counts here; the height is tested by isTouchingGhost. The direction
    // is worked out with y multiplied by COMP, so the y part of the push is divided by COMP again
    // to get back to step coordinates. With r 50 and d 10 the overlap is 40, and the cap lets 30
    // of it through in one call.
    const double r = conf_ghostBaseRadius * sizeRatio();
    const double gx = rabbit.x() - step->x;
    const double gy = COMP * (rabbit.y() - step->y);
    const double d = std::hypot(gx, gy);
    const double p = std::min(std::max(0.0, r - d), GHOST_PUSH_MAX);
    if (p <= 0) return;
    // A rabbit exactly at the centre has no direction of its own: it goes toward -x.
    const double ux = d > 0 ? gx / d : -1.0;
    const double uy = d > 0 ? gy / d : 0.0;
    rabbit.setX(rabbit.x() + ux * p);
    rabbit.setY(rabbit.y() + uy * p / COMP);
}

bool StepBehaviorBase::hasLandingEffect() const { return conf_effect_land.has_value(); }

void StepBehaviorBase::addLandingEffect(IPlayer& rabbit) {
    if (!conf_effect_land) return;
    IRabbitGameBody* body = bodyOf(gameBody(), rabbit);
    if (!body) return;
    // A harder landing gives a larger effect: a vz of 50 at the default factor of 0.06 gives scale
    // 3.
    auto effect = body->actorFactory().newReelGimickEffect(*conf_effect_land,
                                                           std::fabs(rabbit.vz()) * conf_effect_land_scale_by_vz);
    effect->setX(rabbit.x());
    effect->setY(rabbit.y() + 10);
    effect->setZ(rabbit.z() - 10);
    // Ownership passes to the rabbit here, so the position has to be set before this call.
    rabbit.addObject(std::move(effect));
}

void StepBehaviorBase::onReflexInit(IStepReflex& reflection, IStepView& view) {
    // The shadow always uses subtype 1, whatever the step's own.
    shadow = getClip(reflexTextureName(), 1);
    shadow->gotoFrame(reflexTextureIndex());
    // The scale is taken from the view's radius at this moment. onReflexUpdate only moves the
    // shadow, so a later change of radius does not resize it.
    const double k = view.radius() / conf_BaseRadius;
    reflection.graphic().setScaleX(k * reflexTextureScaleXRate());
    reflection.graphic().setScaleY(k * reflexTextureScaleYRate());
    if (IRabbitGameBody* body = gameBody() ? gameBody() : view.scene()) shadow->setColor(body->timeZone().shadowColor());
    reflection.graphic().addChild(shadow);
}

void StepBehaviorBase::onReflexUpdate(IStepReflex& reflection, IStepView& view) {
    reflection.setX(view.x());
    reflection.setY(view.y());
}

Rect StepBehaviorBase::calcViewRectFromArea(const Rect& rectangle) const {
    Rect r = rectangle;
    const double h = step->height;
    r.moveTop(-h);
    // The added height covers the step's own height and a margin of 20 that scales with the step:
    // a ratio of 2 and a height of 10 add 50.
    r.height += 20 * sizeRatio() + h;
    return r;
}

// A step without a state writes no key, and setDataOnLoad then leaves the state of the loaded step
// alone.
nlohmann::json StepBehaviorBase::getDataOnSave() const {
    nlohmann::json status = nlohmann::json::object();
    if (const auto& s = step->currentState()) status[SAVE_PARAM_STATE] = *s;
    return status;
}

void StepBehaviorBase::setDataOnLoad(const nlohmann::json& status) {
    if (!status.is_object()) return;
    auto it = status.find(SAVE_PARAM_STATE);
    if (it == status.end()) return;
    // A record written by another version of the game, or damaged, may name a state this step
    // does not have; putting the step in it would leave its behaviour in a state it never
    // handles, so the saved state is refused and the step keeps its own.
    const auto known = knownStates();
    // knownStates is empty by default, so a behaviour that does not override it refuses every
    // saved state. The string test has to come first, because get<std::string> throws on other
    // JSON types.
    if (!it->is_string() || std::find(known.begin(), known.end(), it->get<std::string>()) == known.end()) {
        platform::Log::warning("[StepBehaviorBase] refused saved state " + it->dump() + " for step " +
                               std::to_string(step->uniqueId) + " of type " + step->type());
        return;
    }
    step->changeState(it->get<std::string>(), true);
}

// Gives null after dispose, so isFreezed and addWaterInpact can still be called then; methods that
// read step without a check cannot.
IRabbitGameBody* StepBehaviorBase::gameBody() const { return step ? step->gameBody : nullptr; }

bool StepBehaviorBase::isFreezed() const {
    IRabbitGameBody* body = gameBody();
    if (!body) return false;
    Level* level = body->level();
    return level && level->lockByIce;
}

// A configured sound wins over the behaviour's default, so a behaviour whose default is none is
// still heard once "se_land" names a sound.
void StepBehaviorBase::playLandingSound() {
    std::optional<std::string> sound = conf_se_land ? conf_se_land : defaultLandingSound();
    if (sound) LevelMedia::get().playSound(*sound);
}

// OBJ_START with subtype 1 becomes OBJ_START_01$.
std::string StepBehaviorBase::pictureName(const std::string& baseName, std::int32_t subNumber) {
    return baseName + "_" + lpad(subNumber, "0", 2) + "$";
}

std::shared_ptr<IPicture> StepBehaviorBase::getClip(const std::string& baseName, std::int32_t subNumber) const {
    return LevelMedia::get().getClip(pictureName(baseName, subNumber));
}

std::shared_ptr<IPicture> StepBehaviorBase::getImage(const std::string& baseName, std::int32_t subNumber,
                                                     int frame) const {
    return LevelMedia::get().getImage(pictureName(baseName, subNumber), frame);
}

std::string StepBehaviorBase::reflexTextureName() const {
    return conf_reflexName ? *conf_reflexName : defaultReflexTextureName();
}

void StepBehaviorBase::addWaterInpact(double x, double y, double scaleX, double scaleY, IActor& target) {
    IRabbitGameBody* body = gameBody();
    if (!body) return;
    auto splash = body->actorFactory().newWaterImpact();
    splash->setX(x);
    splash->setY(y);
    splash->setPrio(2);
    splash->graphic().setScaleX(scaleX);
    splash->graphic().setScaleY(scaleY);
    target.addObject(std::move(splash));
}

bool StepBehaviorBase::popUpForWobble(double swayRatio, double baseZ) {
    if (!step) return false;
    // A step of radius 0 gives no ratio (0/0): it pops up without a tilt.
    if (std::isnan(swayRatio)) swayRatio = 0;
    // The clamp limits the tilt to 1.6 either way: a rabbit half a radius off centre gives 0.5,
    // which is cut to 0.2, and the rotation becomes -1.6.
    const double s = std::clamp(swayRatio, -WOBBLE_MAX_RATIO, WOBBLE_MAX_RATIO) * WOBBLE_TILT_PER_RATIO;
    // This has to precede the two writes below: a wobble still running jumps z and rotation to
    // their end values here and would otherwise wipe out the new pop and tilt.
    finishTween();
    step->z = baseZ - WOBBLE_POP;
    step->rotation = -s;
    return true;
}

void StepBehaviorBase::wobble(double swayRatio, double baseZ) {
    if (!popUpForWobble(swayRatio, baseZ)) return;
    const platform::Ease settle = platform::Easing::elasticOutWith(2, 0.0001);
    // Height and tilt settle side by side for 6 and 7 seconds but fill one slot, so the next
    // finishTween ends both.
    playTween(platform::Tween::parallel({
        platform::Tween::seconds(WOBBLE_Z_SECONDS, settle).to(stepZ(), baseZ),
        platform::Tween::seconds(WOBBLE_TILT_SECONDS, settle).to(stepRotation(), 0),
    }));
}

void StepBehaviorBase::animationOnSpawn(IStepView&) {
    if (!step) return;
    LevelMedia::get().playSound(SE_GIMMICK_SPAWN);
    finishTween();
    // Read after finishTween on purpose: a spawn still running has then restored the full radius.
    // Read earlier, a half-grown radius would become the size to grow to.
    const double radius = step->radius;
    playTween(platform::Tween::series({
        platform::Tween::set(stepRadius(), SPAWN_RADIUS),
        platform::Tween::wait(SPAWN_WAIT_SECONDS),
        platform::Tween::seconds(SPAWN_GROW_SECONDS, platform::Easing::elasticOutWith(0, 0.0005)).to(stepRadius(), radius),
        platform::Tween::call([this] { onSpawnEnd(); }),
    }));
}

// The accessors capture this and look up step at each call, so they work only while the behaviour
// exists and has not been disposed.
platform::TweenProperty StepBehaviorBase::stepZ() {
    return {[this] { return step->z; }, [this](double v) { step->z = v; }};
}

platform::TweenProperty StepBehaviorBase::stepRotation() {
    return {[this] { return step->rotation; }, [this](double v) { step->rotation = v; }};
}

platform::TweenProperty StepBehaviorBase::stepRadius() {
    return {[this] { return step->radius; }, [this](double v) { step->radius = v; }};
}

void StepBehaviorBase::playTween(platform::Tween next) {
    // The slot is simply replaced; callers run finishTween beforehand so that the old animation
    // reaches its end values.
    tween = std::move(next);
    tween.owner(tweenOwner_.token());
    if (platform::TweenClock* clock = platform::TweenClock::currentOrNull()) {
        tween.play(*clock);
    } else {
        // With no clock nothing would advance the tween, so it is started by hand and finished at
        // once. A spawn then still restores the radius and reaches onSpawnEnd.
        tween.playManual();
        tween.finish();
    }
}

void StepBehaviorBase::finishTween() { tween.finish(); }

bool StepBehaviorBase::hasRunningTween() const { return tween.isActive(); }

void StepBehaviorBase::dispose() {
    // The tweens end before step is cleared because their accessors dereference it. They are
    // stopped, not finished, so z, rotation and radius stay at the values they had reached.
    tweenOwner_.end();
    tween = platform::Tween();
    step = nullptr;
}

}  // namespace rabbit
