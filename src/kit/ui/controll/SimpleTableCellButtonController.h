// SimpleTableCellButtonController: the whole-row tap of a list row: grows to 1.2 while pressed
// and sends its row's TableViewEvent when tapped.
#pragma once

#include "ui/controll/AbstractButtonController.h"
#include "ui/layout/TableViewEvent.h"

namespace rabbit {

class SimpleTableCellButtonController : public AbstractButtonController {
public:
    static constexpr double PRESS_SCALE = 1.2;

    explicit SimpleTableCellButtonController(TableViewEvent event) : event(std::move(event)) {}

    TableViewEvent event;

protected:
    void onPressed(platform::DisplayObject& view) override;
    void onTapped(platform::DisplayObject& view) override;
    void onCanceled(platform::DisplayObject& view) override;
};

}  // namespace rabbit
