#include "ui/StaminaGauge.h"

#include <algorithm>
#include <string>

#include "data/UserData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/TextField.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/systemComponent.h"
#include "utils/timeToString.h"

namespace rabbit {

StaminaGauge::StaminaGauge(std::shared_ptr<UserData> userdata) : userdata_(std::move(userdata)) {
    gauge_ = systemComponent(COMPONENT, std::nullopt);
    addChild(gauge_);
    for (int i = 0; i < POINTS; ++i) stamina_.push_back(gauge_->part("stamina" + std::to_string(i)));
    text_ = gauge_->textField("textTime");
    text_->setFont(FONT);
    _healStaminaButton = gauge_->button("buttonPlus");
    userdata_->updateStamina();
    setValue(userdata_->stamina());
    // The time shows from the first picture on, not the layout's placeholder until a frame passes.
    step();
    // Only while the gauge is on a running stage: the listener dies with the gauge.
    addEventListener(platform::DisplayEvents::ENTER_FRAME, [this](platform::Event&) { step(); });
}

void StaminaGauge::setValue(std::int32_t n) {
    _value = n;
    for (int i = 0; i < POINTS; ++i) stamina_[std::size_t(i)]->setVisible(n >= i + 1);
    _healStaminaButton->setVisible(n < userdata_->maxStamina());
}

void StaminaGauge::step() {
    userdata_->updateStamina();
    const std::int32_t stamina = userdata_->stamina(), max = userdata_->maxStamina();
    if (stamina != _value) setValue(stamina);
    if (stamina > max)
        text_->setText("+" + std::to_string(std::int64_t(stamina) - max));
    else if (stamina == max)
        text_->setText(timeToString(0));
    else
        // A clock that went backwards shows no negative time.
        text_->setText(timeToString(std::max<std::int32_t>(0, userdata_->staminaHealTime())));
}

}  // namespace rabbit
