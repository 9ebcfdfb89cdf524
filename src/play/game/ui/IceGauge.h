// IceGauge: the circular gauge of the freeze time left while the skate is in hand: four quarters
// that go out one after another, the last one turning away as the time runs out.
#pragma once

#include <memory>
#include <vector>

#include "platform/display/Sprite.h"

namespace rabbit {

class DesignedSprite;

class IceGauge : public platform::Sprite {
public:
    static constexpr const char* SPRITE_GAUGE = "sprite_gauge";
    static constexpr const char* GAUGE_DARK_LAST = "gaugeDark_last";
    static constexpr int QUARTERS = 4;

    // The layout "COMPONENTS/ICE_TIME_GAUGE" of the system group's design, empty (rate 0).
    IceGauge();

    // 0: no freeze time left; 1: full.
    void setRateValue(double rate);

    const std::vector<std::shared_ptr<platform::DisplayObject>>& gauges() const { return gauges_; }
    const std::shared_ptr<platform::DisplayObject>& gaugeDarkLast() const { return gaugeDarkLast_; }
    const std::shared_ptr<DesignedSprite>& contents() const { return contents_; }

private:
    std::shared_ptr<DesignedSprite> contents_;
    std::shared_ptr<DesignedSprite> gaugeObject_;
    std::vector<std::shared_ptr<platform::DisplayObject>> gauges_;
    std::shared_ptr<platform::DisplayObject> gaugeDarkLast_;
};

}  // namespace rabbit
