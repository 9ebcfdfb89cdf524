// ParallaxBackground: an area background built from one layout component of the area's design:
// each named layer moves by its own share of the map's scroll over the background's scroll
// width, so nearer layers pass faster than far ones. Building and moving are steps a subclass
// may add to (the clouds and the moon of the areas that have them).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Sprite.h"
#include "scene/stageSelect/IStageSelectBackground.h"
#include "scene/stageSelect/PerspevtiveViewController.h"

namespace rabbit {

class DesignedSprite;

class ParallaxBackground : public platform::Sprite, public IStageSelectBackground {
public:
    // The layout document and sprite sheet of the area's asset group.
    static constexpr const char* DESIGN_STAGE_SELECT = "DESIGN_STAGE_SELECT";
    static constexpr const char* SPRITE_SHEET_STAGE_SELECT = "SPRITE_SHEET_STAGE_SELECT";

    struct Layer {
        std::string name;
        double rate;
    };

    void scrollByRate(double rate) override { scrollRate = rate; }
    void init() override;
    void update() override;
    std::shared_ptr<platform::DisplayObject> view() override { return shared_from_this(); }
    std::vector<platform::Promise<void>> getRequieredAssetPromises() override { return {}; }

    double scrollWidth() const { return scrollWidth_; }
    const std::shared_ptr<DesignedSprite>& bgSprite() const { return bgSprite_; }
    const std::vector<PerspevtiveViewController>& scrollPartsList() const { return scrollPartsList_; }

protected:
    ParallaxBackground(std::string componentName, double scrollWidth, double x, double y);

    virtual void initScrollParts() = 0;
    virtual void initClouds() {}
    virtual void initMoon() {}
    virtual void updateScrollParts();
    virtual void updateClouds() {}
    virtual void updateMoon() {}

    // A mover for each named layer of the component, in the order given.
    void addScrollParts(const std::vector<Layer>& layers);
    std::shared_ptr<platform::DisplayObject> layer(const std::string& name) const;

    double scrollRate = 0;
    std::shared_ptr<DesignedSprite> bgSprite_;
    std::vector<PerspevtiveViewController> scrollPartsList_;

private:
    std::string componentName_;
    double scrollWidth_;
    double x_, y_;
};

}  // namespace rabbit
