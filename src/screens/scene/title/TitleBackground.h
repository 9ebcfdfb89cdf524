// TitleBackground: the title's strip of scenery, five layers that slide at their own rates under
// one scroll value, so that the title, the area select and the settings are stops along it.
#pragma once

#include <memory>

#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "scene/title/rabbit/IStepLayerPosition.h"

namespace rabbit {

class TitleBackground : public platform::Sprite, public IStepLayerPosition {
public:
    // The scroll values of the three stops.
    static constexpr double FIRST = 0;
    static constexpr double MAIN = 1500;
    static constexpr double SETTING = 3400;
    // Where the two steps the rabbit stands on start.
    static constexpr double FIRST_STEP_OFFSET_X = 360;
    static constexpr double MAIN_STEP_OFFSET_X = 1640;

    // Builds the layers from the title group at scroll value 0.
    TitleBackground();

    double movingValue() const { return movingValue_; }
    // Places every layer at its initial x less its rate times the value.
    void setMovingValue(double value);
    // The horizontal shift of the steps' layer, for what stands on the steps.
    double getStepLayerX() const override { return -STEP_SLIDE_RATE * movingValue_; }

    std::shared_ptr<platform::DisplayObject> background;
    std::shared_ptr<platform::DisplayObject> leftTree;
    std::shared_ptr<platform::Sprite> settingTree;
    std::shared_ptr<platform::Image> firstStep;
    std::shared_ptr<platform::Sprite> mainStep;

private:
    // The transparent edge every scenery picture is drawn with.
    static constexpr double BITMAP_MARGIN = 3;
    static constexpr double STEP_SCALE = 1.3;
    // Farther layers slide less: the sky, the trees, then the steps nearly with the view.
    static constexpr double BACK_SLIDE_RATE = 0.3;
    static constexpr double TREE_SLIDE_RATE = 0.6;
    static constexpr double STEP_SLIDE_RATE = 0.9;
    static constexpr double SCREEN_HEIGHT = 1280;

    struct Layer {
        platform::DisplayObject* object;
        double initialX;
        double rate;
    };

    static void fitToScreenHeight(platform::DisplayObject& artwork);
    static void standOnBottomEdge(platform::DisplayObject& artwork);

    double movingValue_ = 0;
    Layer layers_[5]{};
};

}  // namespace rabbit
