/*
 * Pins a text field by its top centre to the middle of the current view's width; only x is set
 * here, y is not.
 */
#include "utils/centering.h"

#include "core/AppInfo.h"
#include "platform/display/TextField.h"

namespace rabbit {

void centering(platform::TextField& textField) {
    textField.setAutoSize(platform::TextField::AUTO_SIZE_BOTH);
    textField.alignPivot("center", "top");
    AppInfo::View view = AppInfo::currentView.value_or(AppInfo::View{0, 0, AppInfo::STAGE_MIN_WIDTH, AppInfo::STAGE_HEIGHT});
    textField.setX(view.x + view.width / 2);
}

}  // namespace rabbit
