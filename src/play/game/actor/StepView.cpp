/*
 * Keeps a step's view in line with its data and leaves its look to the step's behaviour. Each main
 * copies the data, tilts the graphic, moves the item, lets the behaviour update the view and then
 * decides whether the water dips; draw afterwards settles whether the step is on screen, which the
 * next main's wave check reads. The reflection and item are held by weak handles, so either can
 * vanish first and later calls simply skip it.
 */
#include "game/actor/StepView.h"

#include <algorithm>
#include <cmath>

#include "core/AppInfo.h"
#include "game/IRabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/ItemView.h"
#include "game/actor/StepReflex.h"
#include "game/actor/effect/ActorEffectUtil.h"
#include "game/actor/effect/CrossLight.h"
#include "game/actor/effect/FlashLight.h"
#include "game/actor/effect/PollenParticle.h"
#include "game/actor/effect/PurpleSmoke.h"
#include "game/actor/effect/SwitchLight.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

constexpr int CRASH_SMOKES = 15;
constexpr int POLLEN_SPECKS = 20;
constexpr int PULVERIZE_SMOKES = 10;
// A wider step tilts less: its tilt is divided by radius / this.
constexpr double TILT_RADIUS = 5;

// Gives null if the actor has gone or is not a T. The lock ends on return, so the pointer is for
// immediate use and must not be stored.
template <class T>
T* alive(const std::weak_ptr<Actor>& weak) {
    auto actor = weak.lock();
    return actor ? dynamic_cast<T*>(actor.get()) : nullptr;
}

// Copies only x and y, so the effect keeps its own height, and hands it over to the actor given as
// through.
template <class T>
IActor& placed(IActor& at, std::unique_ptr<T> effect, IActor& through) {
    effect->setX(at.x());
    effect->setY(at.y());
    return through.addObject(std::move(effect));
}

}  // namespace

StepView::StepView(StepData& data) : data_(&data) {
    data.bind(*this);
    follow();
    // Starts the height comparison from the real height, so that the first wave check sees no
    // false jump from zero.
    prevZ_ = z_;
}

void StepView::follow() {
    x_ = data_->x;
    y_ = data_->y;
    z_ = data_->z;
    radius_ = data_->radius;
    height_ = data_->height;
}

double StepView::top() const { return data_->behavior().viewTop(); }

Point StepView::getGraphicCriterion() const { return data_->behavior().getGraphicCriterion(); }

void StepView::initialize() {
    registerActor(ActorManager::PRIO_GROUND);
    registerGraphic(ActorManager::LAYER_MAIN);
    data_->behavior().onViewInit(*this);
    auto& reflex = addObject(std::make_unique<StepReflex>(*this));
    reflex_ = dynamic_cast<Actor&>(reflex).weak_from_this();
    if (data_->item) {
        IRabbitGameBody* body = scene();
        IPlayer* rabbit = body ? body->player() : nullptr;
        // A rabbit already on this step makes the item start hidden. Without a scene or a player
        // nobody counts as standing here.
        const bool standing = rabbit && rabbit->getLandingStep() == data_;
        auto& item = addObject(std::make_unique<ItemView>(*data_->item, standing));
        item_ = dynamic_cast<Actor&>(item).weak_from_this();
    }
    // A random start from 0 to 99 keeps steps created together from dipping in unison.
    waveInterval_ = MathEx::rand_int(0, WAVE_INTERVAL - 1);
}

void StepView::main() {
    follow();
    // With a radius of 50 a rotation of 20 becomes 20 / (50 / 5) = 2; a radius of 5 leaves it as
    // it is. A radius of zero gives no tilt instead of a division by zero.
    graphic().setRotation(radius_ > 0 ? data_->rotation / (radius_ / TILT_RADIUS) : 0);
    if (ItemView* item = alive<ItemView>(item_)) {
        // An item being taken flies to the rabbit on its own.
        if (item->itemState() != IItemView::STATE_APPLYING) {
            item->setX(x_);
            item->setY(y_);
        }
        item->graphic().setVisible(data_->itemIsAvailable);
    }
    data_->behavior().onViewUpdate(*this);
    makeWaves();
    // Saved last, because makeWaves needs the height of the step before.
    prevZ_ = z_;
}

