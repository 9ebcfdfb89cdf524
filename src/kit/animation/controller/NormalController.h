// NormalController: the model controller of the plain rabbit and of the skate rabbit (USAGI_0001,
// USAGI_0041), whose models share the same labels: frame ranges, pull-back pose, eyes, idle motions.
#pragma once

#include <memory>
#include <vector>

#include "animation/controller/MotionController.h"

namespace rabbit {

class NormalController : public MotionController {
public:
    static constexpr const char* CLASS_NAME = "NormalController";
    static constexpr const char* MESH_NAME = "mesh";

    // Lengths counted with both ends: "goal_landing" and "goal_lookback" together, the four-legged
    // run (the entry run lasts three of it) and "wait_l" (the map rabbit's idle unit).
    static constexpr int GOAL_MOTION_LENGTH = (734 - 666 + 1) + (1118 - 946 + 1);
    static constexpr int ENTER_RUN_QUADRUPED_LENGTH = 1746 - 1716 + 1;
    static constexpr int WAIT_MOTION_LENGTH = 120 - 0 + 1;

    explicit NormalController(std::shared_ptr<platform::Model3D> model);
    // Registers the class's maker with the controller factory under CLASS_NAME.
    static void registerClass();
    // The labels, pose, eyes and idle motions of the class's models.
    static const Profile& profile();
    // The labels the class registers on its model.
    static const std::vector<LabelRange>& labelTable();
};

}  // namespace rabbit
