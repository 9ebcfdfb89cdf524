/*
 * Wraps one page of friends for the table view: toList() stores every FriendRow in the base's
 * type-erased list, and initCells() takes them out again, in the same order, as row cells.
 */
#include "scene/friend/FriendListController.h"

#include "scene/friend/FriendListCellController.h"

namespace rabbit {

namespace {
std::shared_ptr<const AbstractTableViewController::List> toList(const std::vector<FriendRow>& rows) {
    auto list = std::make_shared<AbstractTableViewController::List>();
    for (const auto& r : rows) list->push_back(r);
    return list;
}
}  // namespace

FriendListController::FriendListController(const std::vector<FriendRow>& list, const platform::Rectangle& contentArea,
                                           std::shared_ptr<UserData> userdata)
    : AbstractTableViewController(toList(list), contentArea), userdata_(std::move(userdata)) {
    // Waits for this body: while the base constructor runs, this class's initCells() cannot be
    // reached and userdata_ is not yet set.
    build();
}

void FriendListController::initCells() {
    for (const auto& entry : *_list)
        cells.push_back(std::make_shared<FriendListCellController>(*this, std::any_cast<const FriendRow&>(entry), userdata_));
}

}  // namespace rabbit
