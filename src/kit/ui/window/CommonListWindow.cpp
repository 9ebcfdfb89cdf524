/*
 * Holds one scrolling list at a time and owns its disposal. The owner's update call steps the list
 * and then draws it; replaceList swaps in another at the same scroll offset.
 */
#include "ui/window/CommonListWindow.h"

#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "ui/design/DesignedSprite.h"
#include "ui/layout/AbstractTableViewController.h"

namespace rabbit {

CommonListWindow::CommonListWindow() : UIWindow(COMPONENT_NAME) {
    setY(OFFSET_Y);
    contentsArea();  // a layout without the area fails here, not at the first menu
}

CommonListWindow::~CommonListWindow() { dropList(); }

const platform::Rectangle& CommonListWindow::contentsArea() const {
    const platform::Rectangle* area = layout->getGuideAreaByName(CONTENTS_AREA);
    if (!area) throw platform::Error(std::string("[CommonListWindow] the layout ") + COMPONENT_NAME + " has no " + CONTENTS_AREA);
    return *area;
}

void CommonListWindow::update() {
    if (!list_) return;
    list_->update();
    list_->draw();
}

void CommonListWindow::replaceList(std::shared_ptr<AbstractTableViewController> list) {
    // Read before dropList, which disposes the old list and clears the pointer. The new list must
    // not be null, as it is used at once.
    const double offset = list_ ? list_->getScrollOffset() : 0;
    dropList();
    list_ = std::move(list);
    list_->setScrollOffset(offset);
    layout->addChild(list_->getView());
}

// Clearing the pointer makes a second call do nothing, so dispose and the destructor may both run
// it.
void CommonListWindow::dropList() {
    if (!list_) return;
    list_->dispose();
    list_.reset();
}

void CommonListWindow::dispose() {
    dropList();
    UIWindow::dispose();
}

}  // namespace rabbit
