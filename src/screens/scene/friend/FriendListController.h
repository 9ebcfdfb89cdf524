// FriendListController: the scrolling list of one page of friends, one row each in the order the
// server gave; a row's delete button makes the list raise "select" with that row's FriendRow.
#pragma once

#include <memory>
#include <vector>

#include "friend/FriendRow.h"
#include "ui/layout/AbstractTableViewController.h"

namespace rabbit {

class UserData;

class FriendListController : public AbstractTableViewController {
public:
    static constexpr const char* SELECT = "select";

    FriendListController(const std::vector<FriendRow>& list, const platform::Rectangle& contentArea,
                         std::shared_ptr<UserData> userdata);

protected:
    void initCells() override;

private:
    std::shared_ptr<UserData> userdata_;
};

}  // namespace rabbit