void StepView::makeWaves() {
    // A hidden step leaves here without counting, so its interval resumes where it stopped.
    if (!graphic().visible() || !data_->behavior().isCausingWave()) return;
    IRabbitGameBody* body = scene();
    const double moved = data_->distance(data_->preX, data_->preY);
    const double dz = z_ - prevZ_;
    // Movement shortens the wait: still, 100 steps; moved by 1, 70; moved by 3 or more, 10, where
    // the cap of 90 holds.
    if (waveInterval_ >= WAVE_INTERVAL - std::min(moved * 30, 90.0)) {
        const double w = data_->behavior().waveRadius();
        if (body) body->addWaterDip(x_, y_, w, w / COMP);
        // Height changes count in either direction: a change of 0.1 cuts the wait to 50, and from
        // 0.16 on it stays at 20.
        waveInterval_ = 0;
    } else if (z_ > 0 && waveInterval_ >= WAVE_INTERVAL - std::min(std::abs(dz) * 500, 80.0)) {
        // Pushed below the water line: the wobble's wider dip.
        const double w = data_->behavior().wobbleWaveRadius();
        if (body) body->addWaterDip(x_, y_, w, w / COMP);
        waveInterval_ = 0;
    }
    ++waveInterval_;
}

void StepView::draw() {
    Actor::draw();
    const AppInfo::View view = AppInfo::view();
    const Rect shown{view.x, view.y, view.width, view.height};
    graphic().setVisible(shown.intersects(data_->behavior().calcViewRectFromArea(data_->getScreenViewSize())));
}

void StepView::dispose() {
    // The reflection calls through its parent in every main, so it is told to vanish before the
    // view lets go.
    if (auto* reflex = alive<Actor>(reflex_)) reflex->vanish();
    if (auto* item = alive<Actor>(item_)) item->vanish();
    Actor::dispose();
}

IStepReflex* StepView::reflex() const { return alive<StepReflex>(reflex_); }

IItemView* StepView::getItemView() const { return alive<ItemView>(item_); }

void StepView::onStepDataChangeState(const std::string& state) {
    // Without a living reflection the behaviour is not told of the change at all.
    if (StepReflex* reflex = alive<StepReflex>(reflex_)) data_->behavior().onStepChangeState(state, *this, *reflex);
}

void StepView::crash() {
    ActorEffectUtil::circleSmoke(*this, radius_, CRASH_SMOKES);
    placed(*this, std::make_unique<FlashLight>(), *this);
}

void StepView::spawn() {
    crash();
    placed(*this, std::make_unique<CrossLight>(), *this);
}

void StepView::on() {
    // The flash grows with the step: a radius of 30 gives 5.
    placed(*this, std::make_unique<FlashLight>(radius_ / 6), *this);
    placed(*this, std::make_unique<SwitchLight>(*this), *this);
    for (int i = 0; i < POLLEN_SPECKS; ++i) {
        // Directions over a turn and a half of 256ths, as the burst was tuned.
        const double d = MathEx::rand(0, 360);
        const double r = MathEx::rand(0, radius_);
        addObject(std::make_unique<PollenParticle>(*this, MathEx::vx(d, r), MathEx::vy(d, r) / COMP));
    }
}

void StepView::pulverize() {
    for (int i = 0; i < PULVERIZE_SMOKES; ++i) {
        // One angle serves both the start and the drift, so smoke moves off towards the side it
        // starts on.
        const double a = MathEx::rand(0, 256);
        const double r1 = MathEx::rand(0, radius_), r2 = MathEx::rand(0, radius_);
        const double s1 = MathEx::rand(0, 5), s2 = MathEx::rand(0, 5);
        // Negative is up: at height 50 the puffs start at 0, -5 and so on to -45, and rise at 2 to
        // 6 a step.
        ActorEffectUtil::smoke(*this, MathEx::vx(a, r1), MathEx::vy(a, r2) / COMP, -(height_ / 10) * i,
                               MathEx::vx(a, s1), MathEx::vy(a, s2) / COMP, -2 - MathEx::rand(0, 4));
    }
}

}  // namespace rabbit
