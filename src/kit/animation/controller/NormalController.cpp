/*
 * Describes the plain rabbit's model as data and leaves the behaviour to MotionController. The
 * profile is built once, on first use; the constructor passes the base a copy of it, and
 * labelTable exposes the same ranges without needing a controller.
 */
#include "animation/controller/NormalController.h"

#include "animation/controller/MotionControllerFactory.h"

namespace rabbit {

const MotionController::Profile& NormalController::profile() {
    // Fields are filled by position, and the three eye pictures run open, closed, dizzy: swapping
    // them still compiles. Both end frames count, so WAIT_SLEEP_S has length() 1946 - 1776 + 1 =
    // 171, while WAIT_SLEEP_S_LENGTH is the 170 steps between them. The length constants in the
    // headers repeat these numbers and must change with them.
    static const Profile table{
        MESH_NAME,
        {
            {FALL_L, 2332, 2364},
            {FALL_S, 2272, 2302},
            {JUMPDOWN_L, 604, 636},
            {JUMPDOWN_S, 554, 574},
            {JUMPUP_L, 492, 524},
            {JUMPUP_S, 450, 462},
            {LANDING, 666, 734},
            {PANIC, 794, 856},
            {READY, 150, 270},
            {READY_L, 1566, 1686},
            {READY_TAIL, 300, 420},
            {RUN_BIPED_L, 886, 916},
            {RUN_QUADRUPED_L, 1716, 1746},
            {SHAKEHEAD, 2504, 2610},
            {TURN, 2394, 2474},
            {WAIT_KYORO, 1148, 1336},
            {WAIT_L, 0, 120},
            {WAIT_LOOKBACK, 946, 1118},
            {WAIT_SCRATCH, 1366, 1536},
            {WAIT_SLEEP_E, 2126, 2242},
            {WAIT_SLEEP_L, 1976, 2096},
            {WAIT_SLEEP_S, 1776, 1946},
            {WAIT_EAR, 2504, 2624},
            {WAIT_DIZZY_E, 3098, 3230},
            {WAIT_DIZZY_L, 2738, 3098},
            {WAIT_DIZZY_S, 2654, 2738},
            {GOAL_LANDING, 666, 734},
            {GOAL_LOOKBACK, 946, 1118},
        },
        Pose::fromLabel(READY_TAIL),
        EyePicture::offset(1.0f, 1.0f),
        EyePicture::offset(0.5f, 1.0f),
        EyePicture::offset(1.0f, 0.5f),
        {WAIT_LOOKBACK, WAIT_SCRATCH, WAIT_KYORO, WAIT_EAR},
    };
    return table;
}

const std::vector<MotionController::LabelRange>& NormalController::labelTable() { return profile().labels; }

NormalController::NormalController(std::shared_ptr<platform::Model3D> model) : MotionController(std::move(model), profile()) {}

void NormalController::registerClass() {
    MotionControllerFactory::registerClass<NormalController>(CLASS_NAME);
}

}  // namespace rabbit
