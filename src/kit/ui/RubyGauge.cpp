/*
 * Builds the gauge from a named layout and writes the player's total into its text field. The
 * player data is not kept, so the owner must call setValue whenever the total changes.
 */
#include "ui/RubyGauge.h"

#include <string>

#include "data/UserData.h"
#include "platform/display/TextField.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/systemComponent.h"

namespace rabbit {

RubyGauge::RubyGauge(const UserData& userdata) {
    gauge_ = systemComponent(COMPONENT, std::nullopt);
    addChild(gauge_);
    text_ = gauge_->textField("numRuby");
    text_->setFont(FONT);
    _addTokenButton = gauge_->button("buttonPlus");
    setValue(userdata.totalToken());
}

void RubyGauge::setValue(std::int64_t n) { text_->setText(std::to_string(n)); }

}  // namespace rabbit
