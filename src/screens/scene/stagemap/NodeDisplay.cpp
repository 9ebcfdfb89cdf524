/*
 * Holds what the map's node buttons share: rebuilding the tile, turning touches into TRIGGERED
 * events and playing an icon's opening. Touch events only feed input_; poll() reads it once a
 * frame and keeps a tap alive between frames in buttonPressed_. resetWithTile() drops icon_ along
 * with the children, so a derived refresh() has to set it again before playOpening() can run. The
 * listeners and the opening's tweens are tied to lifetime().
 */
#include "scene/stagemap/NodeDisplay.h"

#include <cmath>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "data/UserData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/FramePhase.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenProperty.h"
#include "stage/StageTree.h"
#include "ui/UIEffect.h"
#include "ui/utils/DisplayProperty.h"

namespace rabbit {

namespace {

// The opening's timings (seconds) and moves (units from the icon's resting place).
constexpr double SQUASH_TIME = 0.1, JUMP_TIME = 0.3, FALL_TIME = 0.2, ROLL_TIME = 0.5;
constexpr double SQUASH_SCALE_X = 1.2, SQUASH_SCALE_Y = 0.8, SQUASH_DY = 5;
constexpr double JUMP_DY = -60, JUMP_SCALE_Y = 1.2;
constexpr double ROLL_TURNS = 2;
constexpr int SMOKE_PUFFS = 20;
constexpr double SMOKE_SPREAD = 100, SMOKE_SCALE = 2, SMOKE_TIME = 0.6;

const AssetProvider& systemGroup() {
    if (!SystemAssets::assets) throw platform::Error("[NodeDisplay] the system group is not loaded");
    return *SystemAssets::assets;
}

}  // namespace

NodeDisplay::NodeDisplay(std::shared_ptr<const Node> node)
    : _node(std::move(node)), input_(std::make_unique<TouchInput>()) {
    // The button cannot hand out a shared handle to itself yet: it feeds its input itself.
    addEventListener(platform::DisplayEvents::TOUCH, lifetime(),
                     [this](platform::Event& event) { input_->onTouchEvent(event, *this); });
    platform::EventLoop::current().addFrameListener(platform::FramePhase::Scene, lifetime(), [this] { poll(); });
}

NodeDisplay::~NodeDisplay() = default;

std::string NodeDisplay::tileName(const Node& node, bool selectable) {
    if (!selectable) return STAGE_SELECT_UNEXPLORED;
    if (node.timeZone == TimeZone::NOON) return STAGE_SELECT_NOON;
    if (node.timeZone == TimeZone::EVENING) return STAGE_SELECT_EVENING;
    if (node.timeZone == TimeZone::NIGHT) return STAGE_SELECT_NIGHT;
    // Morning is also the fallback for a time zone that matches none of the above.
    return STAGE_SELECT_MORNING;
}

void NodeDisplay::refresh(const StageTree&, UserData&) {}

bool NodeDisplay::resetWithTile(const StageTree& tree, UserData& userdata) {
    removeChildren(0, -1, true);
    icon_ = nullptr;
    const bool selectable = tree.isSelectableNode(_node->nodeId, userdata);
    // The tile goes in first, so pictures added later lie over it.
    addPicture(tileName(*_node, selectable), 0, 0);
    return selectable;
}

void NodeDisplay::refreshWithIcon(const StageTree& tree, UserData& userdata, const std::string& iconName, double iconY) {
    const bool selectable = resetWithTile(tree, userdata);
    setAlwaysDisabled(!selectable);
    icon_ = addPicture(iconName, 0, iconY);
}

std::shared_ptr<platform::Image> NodeDisplay::addPicture(const std::string& name, double x, double y) {
    auto image = systemGroup().getImage(name);
    image->setPosition(x, y);
    addChild(image);
    return image;
}

void NodeDisplay::cancel() { buttonPressed_ = false; }

void NodeDisplay::poll() {
    // The input moves on even while the button is disabled, so its per-frame state does not stall
    // until the button is enabled again.
    input_->update();
    if (!enabled || _alwaysDisabled) return;
    if (input_->press()) buttonPressed_ = true;
    if (!buttonPressed_) {
        setScale(1);
        return;
    }
    // The box of the button's present size (its scale and every child), centred on its origin.
    const platform::Rectangle box = bounds();
    const TouchInput::Point at = input_->touch();
    // Leaving here keeps the press pending, so a finger that slides back in can still finish the
    // tap. A box 100 wide at rest is 120 wide at the pressed scale and then reaches 60 to either
    // side.
    if (std::abs(at.x) > box.width / 2 || std::abs(at.y) > box.height / 2) return;
    setScale(PRESSED_SCALE);
    if (input_->release()) {
        // Scale and press are put back before the event goes out, so a listener that disables or
        // rebuilds the buttons finds this one at rest.
        setScale(1);
        buttonPressed_ = false;
        dispatchEventWith(TRIGGERED, std::any(this), true);
    }
}

void NodeDisplay::setIconRollsValue(double value) {
    iconRolls_ = value;
    // The width is full at 0, nothing at a quarter turn and mirrored at half a turn, which looks
    // like a turn in depth.
    if (icon_) icon_->setScaleX(std::cos(value));
}

platform::Promise<nlohmann::json> NodeDisplay::playOpening(double restY, const std::function<platform::Tween()>& lastStep,
                                                           const std::function<void()>& atEnd, nlohmann::json result) {
    using platform::Easing;
    using platform::Tween;
    platform::Deferred<nlohmann::json> done;
    if (!icon_) throw platform::Error("[NodeDisplay] " + _node->nodeId + " has no icon to open");
    platform::DisplayObject* icon = icon_.get();
    // shared_from_this() needs a button already owned by a shared_ptr, so an opening cannot start
    // in a constructor. The roll property keeps only this weak handle.
    std::weak_ptr<NodeDisplay> self = std::static_pointer_cast<NodeDisplay>(shared_from_this());
    auto rolls = platform::TweenProperty::of(
        self, [](const NodeDisplay& n) { return n.iconRolls_; }, [](NodeDisplay& n, double v) { n.setIconRollsValue(v); });

    Tween squash = Tween::seconds(SQUASH_TIME, Easing::quadIn);
    squash.to(DisplayProperty::scaleX(icon), SQUASH_SCALE_X)
        .to(DisplayProperty::scaleY(icon), SQUASH_SCALE_Y)
        .to(DisplayProperty::y(icon), restY + SQUASH_DY);
    Tween jump = Tween::seconds(JUMP_TIME, Easing::quadOut);
    jump.to(DisplayProperty::y(icon), restY + JUMP_DY).to(DisplayProperty::scaleY(icon), JUMP_SCALE_Y);
    Tween fall = Tween::seconds(FALL_TIME, Easing::quadIn);
    fall.to(DisplayProperty::y(icon), restY).to(DisplayProperty::scaleY(icon), 1);
    Tween roll = Tween::seconds(ROLL_TIME, Easing::quadOut);
    // Two turns end at 4 pi, where the cosine is 1, so the roll also undoes the 1.2 width left by
    // the squash.
    roll.fromTo(rolls, 0, ROLL_TURNS * 2 * std::acos(-1.0));

    // Jump and fall take 0.3 + 0.2 s, as long as the 0.5 s roll beside them. With the 0.1 s squash
    // and a last step of 0.1 s, atEnd runs after 0.7 s. lastStep() is called now, to build its
    // tween, whereas atEnd waits for its turn.
    Tween::series({squash, Tween::parallel({Tween::series({jump, fall}), roll}), lastStep(), Tween::call([this, atEnd, done, result] {
                       atEnd();
                       auto smoke = UIEffect::purpleSmokeOval(0, 0, SMOKE_PUFFS, SMOKE_SPREAD, SMOKE_SCALE, SMOKE_TIME);
                       // The promise settles only here, so a caller that waits for it also waits
                       // for the smoke.
                       smoke->onComplete = [done, result] { done.resolve(result); };
                       addChild(smoke);
                   })})
        .owner(lifetime())
        .play();
    return done.promise();
}

void NodeDisplay::dispose() {
    if (input_) input_->dispose();
    platform::Sprite::dispose();
}

}  // namespace rabbit
