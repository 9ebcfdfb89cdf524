/*
 * Supplies the profile of a model with its own timeline and fewer labels than NormalController: it
 * has no run, head-shake, ear, dizzy or goal ranges. The base class does the playing from a copy
 * of this data.
 */
#include "animation/controller/TsukimiController.h"

#include "animation/controller/MotionControllerFactory.h"

namespace rabbit {

const MotionController::Profile& TsukimiController::profile() {
    // The open and closed pictures are "unchanged", so showing them leaves the texture alone,
    // whereas the empty dizzy picture stays Missing and dizzyEyes fails. Idle motions must name
    // labels from this table, hence no WAIT_EAR. The sleep transitions keep the shared step
    // counts: 1826 - 1656 = 170 and 2122 - 2006 = 116.
    static const Profile table{
        MESH_NAME,
        {
            {FALL_L, 2212, 2244},
            {FALL_S, 2152, 2182},
            {JUMPDOWN_L, 754, 786},
            {JUMPDOWN_S, 704, 724},
            {JUMPUP_L, 642, 674},
            {JUMPUP_S, 600, 612},
            {LANDING, 816, 884},
            {PANIC, 944, 1006},
            {READY, 150, 280},
            {READY_L, 300, 420},
            {READY_TAIL, 450, 570},
            {TURN, 2274, 2354},
            {WAIT_KYORO, 1438, 1626},
            {WAIT_L, 0, 120},
            {WAIT_LOOKBACK, 1036, 1208},
            {WAIT_SCRATCH, 1238, 1408},
            {WAIT_SLEEP_E, 2006, 2122},
            {WAIT_SLEEP_L, 1856, 1976},
            {WAIT_SLEEP_S, 1656, 1826},
        },
        Pose::fromLabel(READY_TAIL),
        EyePicture::unchanged(),
        EyePicture::unchanged(),
        {},
        {WAIT_LOOKBACK, WAIT_SCRATCH, WAIT_KYORO},
    };
    return table;
}

const std::vector<MotionController::LabelRange>& TsukimiController::labelTable() { return profile().labels; }

TsukimiController::TsukimiController(std::shared_ptr<platform::Model3D> model) : MotionController(std::move(model), profile()) {}

void TsukimiController::registerClass() {
    MotionControllerFactory::registerClass<TsukimiController>(CLASS_NAME);
}

}  // namespace rabbit
