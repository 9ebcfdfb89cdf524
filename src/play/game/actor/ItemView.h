// ItemView: the item floating over a step that offers one: its icon bobbing in a turning halo,
// sparkles round it and its shadow on the ground; hidden while taken or while the rabbit holds it,
// back with a puff of smoke after the rabbit has left the step.
#pragma once

#include <memory>
#include <string>

#include "game/actor/CylinderActor.h"
#include "game/actor/IItemView.h"

namespace rabbit {

class IPicture;

class ItemView : public CylinderActor, public IItemView {
public:
    static constexpr const char* HALO = "EFFECT_ITEM_LIGHT";
    static constexpr double ICON_SCALE = 0.75;
    // Floating height: it bobs FLOAT_SWING either side of FLOAT_Z.
    static constexpr double FLOAT_Z = -170;
    static constexpr double FLOAT_SWING = 20;
    static constexpr double HALO_SCALE = 1.8;
    // A sparkle every this many steps while floating and shown.
    static constexpr int SPARKLE_EVERY = 10;
    // Steps hidden after the rabbit left before it comes back.
    static constexpr int RESPAWN_STEPS = 90;
    static constexpr int RESPAWN_SMOKES = 10;
    static constexpr double RESPAWN_SMOKE_RADIUS = 30;

    // The icon picture of an item id ("" for an id that is none of the five).
    static std::string iconOf(const std::string& itemId);

    explicit ItemView(std::string name, bool viewHidden = false);

    void initialize() override;
    void main() override;
    // Vanishes the shadow, then lets the graphic go.
    void dispose() override;

    const std::string& name() const override { return name_; }
    const std::string& itemState() const override { return itemState_; }
    void changeItemState(const std::string& state) override;

    double scaleX() const;
    void setScaleX(double v);
    double scaleY() const;
    void setScaleY(double v);

    // The halo behind the icon (null before initialize) and the shadow.
    IPicture* light() const { return light_.get(); }
    IActor* shadow() const;

private:
    void enter();
    void step();
    void addSparkle();

    std::string name_;
    std::string itemState_;
    std::shared_ptr<IPicture> light_;
    std::weak_ptr<Actor> shadow_;
};

}  // namespace rabbit
