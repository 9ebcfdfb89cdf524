// KinakoController: the model controller of the rabbit with the pestle item (USAGI_0051): its label frame ranges, pull-back pose,
// eyes and idle motions.
#pragma once

#include <memory>
#include <vector>

#include "animation/controller/MotionController.h"

namespace rabbit {

class KinakoController : public MotionController {
public:
    static constexpr const char* CLASS_NAME = "KinakoController";
    static constexpr const char* MESH_NAME = "mesh";

    explicit KinakoController(std::shared_ptr<platform::Model3D> model);
    // Registers the class's maker with the controller factory under CLASS_NAME.
    static void registerClass();
    // The labels, pose, eyes and idle motions of the class's models.
    static const Profile& profile();
    // The labels the class registers on its model.
    static const std::vector<LabelRange>& labelTable();
};

}  // namespace rabbit
