// CommonListWindow: the window of the two shops: a scrolling list in the guide area
// "area$contents" of the common list layout, 20 units above the standard window place, stepped
// every frame by its owner through update(). A new list replaces the old one where the player had
// scrolled it.
#pragma once

#include <memory>

#include "platform/display/Geometry.h"
#include "ui/window/UIWindow.h"

namespace rabbit {

class AbstractTableViewController;

class CommonListWindow : public UIWindow {
public:
    static constexpr const char* COMPONENT_NAME = "COMPONENTS/COMMON_LIST";
    static constexpr const char* CONTENTS_AREA = "area$contents";
    static constexpr double OFFSET_Y = -20;

    CommonListWindow();
    ~CommonListWindow() override;

    // The list's update() and draw(), when there is a list.
    void update() override;
    void dispose() override;

protected:
    // The rectangle the list fills, in the layout's coordinates.
    const platform::Rectangle& contentsArea() const;
    // Disposes the list in place (remembering its scroll offset), shows `list` at that offset.
    void replaceList(std::shared_ptr<AbstractTableViewController> list);
    const std::shared_ptr<AbstractTableViewController>& list() const { return list_; }

private:
    void dropList();

    std::shared_ptr<AbstractTableViewController> list_;
};

}  // namespace rabbit
