/*
 * Builds the status bar's stamina and ruby gauges, places them for the device's view and refreshes
 * them on each change of the player data. Each gauge's button starts an economy operation inside
 * the scene's exclusive command, between an opened and a closed event on the scene. The ruby path
 * also listens for payment finishes while the shop is open and sums them up in two flags, which
 * decide the panel's own event once the shop chain settles. Listeners, slide and guarded callbacks
 * hang on one lifetime, which ends with the panel.
 */
#include "ui/UserPanel.h"

#include <nlohmann/json.hpp>

#include "core/AppInfo.h"
#include "data/UserData.h"
#include "payment/PaymentService.h"
#include "platform/display/DisplayEvents.h"
#include "ui/window/CommonSceneEvent.h"
#include "ui/EconomyOperations.h"
#include "ui/RubyGauge.h"
#include "ui/StaminaGauge.h"
#include "ui/controll/SpriteButton.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/window/SceneHost.h"

namespace rabbit {

namespace {

// Whether an answered payment finish credited the purchase.
bool creditedBy(const std::any& data) {
    // The event's data may be a plain bool, taken as it is, or a JSON answer. Data of another
    // type, or none, counts as not credited, since both pointer casts then give null.
    if (const auto* ok = std::any_cast<bool>(&data)) return *ok;
    const auto* answer = std::any_cast<nlohmann::json>(&data);
    return answer && PaymentService::isCredited(*answer);
}

}  // namespace

UserPanel::UserPanel(std::shared_ptr<UserData> userdata, SceneHost& scene, EconomyOperations& economy)
    : userdata_(std::move(userdata)), scene_(&scene), economy_(&economy) {
    stamina_ = std::make_shared<StaminaGauge>(userdata_);
    ruby_ = std::make_shared<RubyGauge>(*userdata_);
    // A third of the way from the design view's edge towards the device view's.
    const AppInfo::View view = AppInfo::view();
    const AppInfo::View design = AppInfo::minView.value_or(AppInfo::View{0, 0, AppInfo::STAGE_MIN_WIDTH, AppInfo::STAGE_HEIGHT});
    // With the design edge at 0 and the view's edge at -90, the gauge lands at -90 / 3 + 0 + 10 =
    // -20.
    stamina_->setPosition((view.x - design.x) / 3 + design.x + STAMINA_INSET, STAMINA_Y);
    const double right = view.x + view.width, designRight = design.x + design.width;
    ruby_->setPosition((right - designRight) / 3 + designRight - RUBY_INSET, RUBY_Y);
    addChild(stamina_);
    addChild(ruby_);
    stamina_->healStaminaButton()->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event&) { onHealStamina(); });
    ruby_->addTokenButton()->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event&) { onAddToken(); });
    userdata_->addEventListener(UserData::CHANGE, lifetime_.token(), [this](platform::Event&) { onChange(); });
}

UserPanel::~UserPanel() {
    lifetime_.end();
}

void UserPanel::show() {
    // Finished before the position is reset, so the old slide's end value cannot override the new
    // start.
    if (tween_.isActive()) tween_.finish();
    setY(SLIDE_FROM_Y);
    setVisible(true);
    tween_ = platform::Tween::seconds(SLIDE_SECONDS);
    tween_.to(DisplayProperty::y(this), 0).owner(lifetime_.token()).play();
}

void UserPanel::onChange() {
    userdata_->updateStamina();
    stamina_->setValue(userdata_->stamina());
    ruby_->setValue(userdata_->totalToken());
}

// The scene's events go out when its command has settled, also for a panel gone by then; the
// command is the scene's, so nothing runs once the scene itself is disposed.
void UserPanel::onHealStamina() {
    // Copied to a local so that the closing callback captures the scene and not a panel that may
    // be gone.
    SceneHost* scene = scene_;
    scene->sceneEvents().dispatchEventWith(CommonSceneEvent::STAMINA_HEAL_OPENED);
    scene->exclusiveCommand(economy_->healStamina(userdata_)).always([scene] {
        scene->sceneEvents().dispatchEventWith(CommonSceneEvent::STAMINA_HEAL_CLOSED);
    });
}

void UserPanel::onAddToken() {
    SceneHost* scene = scene_;
    EconomyOperations* economy = economy_;
    scene->sceneEvents().dispatchEventWith(CommonSceneEvent::RUBY_SHOP_OPENED);
    hasPaymentFinished_ = false;
    paymentSucceeded_ = false;
    // Drops a listener left from an earlier opening before its id is overwritten.
    stopListeningForPayments();
    paymentListener_ = userdata_->addEventListener(UserData::PAYMENT_FINISHED, lifetime_.token(), [this](platform::Event& e) {
        hasPaymentFinished_ = true;
        // Set but never cleared here: one credited purchase counts even if a later one in the same
        // visit fails.
        if (creditedBy(e.data())) paymentSucceeded_ = true;
    });
    auto userdata = userdata_;
    auto shop = economy->paymentMenu(userdata)
                    .then([economy, userdata](const std::optional<nlohmann::json>& menu) {
                        // No menu: its failure has been shown already.
                        if (!menu) return platform::Promise<std::string>::resolved(std::string());
                        return economy->openTokenShop(userdata, *menu);
                    })
                    .always(lifetime_.guard([this] {
                        // Also reached when no menu came; the flag is then normally still false
                        // and no panel event goes out.
                        stopListeningForPayments();
                        if (hasPaymentFinished_) dispatchEventWith(CLOSED_AFTER_PAYMENT, paymentSucceeded_);
                    }));
    scene->exclusiveCommand(shop).always([scene] { scene->sceneEvents().dispatchEventWith(CommonSceneEvent::RUBY_SHOP_CLOSED); });
}

void UserPanel::stopListeningForPayments() {
    if (paymentListener_) userdata_->removeEventListener(paymentListener_);
    paymentListener_ = 0;
}

void UserPanel::dispose() {
    if (tween_.isActive()) tween_.finish();
    lifetime_.end();
    // The listener was bound to the lifetime just ended, so its id is only forgotten.
    paymentListener_ = 0;
    platform::Sprite::dispose();
}

}  // namespace rabbit
