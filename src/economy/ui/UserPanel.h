// UserPanel: the status bar at the top of the area select, the map and the pause: the stamina
// and ruby gauges, refreshed on every change of the player data, with their two shortcuts: the
// stamina plus button buys a refill, the ruby plus button opens the ruby shop, both through the
// scene's economy operations. Both run as the scene's user actions (screen locked) and are
// announced on the scene's events ("staminaHealOpened" ...
// "rubyShopClosed"). A shop closed after an answered payment finish sends CLOSED_AFTER_PAYMENT
// from the panel, with whether a payment went through (bool), so an open item shop reloads.
#pragma once

#include <memory>

#include "platform/display/Sprite.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/tween/Tween.h"

namespace rabbit {

class EconomyOperations;
class SceneHost;
class RubyGauge;
class StaminaGauge;
class UserData;

class UserPanel : public platform::Sprite {
public:
    static constexpr const char* CLOSED_AFTER_PAYMENT = "CLOSED_AFTER_PAYMENT";
    // The slide-in: from this far above, linear, in this time.
    static constexpr double SLIDE_FROM_Y = -100;
    static constexpr double SLIDE_SECONDS = 0.12;
    static constexpr double STAMINA_Y = 18;
    static constexpr double RUBY_Y = 30;
    static constexpr double STAMINA_INSET = 10;
    static constexpr double RUBY_INSET = 240;

    // The scene owns the panel (it lives in one of its layers) and outlives it, as do its economy
    // operations.
    UserPanel(std::shared_ptr<UserData> userdata, SceneHost& scene, EconomyOperations& economy);
    ~UserPanel() override;

    // Slides the panel in from 100 above; a slide under way is finished first.
    void show();
    void dispose() override;

    const std::shared_ptr<StaminaGauge>& stamina() const { return stamina_; }
    const std::shared_ptr<RubyGauge>& ruby() const { return ruby_; }
    bool hasPaymentFinished() const { return hasPaymentFinished_; }
    const platform::Tween& tween() const { return tween_; }

private:
    void onChange();
    void onHealStamina();
    void onAddToken();
    void stopListeningForPayments();

    std::shared_ptr<UserData> userdata_;
    SceneHost* scene_;
    EconomyOperations* economy_;
    std::shared_ptr<StaminaGauge> stamina_;
    std::shared_ptr<RubyGauge> ruby_;
    bool hasPaymentFinished_ = false;
    bool paymentSucceeded_ = false;
    platform::Tween tween_;
    platform::EventDispatcher::ListenerId paymentListener_ = 0;
    // The scene's commands call back through it, its slide and its listeners on the player data
    // take it: nothing after the panel's dispose.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
