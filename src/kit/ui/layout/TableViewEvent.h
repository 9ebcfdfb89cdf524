// TableViewEvent: a row of a list was tapped: its data and the row that raised it.
#pragma once

#include <any>

#include "platform/runtime/Event.h"

namespace rabbit {

class AbstractTableCellController;

class TableViewEvent : public platform::Event {
public:
    static constexpr const char* SELECTED = "TableViewEvent.Selected";

    TableViewEvent(const std::string& type, std::any data, AbstractTableCellController* targetCell)
        : platform::Event(type, std::move(data)), targetCell(targetCell) {}

    AbstractTableCellController* targetCell;
};

}  // namespace rabbit
