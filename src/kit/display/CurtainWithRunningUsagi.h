// CurtainWithRunningUsagi: the loading curtain: the patterned backdrop with a 3D rabbit running in
// its corner and the loading label, shown while a screen loads its assets.
#pragma once

#include <memory>

#include "platform/display/Sprite.h"

namespace platform {
class Image;
class Scene3D;
}

namespace rabbit {

class Curtain;
class MotionController;

class CurtainWithRunningUsagi : public platform::Sprite {
public:
    // The rabbit model's scale per content-scale unit: 714 / 240.
    static constexpr double MODEL_SCALE = 0.004166666666666667 * 714;
    static constexpr double YAW = 154;
    static constexpr double ROLL_DEGREES = 18;
    static constexpr const char* LOADING_LABEL = "CURTAIN_LOADING";

    CurtainWithRunningUsagi();
    ~CurtainWithRunningUsagi() override;

    // Picks a rabbit, starts it and adds the loading label; called once, a turn after construction.
    // Without the rabbit's model (or the 3D scene) the curtain shows the label alone.
    void show();
    // Releases the rabbit (out of the 3D scene, its controller disposed), then frees itself.
    void dispose() override;

    const std::shared_ptr<Curtain>& curtain() const { return curtain_; }
    const std::shared_ptr<MotionController>& controller() const { return controller_; }
    const std::shared_ptr<platform::Image>& loadingImage() const { return loadingImage_; }

private:
    void releaseRabbit();

    platform::Scene3D* scene3d_;
    std::shared_ptr<MotionController> controller_;
    std::shared_ptr<Curtain> curtain_;
    std::shared_ptr<platform::Image> loadingImage_;
};

}  // namespace rabbit
