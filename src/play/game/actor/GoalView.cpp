/*
 * Draws an endless goal line from two copies of one picture placed left and right of the actor's
 * x. Construction binds the view to its goal data, and initialize() measures the picture. Each
 * main() then follows that data and wraps x by the picture's period, while draw() decides
 * visibility.
 */
#include "game/actor/GoalView.h"

#include "core/AppInfo.h"
#include "game/actor/ActorManager.h"
#include "game/actor/IPicture.h"
#include "game/level/GoalData.h"
#include "game/level/LevelMedia.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

void setPivot(IPicture& picture, double x, double y) {
    if (auto* display = dynamic_cast<platform::DisplayObject*>(&picture)) display->setPivot(x, y);
}

}  // namespace

GoalView::GoalView(GoalData& data) : data_(&data) {
    data.bind(*this);
    x_ = data.x;
    y_ = data.y;
    z_ = data.z;
}

void GoalView::initialize() {
    registerActor(ActorManager::PRIO_GROUND);
    registerGraphic(ActorManager::LAYER_BG);
    z_ = 0;
    image_ = LevelMedia::get().getImage(PICTURE, 0);
    copyImage_ = LevelMedia::get().getImage(PICTURE, 0);
    double height = 0;
    // Without a texture width_ stays 0, the period turns negative and main() skips the wrapping.
    if (auto* shown = dynamic_cast<platform::Image*>(image_.get()); shown && shown->texture()) {
        width_ = shown->texture()->frameWidth();
        height = shown->texture()->frameHeight();
    }
    // The image to the right of x, its copy to the left, overlapping by the margin.
    setPivot(*image_, 0, height);
    setPivot(*copyImage_, width_ - MARGIN, height);
    graphic().addChild(image_);
    graphic().addChild(copyImage_);
}

void GoalView::main() {
    y_ = data_->y;
    z_ = data_->z;
    const double period = width_ - MARGIN;
    x_ = data_->x + width_ / 2;
    // Keeps x_ within half a period of 0: with width 484 the period is 480, so a goal x of 300
    // gives 542, wrapped to 62.
    if (period > 0) x_ = MathEx::repeat(x_ + period / 2, period) - period / 2;
}

void GoalView::draw() {
    Actor::draw();
    const AppInfo::View view = AppInfo::view();
    graphic().setVisible(Rect{view.x, view.y, view.width, view.height}.intersects(data_->getScreenViewSize()));
}

}  // namespace rabbit
