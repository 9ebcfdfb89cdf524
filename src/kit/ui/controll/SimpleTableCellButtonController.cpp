/*
 * Scales the row on press and back on tap or cancel, and reports a tap with the stored event.
 */
#include "ui/controll/SimpleTableCellButtonController.h"

#include "platform/display/DisplayObject.h"

namespace rabbit {

void SimpleTableCellButtonController::onPressed(platform::DisplayObject& v) { v.setScale(PRESS_SCALE); }

void SimpleTableCellButtonController::onTapped(platform::DisplayObject& v) {
    v.setScale(1);
    // A copy is sent, so dispatching leaves the stored event as it was for the next tap.
    TableViewEvent sent = event;
    dispatchEvent(sent);
}

void SimpleTableCellButtonController::onCanceled(platform::DisplayObject& v) { v.setScale(1); }

}  // namespace rabbit
