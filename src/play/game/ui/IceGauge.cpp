/*
 * Shows a rate from 0 to 1 as a round gauge built of quarter pieces. The constructor fetches the
 * pieces from the system design, throwing if one is missing, and turns them to their places;
 * setRateValue() then shows, turns or hides the lit ones.
 */
#include "game/ui/IceGauge.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "ui/design/DesignedSprite.h"
#include "ui/design/UIDesigner.h"

namespace rabbit {

namespace {
constexpr double QUARTER_TURN = std::numbers::pi / 2;

std::shared_ptr<platform::DisplayObject> partOf(const DesignedSprite& sprite, const std::string& name) {
    auto p = sprite.part(name);
    if (!p) throw std::runtime_error(std::string(ComponentID::ICE_TIME_GAUGE) + " has no part " + name);
    return p;
}
}  // namespace

IceGauge::IceGauge() {
    auto design = SystemAssets::assets->getXML(SystemAssets::DESIGN_UI);
    if (!design) throw std::runtime_error("the ice gauge needs the system group's DESIGN_UI");
    contents_ = UIDesigner::getComponent(ComponentID::ICE_TIME_GAUGE, *design, *SystemAssets::assets);
    addChild(contents_);
    gaugeObject_ = std::dynamic_pointer_cast<DesignedSprite>(partOf(*contents_, SPRITE_GAUGE));
    if (!gaugeObject_) throw std::runtime_error(std::string(ComponentID::ICE_TIME_GAUGE) + ": sprite_gauge is no component");
    for (int k = 1; k <= QUARTERS; ++k) {
        auto lit = partOf(*gaugeObject_, "gauge" + std::to_string(k));
        auto dark = partOf(*gaugeObject_, "gaugeDark" + std::to_string(k));
        // k - 2 puts the quarters at -90, 0, 90 and 180 degrees, the same rest angles that i - 1
        // gives in setRateValue().
        lit->setRotation((k - 2) * QUARTER_TURN);
        dark->setRotation((k - 2) * QUARTER_TURN);
        gauges_.push_back(lit);
    }
    gaugeDarkLast_ = partOf(*gaugeObject_, GAUGE_DARK_LAST);
    gaugeDarkLast_->setVisible(false);
    gaugeDarkLast_->setRotation(-2 * QUARTER_TURN);
    setRateValue(0);
}

void IceGauge::setRateValue(double rate) {
    const int n = static_cast<int>(std::floor(rate * QUARTERS));
    for (int i = 0; i < QUARTERS; ++i) {
        auto& quarter = gauges_[static_cast<std::size_t>(i)];
        if (i < n) {
            quarter->setVisible(true);
            quarter->setRotation((i - 1) * QUARTER_TURN);
        } else if (i == n) {
            quarter->setVisible(true);
            // The leading quarter turns out from its neighbour's place: at rate 0.375, n is 1 and
            // quarter 1 stands at -45 degrees, halfway from -90 to its rest at 0. At rate 1, n is
            // 4 and no quarter is partial.
            quarter->setRotation((2 * rate - 1) * std::numbers::pi);
        } else {
            quarter->setVisible(false);
        }
    }
    // In the first quarter of the range the lit piece starts from -180 degrees, the angle
    // gaugeDarkLast_ was given.
    gaugeDarkLast_->setVisible(n == 0);
}

}  // namespace rabbit
