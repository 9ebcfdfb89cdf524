/*
 * Describes one rabbit model, with pestle and sleep motions, as a data table that the base class
 * acts on; registerClass() makes the class known to the factory.
 */
#include "animation/controller/KinakoController.h"

#include "animation/controller/MotionControllerFactory.h"

namespace rabbit {

const MotionController::Profile& KinakoController::profile() {
    // The sleep labels have frames of their own: WAIT_SLEEP_S ends at 1880, and the base class's
    // rules then loop WAIT_SLEEP_L, 1910 to 2030. Sleep is not in the idle list, whose three
    // motions are equally likely. Half a pull shows frame 510 of READY_TAIL.
    static const Profile table{
        MESH_NAME,
        {
            {JUMPDOWN_L, 754, 786},
            {JUMPDOWN_S, 704, 724},
            {JUMPUP_L, 642, 674},
            {JUMPUP_S, 600, 612},
            {LANDING, 816, 884},
            {PANIC, 944, 1006},
            {PESTLE, 1036, 1060},
            {READY, 150, 270},
            {READY_L, 300, 420},
            {READY_TAIL, 450, 570},
            {TURN, 2206, 2286},
            {WAIT_KYORO, 1492, 1680},
            {WAIT_L, 0, 120},
            {WAIT_LOOKBACK, 1090, 1262},
            {WAIT_SCRATCH, 1292, 1462},
            {WAIT_SLEEP_E, 2060, 2176},
            {WAIT_SLEEP_L, 1910, 2030},
            {WAIT_SLEEP_S, 1710, 1880},
        },
        Pose::fromLabel(READY_TAIL),
        EyePicture::offsetX(1.0f),
        EyePicture::offsetX(0.5f),
        {},
        {WAIT_LOOKBACK, WAIT_SCRATCH, WAIT_KYORO},
    };
    return table;
}

const std::vector<MotionController::LabelRange>& KinakoController::labelTable() { return profile().labels; }

KinakoController::KinakoController(std::shared_ptr<platform::Model3D> model) : MotionController(std::move(model), profile()) {}

void KinakoController::registerClass() {
    MotionControllerFactory::registerClass<KinakoController>(CLASS_NAME);
}

}  // namespace rabbit
