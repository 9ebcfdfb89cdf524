/*
 * Describes one rabbit model as a data table, which the base class turns into labels, pull pose,
 * eye pictures and idle motions; registerClass() makes the class known to the factory.
 */
#include "animation/controller/KashiwaController.h"

#include "animation/controller/MotionControllerFactory.h"

namespace rabbit {

const MotionController::Profile& KashiwaController::profile() {
    // A pull moves through READY_TAIL: half a pull shows frame 510, a full one 570. The three
    // sleep labels have the range 0 to 0, and the idle list leaves them out. The two eye pictures
    // differ in their horizontal offset alone.
    static const Profile table{
        MESH_NAME,
        {
            {FALL_L, 1572, 1604},
            {FALL_S, 1512, 1542},
            {JUMP_WATER, 1036, 1062},
            {JUMPDOWN_L, 754, 786},
            {JUMPDOWN_S, 704, 724},
            {JUMPUP_L, 642, 674},
            {JUMPUP_S, 600, 612},
            {LANDING, 816, 884},
            {PANIC, 944, 1006},
            {READY, 150, 270},
            {READY_L, 300, 420},
            {READY_TAIL, 450, 570},
            {TURN, 1634, 1714},
            {WAIT_KYORO, 1294, 1482},
            {WAIT_L, 0, 120},
            {WAIT_LOOKBACK, 1092, 1264},
            {WAIT_SLEEP_E, 0, 0},
            {WAIT_SLEEP_L, 0, 0},
            {WAIT_SLEEP_S, 0, 0},
        },
        Pose::fromLabel(READY_TAIL),
        EyePicture::offsetX(1.0f),
        EyePicture::offsetX(0.5f),
        {},
        {WAIT_LOOKBACK, WAIT_KYORO},
    };
    return table;
}

const std::vector<MotionController::LabelRange>& KashiwaController::labelTable() { return profile().labels; }

KashiwaController::KashiwaController(std::shared_ptr<platform::Model3D> model) : MotionController(std::move(model), profile()) {}

void KashiwaController::registerClass() {
    MotionControllerFactory::registerClass<KashiwaController>(CLASS_NAME);
}

}  // namespace rabbit
