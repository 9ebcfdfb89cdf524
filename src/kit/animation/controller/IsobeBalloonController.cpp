/*
 * Describes a model with one label, frames 0 to 240, that holds still under a pull and keeps its
 * eyes unchanged; the base class acts on this description.
 */
#include "animation/controller/IsobeBalloonController.h"

#include "animation/controller/MotionControllerFactory.h"

namespace rabbit {

const MotionController::Profile& IsobeBalloonController::profile() {
    // No idle motions are listed, so the base class's playWaitMotion() throws for this profile.
    static const Profile table{
        MESH_NAME,
        {
            {BALLOON, 0, 240},
        },
        Pose::still(),
        EyePicture::unchanged(),
        EyePicture::unchanged(),
        {},
        {},
    };
    return table;
}

const std::vector<MotionController::LabelRange>& IsobeBalloonController::labelTable() { return profile().labels; }

IsobeBalloonController::IsobeBalloonController(std::shared_ptr<platform::Model3D> model) : MotionController(std::move(model), profile()) {}

void IsobeBalloonController::registerClass() {
    MotionControllerFactory::registerClass<IsobeBalloonController>(CLASS_NAME);
}

}  // namespace rabbit
