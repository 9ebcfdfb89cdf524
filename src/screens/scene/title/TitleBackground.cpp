/*
 * Builds the title's scenery from five layers and slides them sideways at their own rates to give
 * depth. The constructor fits each artwork to the screen, stacks the layers and records their
 * resting places; setMovingValue() then places them all from one value. The title group must be
 * loaded beforehand.
 */
#include "scene/title/TitleBackground.h"

#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/TitleAssets.h"
#include "scene/title/titleDesign.h"
#include "ui/design/UIDesigner.h"

namespace rabbit {

// The pivot skips the transparent margin, so the position refers to the artwork proper. Artwork no
// taller than its two margins keeps its scale, which avoids dividing by zero or a negative height.
void TitleBackground::fitToScreenHeight(platform::DisplayObject& artwork) {
    const double height = artwork.getBounds(&artwork).height;
    artwork.setPivot(BITMAP_MARGIN, BITMAP_MARGIN);
    if (height > 2 * BITMAP_MARGIN) artwork.setScale(SCREEN_HEIGHT / (height - 2 * BITMAP_MARGIN));
}

// The pivot is the middle of the lower edge, so a y of SCREEN_HEIGHT stands the step on the
// bottom.
void TitleBackground::standOnBottomEdge(platform::DisplayObject& artwork) {
    const platform::Rectangle b = artwork.getBounds(&artwork);
    artwork.setPivot(b.width / 2, b.height - BITMAP_MARGIN);
    artwork.setScale(STEP_SCALE);
}

TitleBackground::TitleBackground() {
    const auto& design = titleDesign("TitleBackground");
    const AssetProvider& provider = *TitleAssets::assets;

    background = UIDesigner::getComponent("COMPONENTS/Background", design, provider);
    fitToScreenHeight(*background);
    background->setPosition(-123, 0);

    leftTree = UIDesigner::getComponent("COMPONENTS/Tree01", design, provider);
    fitToScreenHeight(*leftTree);
    leftTree->setPosition(-123, 0);

    settingTree = std::make_shared<platform::Sprite>();
    auto tree = UIDesigner::getComponent("COMPONENTS/Tree02", design, provider);
    fitToScreenHeight(*tree);
    settingTree->addChild(tree);
    settingTree->setPosition(1620, 0);

    firstStep = provider.getImage(TitleAssets::TITLE_TEXTURE_STEP);
    standOnBottomEdge(*firstStep);
    firstStep->setPosition(FIRST_STEP_OFFSET_X, SCREEN_HEIGHT);

    mainStep = std::make_shared<platform::Sprite>();
    auto step = provider.getImage(TitleAssets::TITLE_TEXTURE_STEP);
    standOnBottomEdge(*step);
    // The second step faces the other way.
    step->setScaleX(-step->scaleX());
    mainStep->addChild(step);
    mainStep->setPosition(MAIN_STEP_OFFSET_X, SCREEN_HEIGHT);

    addChild(background);
    addChild(leftTree);
    addChild(settingTree);
    addChild(firstStep);
    addChild(mainStep);

    // The second value must match the x set above, or the layer jumps at the first move.
    layers_[0] = {background.get(), -123, BACK_SLIDE_RATE};
    layers_[1] = {leftTree.get(), -123, TREE_SLIDE_RATE};
    layers_[2] = {settingTree.get(), 1620, TREE_SLIDE_RATE};
    layers_[3] = {firstStep.get(), FIRST_STEP_OFFSET_X, STEP_SLIDE_RATE};
    layers_[4] = {mainStep.get(), MAIN_STEP_OFFSET_X, STEP_SLIDE_RATE};
}

void TitleBackground::setMovingValue(double value) {
    movingValue_ = value;
    // Counted from the resting x, so nothing accumulates: at a rate of 0.5, a value of 100 takes
    // -123 to -173.
    for (const Layer& layer : layers_) layer.object->setX(layer.initialX - layer.rate * value);
}

}  // namespace rabbit
