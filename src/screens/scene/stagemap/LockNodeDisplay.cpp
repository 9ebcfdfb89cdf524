/*
 * Draws a star gate in one of four states and plays its opening. refresh() reads the record, the
 * reachability and the star count, and builds only the pictures that state needs, leaving the
 * other handles null. unlock() hides what is there and lets playOpening() move icon_, so it has to
 * follow a refresh() that drew a lock.
 */
#include "scene/stagemap/LockNodeDisplay.h"

#include <string>

#include "assets/SystemAssets.h"
#include "data/LockNodeRecordData.h"
#include "data/UserData.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "platform/tween/Tween.h"
#include "stage/LockNode.h"
#include "stage/StageTree.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/utils/playSystemSound.h"

namespace rabbit {

namespace {
constexpr double BALLOON_Y = -81;
constexpr double PREFIX_X = -30, PREFIX_Y = -129;
constexpr double MISSING_X = -12, MISSING_Y = -129;
constexpr double THRESHOLD_X = -28, THRESHOLD_Y = -126;
constexpr double TEXT_WIDTH = 90, TEXT_HEIGHT = 60, TEXT_SIZE = 24;
constexpr unsigned TEXT_COLOR = 0x604F3A;
constexpr double LAST_STEP_TIME = 0.1, LAST_DY = -30;
}  // namespace

LockNodeDisplay::LockNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata)
    : NodeDisplay(std::move(node)) {
    LockNodeDisplay::refresh(tree, userdata);
}

void LockNodeDisplay::refresh(const StageTree& tree, UserData& userdata) {
    const auto* gate = dynamic_cast<const LockNode*>(node().get());
    // Checked before the children are removed, so a node of the wrong kind leaves the button as it
    // was.
    if (!gate) throw platform::Error("[LockNodeDisplay] " + node()->nodeId + " is no lock");
    const bool selectable = resetWithTile(tree, userdata);
    // These handles belong to the former state. They are cleared because an unlocked gate returns
    // below without making new ones.
    balloon_ = textPrefixImage_ = nullptr;
    balloonText_ = nullptr;
    auto record = userdata.getRecordAs<LockNodeRecordData>(gate->nodeId);
    const bool unlocked = record && record->unlock;
    setAlwaysDisabled(!selectable || unlocked);
    if (unlocked) return;

    platform::TextFormat format(SystemAssets::FONT_ROCKNROLL, TEXT_SIZE, TEXT_COLOR, "left", "center");
    format.bold = true;
    balloonText_ = std::make_shared<platform::TextField>(TEXT_WIDTH, TEXT_HEIGHT, "", format);
    // The pivot is the middle of the left edge (0, 30), so the positions below say where the text
    // starts and its centre line.
    balloonText_->setPivot(0, TEXT_HEIGHT / 2);
    balloonText_->setTouchable(false);

    if (selectable) {
        icon_ = addPicture(STAGE_SELECT_LOCK, 0, ICON_Y);
        // With a threshold of 30 and 12 stars, 18 is shown. From 30 stars on the result is 0 or
        // less, and the tap balloon appears with the text left empty.
        const int missing = gate->threshold - userdata.numStars();
        if (missing > 0) {
            balloon_ = addPicture(FUKISASHI_LOCK, 0, BALLOON_Y);
            textPrefixImage_ = addPicture(FUKISASHI_LOCK_TEXT, PREFIX_X, PREFIX_Y);
            balloonText_->setText(std::to_string(missing));
            balloonText_->setPosition(MISSING_X, MISSING_Y);
        } else {
            balloon_ = addPicture(FUKISASHI_TAP, 0, BALLOON_Y);
        }
    } else {
        icon_ = addPicture(STAGE_SELECT_LOCK_D, 0, ICON_Y);
        balloon_ = addPicture(STAGE_SELECT_BALLOON, 0, BALLOON_Y);
        balloonText_->setText(std::to_string(gate->threshold));
        balloonText_->setPosition(THRESHOLD_X, THRESHOLD_Y);
    }
    // Added last so that the number lies over the balloon.
    addChild(balloonText_);
}

platform::Promise<nlohmann::json> LockNodeDisplay::unlock(nlohmann::json result) {
    // Each handle is tested because the prefix picture exists only while stars are missing.
    if (balloon_) balloon_->setVisible(false);
    if (balloonText_) balloonText_->setVisible(false);
    if (textPrefixImage_) textPrefixImage_->setVisible(false);
    platform::DisplayObject* icon = icon_.get();
    return playOpening(
        ICON_Y,
        [icon] {
            auto step = platform::Tween::seconds(LAST_STEP_TIME, platform::Easing::quadOut);
            step.to(DisplayProperty::y(icon), ICON_Y + LAST_DY);
            return step;
        },
        [this] {
            // The lock is hidden, not removed: icon_ stays a child until the next refresh().
            icon_->setVisible(false);
            playSystemSound(SystemAssets::SE_SYS_UNLOCK);
        },
        std::move(result));
}

}  // namespace rabbit
