/*
 * Supplies the controller of a model with one label, frames 0 to 240, whose pull and eye hooks do
 * nothing, so calling them leaves the model as it is.
 */
#include "game/actor/player/controller/IsobeBalloonController.h"

#include "game/actor/player/controller/MotionControllerFactory.h"

namespace rabbit {

const std::vector<MotionController::LabelRange>& IsobeBalloonController::labelTable() {
    // Built on the first call, then shared by later calls.
    static const std::vector<LabelRange> labels{
        {BALLOON, 0, 240},
    };
    return labels;
}

IsobeBalloonController::IsobeBalloonController(std::shared_ptr<platform::Model3D> model) : MotionController(std::move(model), MESH_NAME, labelTable()) {}

void IsobeBalloonController::registerClass() {
    MotionControllerFactory::registerClass<IsobeBalloonController>(CLASS_NAME);
}

void IsobeBalloonController::grapple(double) {}
// This form never changes its eyes.
void IsobeBalloonController::openEyes() {}
void IsobeBalloonController::closeEyes() {}

}  // namespace rabbit
