/*
 * Shows an item as an icon over a turning halo that bobs, throws off sparkles, and can be applied,
 * hidden or brought back after a wait. changeItemState() stores the state, lets enter() set the
 * picture at once and restarts count_. main() then runs step() for the motion and timing that go
 * on within a state, and afterwards places the shadow. The shadow is an actor of its own, held
 * here through a weak pointer.
 */
#include "game/actor/ItemView.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "display/CustomBlendMode.h"
#include "game/IRabbitGameBody.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IPicture.h"
#include "game/actor/PictureProperty.h"
#include "game/actor/effect/ActorEffectUtil.h"
#include "game/actor/effect/Shadow.h"
#include "game/actor/effect/TweenEffect.h"
#include "game/level/Level.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

// A sparkle of the item: a cross of light that grows and shrinks away where the item was when it
// was made (it does not follow the item).
class Particle final : public TweenEffect {
public:
    static constexpr const char* PICTURE = "EFFECT_CROSSLIGHT";

    void initialize() override {
        registerEffect(ActorManager::LAYER_SCREEN);
        auto p = addImage(PICTURE);
        centrePivot(*p);
        // The random offset goes on the picture, so the actor itself keeps the item's position.
        p->setX(MathEx::rand(-100, 100));
        p->setY(MathEx::rand(-70, 70));
        p->setRotation(MathEx::PI / 4);
        p->setAlpha(0);
        p->setScaleX(0);
        p->setScaleY(0);
        p->setBlendMode(CustomBlendMode::CUSTOM_ADD);
        auto scale = PictureProperty::scale(p);
        auto alpha = PictureProperty::alpha(p);
        // Grows for 0.4 seconds, then shrinks to nothing over 2 seconds; the closing call must
        // stay last, as it removes the actor.
        play(platform::Tween::series({
            platform::Tween::seconds(0.4, platform::Easing::quartIn).to(scale, MathEx::rand(2, 6)).to(alpha, 0.5),
            platform::Tween::seconds(2, platform::Easing::expoOut).to(scale, 0).to(alpha, 1),
            platform::Tween::call([this] { vanish(); }),
        }));
    }
};

}  // namespace

std::string ItemView::iconOf(const std::string& itemId) {
    static const std::map<std::string, std::string> icons{
        {"skim", "I_KASHIWA"}, {"skate", "I_ICE"}, {"pestle", "I_KINAKO"}, {"balloon", "I_ISOBE"}, {"cloud", "I_TSUKIMI"}};
    auto it = icons.find(itemId);
    return it == icons.end() ? std::string() : it->second;
}

ItemView::ItemView(std::string name, bool viewHidden)
    : name_(std::move(name)), itemState_(viewHidden ? STATE_HIDDEN : STATE_FLOAT) {}

void ItemView::initialize() {
    registerActor(ActorManager::PRIO_EFFECT);
    registerGraphic(ActorManager::LAYER_MAIN);
    // An unknown id asks for a name no group has: the group's placeholder shows.
    auto icon = LevelMedia::get().getSystemImage(iconOf(name_).empty() ? name_ : iconOf(name_), 0);
    icon->setScaleX(ICON_SCALE);
    icon->setScaleY(ICON_SCALE);
    light_ = LevelMedia::get().getImage(HALO, 0);
    light_->setBlendMode(CustomBlendMode::CUSTOM_ADD);
    graphic().addChild(light_);
    graphic().addChild(icon);
    auto& shadow = addObject(std::make_unique<Shadow>(*this));
    shadow_ = dynamic_cast<Actor&>(shadow).weak_from_this();
    // Must follow the creation of graphic and halo: it applies the state chosen in the constructor
    // or set before the view was added.
    enter();
}

// The pointer does not keep the shadow alive, so use it at once and do not store it.
IActor* ItemView::shadow() const {
    auto s = shadow_.lock();
    return s ? s.get() : nullptr;
}

double ItemView::scaleX() const { return actorGraphic() ? actorGraphic()->scaleX() : 0; }
void ItemView::setScaleX(double v) { graphic().setScaleX(v); }
double ItemView::scaleY() const { return actorGraphic() ? actorGraphic()->scaleY() : 0; }
void ItemView::setScaleY(double v) { graphic().setScaleY(v); }

void ItemView::changeItemState(const std::string& state) {
    itemState_ = state;
    enter();
    count_ = 0;
}

void ItemView::enter() {
    // Before initialize() there is no graphic; the stored state is applied later from there.
    if (!actorGraphic()) return;
    if (itemState_ == STATE_APPLYING) {
        // The halo stays off for the rest of the view's life.
        if (light_) light_->setVisible(false);
        setScaleX(1);
        setScaleY(1);
        graphic().setVisible(true);
    } else if (itemState_ == STATE_HIDDEN || itemState_ == STATE_WAIT_RESPAWN) {
        graphic().setVisible(false);
    }
}

void ItemView::main() {
    step();
    ++count_;
    if (auto s = shadow_.lock()) {
        IRabbitGameBody* body = scene();
        Level* level = body ? body->level() : nullptr;
        StepData* under = level ? level->getUnderStep(*this) : nullptr;
        // The shadow lies on top of the step below, or at 0 when there is no body, level or step.
        s->setZ(under ? under->top() : 0);
        s->graphic().setVisible(graphic().visible());
    }
}

void ItemView::step() {
    if (itemState_ == STATE_FLOAT) {
        z_ = FLOAT_Z + std::sin(count_ / 30.0) * FLOAT_SWING;
        light_->setRotation(light_->rotation() + MathEx::PI / 90);
        // The lower bound cuts off the negative half of the sine: the halo swells by up to 1/3,
        // then rests at HALO_SCALE for about 63 steps (20 x pi).
        const double s = std::max(HALO_SCALE, HALO_SCALE + std::sin(count_ / 20.0) / 3);
        light_->setScaleX(s);
        light_->setScaleY(s);
        if (count_ % SPARKLE_EVERY == 0 && graphic().visible()) addSparkle();
    } else if (itemState_ == STATE_HIDDEN) {
        graphic().setVisible(false);
    } else if (itemState_ == STATE_WAIT_RESPAWN) {
        graphic().setVisible(false);
        if (count_ > RESPAWN_STEPS) {
            // enter() does nothing for STATE_FLOAT, so scale and visibility are restored here. The
            // change also zeroes count_, which main() raises to 1 straight after, so the bobbing
            // restarts near FLOAT_Z.
            changeItemState(STATE_FLOAT);
            setScaleX(1);
            setScaleY(1);
            graphic().setVisible(true);
            ActorEffectUtil::circleSmoke(*this, RESPAWN_SMOKE_RADIUS, RESPAWN_SMOKES);
        }
    }
}

void ItemView::addSparkle() {
    auto sparkle = std::make_unique<Particle>();
    sparkle->setX(x_);
    sparkle->setY(y_);
    sparkle->setZ(z_);
    addObject(std::move(sparkle));
}

void ItemView::dispose() {
    // The manager holds the shadow separately, so it would outlive the item unless marked here;
    // the lock covers a shadow that is already gone.
    if (auto s = shadow_.lock()) s->vanish();
    Actor::dispose();
}

}  // namespace rabbit
