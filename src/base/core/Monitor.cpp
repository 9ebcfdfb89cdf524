/*
 * Builds an empty line of text as wide as the current view, or 714 units without one; begin and
 * end do nothing.
 */
#include "core/Monitor.h"

#include "core/AppInfo.h"
#include "platform/display/FontRegistry.h"

namespace rabbit {

Monitor::Monitor() {
    AppInfo::View view = AppInfo::currentView.value_or(AppInfo::View{0, 0, AppInfo::STAGE_MIN_WIDTH, AppInfo::STAGE_HEIGHT});
    line_ = std::make_shared<platform::TextField>(
        view.width, LINE_HEIGHT, "", platform::TextFormat(platform::FontRegistry::MINI, FONT_SIZE, 0x000000, "center", "top"));
    line_->alignPivot("center", "top");
    addChild(line_);
    // The pivot is centre top, so x is the view's middle.
    setPosition(view.x + view.width / 2, TOP);
    setScale(SCALE);
}

void Monitor::begin(const std::string& section) { (void)section; }

void Monitor::end() {}

}  // namespace rabbit
