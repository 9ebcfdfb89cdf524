/*
 * Scales the view on press and back on tap or cancel; a tap restores the scale first, so listeners
 * of the event find the view at its normal size.
 */
#include "ui/controll/SimpleButtonController.h"

#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayObject.h"

namespace rabbit {

void SimpleButtonController::onPressed(platform::DisplayObject& v) { v.setScale(PRESS_SCALE); }

void SimpleButtonController::onTapped(platform::DisplayObject& v) {
    v.setScale(1);
    dispatchEventWith(platform::DisplayEvents::TRIGGERED, eventData);
}

void SimpleButtonController::onCanceled(platform::DisplayObject& v) { v.setScale(1); }

}  // namespace rabbit
