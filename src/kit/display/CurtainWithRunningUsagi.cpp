/*
 * Shows a backdrop at construction, then adds a posed 3D rabbit and a loading label in show. The
 * rabbit lives in the shared 3D scene rather than under this sprite, so removing the sprite does
 * not remove it; dispose and the destructor both go through releaseRabbit for that.
 */
#include "display/CurtainWithRunningUsagi.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "display/Curtain.h"
#include "display/Pattern.h"
#include "animation/controller/MotionController.h"
#include "platform/display/Image.h"
#include "platform/scene3d/Model3D.h"
#include "platform/scene3d/Scene3D.h"

namespace rabbit {

CurtainWithRunningUsagi::CurtainWithRunningUsagi()
    : scene3d_(MasterViewport::scene3d), curtain_(std::make_shared<Curtain>()) {
    addChild(curtain_);
}

CurtainWithRunningUsagi::~CurtainWithRunningUsagi() { releaseRabbit(); }

void CurtainWithRunningUsagi::show() {
    const Pattern& pattern = Pattern::getPattern();
    const AppInfo::View view = AppInfo::view();
    const double csf = Terminal::contentScaleFactor;
    if (SystemAssets::assets) controller_ = SystemAssets::assets->getModel3D<MotionController>(pattern.modelName);
    if (controller_ && scene3d_) {
        controller_->initialize();
        // The controller is shared between holders, so eyes and tint are reset in case the last
        // one left them changed.
        controller_->openEyes();
        controller_->setColor(0xFFFFFFFF);
        const auto& model = controller_->model();
        scene3d_->addChild(model);
        model->setScale(static_cast<float>(MODEL_SCALE * csf));
        model->setVisible(true);
        controller_->setRotation(YAW);
        // Must follow setRotation, which zeroes the other two axes and would wipe out the roll.
        // YAW gives 154 - 64 = 90 degrees.
        model->roll(static_cast<float>(ROLL_DEGREES));
        // Measured from the view's centre: with x 0, width 640 and right edge 640 this is 70,
        // times the content scale.
        model->setX(static_cast<float>((view.right() - 250 - view.x - view.width / 2) * csf));
        model->setZ(static_cast<float>(-(view.bottom() - 80 - view.height / 2 - 60) * csf * 1.5));
        // Nobody updates the controller: this rabbit does not blink.
        controller_->action(pattern.actionName);
    } else {
        // Without a scene the controller was never started, so it is dropped here and
        // releaseRabbit has nothing to undo.
        controller_ = nullptr;
    }
    loadingImage_ = SystemAssets::assets ? SystemAssets::assets->getImage(LOADING_LABEL)
                                         : std::make_shared<platform::Image>(AssetProvider::placeholder());
    loadingImage_->setX(view.right() - loadingImage_->width());
    loadingImage_->setY(view.bottom() - loadingImage_->height() - 40);
    addChild(loadingImage_);
}

void CurtainWithRunningUsagi::releaseRabbit() {
    // Makes a second call harmless, as when the destructor runs after dispose.
    if (!controller_) return;
    if (scene3d_) scene3d_->removeChild(controller_->model().get());
    controller_->dispose();
    controller_ = nullptr;
}

void CurtainWithRunningUsagi::dispose() {
    releaseRabbit();
    if (loadingImage_) {
        loadingImage_->removeFromParent(true);
        loadingImage_ = nullptr;
    }
    removeFromParent();
    platform::Sprite::dispose();
}

}  // namespace rabbit
