/*
 * Wraps each candidate in the base's untyped list, unwraps it again to make one cell per entry,
 * and passes a cell's SELECT on with the same data, so a listener needs to know the table alone.
 */
#include "scene/MigrationListTableController.h"

#include "scene/MigrationListCellController.h"

namespace rabbit {

namespace {
std::shared_ptr<const AbstractTableViewController::List> toList(const std::vector<MigrationCandidate>& candidates) {
    auto list = std::make_shared<AbstractTableViewController::List>();
    for (const auto& c : candidates) list->push_back(c);
    return list;
}
}  // namespace

MigrationListTableController::MigrationListTableController(const std::vector<MigrationCandidate>& list,
                                                           const platform::Rectangle& contentArea)
    : AbstractTableViewController(toList(list), contentArea) {
    // Run from this body because a virtual call made during the base constructor would not reach
    // this class's initCells().
    build();
}

void MigrationListTableController::initCells() {
    for (const auto& entry : *_list) {
        // The cast throws unless the entry holds exactly a MigrationCandidate, which toList() sees
        // to.
        auto cell = std::make_shared<MigrationListCellController>(std::any_cast<const MigrationCandidate&>(entry));
        cell->addEventListener(MigrationListCellController::SELECT, [this](platform::Event& e) { dispatchEventWith(SELECT, e.data()); });
        cells.push_back(cell);
    }
}

}  // namespace rabbit
