// WaterColor: the water of a play as one plain colour under everything, for plays drawn before
// the moving water surface exists: it covers the widest view and stays put when the world scrolls;
// dips and drops leave it unchanged, the skate item's ice turns it pale until it thaws.
#pragma once

#include <cstdint>
#include <memory>

#include "game/actor/Actor.h"
#include "game/actor/IBackgroundWater.h"

namespace platform {
class Quad;
}

namespace rabbit {

class WaterColor : public Actor, public IBackgroundWater {
public:
    static constexpr std::uint32_t COLOR = 0x2F7FC0;
    static constexpr std::uint32_t ICE_COLOR = 0xD4EAF2;

    explicit WaterColor(std::uint32_t color = COLOR) : color_(color) {}

    void initialize() override;
    // Scenery over the whole view keeps its place.
    void scroll(double, double) override {}
    void addDip(double, double, double, double) override {}
    void addDrop(double, double, double, double) override {}
    void freeze() override;
    void defreeze() override;
    bool frozen() const { return frozen_; }
    void drawSurface(platform::Sprite&) override {}

private:
    std::uint32_t color_;
    bool frozen_ = false;
    std::shared_ptr<platform::Quad> quad_;
};

}  // namespace rabbit
