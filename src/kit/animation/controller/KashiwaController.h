// KashiwaController: the model controller of the rabbit with the skim item (USAGI_0021): its label frame ranges, pull-back pose,
// eyes and idle motions.
#pragma once

#include <memory>
#include <vector>

#include "animation/controller/MotionController.h"

namespace rabbit {

class KashiwaController : public MotionController {
public:
    static constexpr const char* CLASS_NAME = "KashiwaController";
    static constexpr const char* MESH_NAME = "mesh";

    explicit KashiwaController(std::shared_ptr<platform::Model3D> model);
    // Registers the class's maker with the controller factory under CLASS_NAME.
    static void registerClass();
    // The labels, pose, eyes and idle motions of the class's models.
    static const Profile& profile();
    // The labels the class registers on its model.
    static const std::vector<LabelRange>& labelTable();
};

}  // namespace rabbit
