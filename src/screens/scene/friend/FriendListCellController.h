// FriendListCellController: one friend of the list: the profile picture on "guideIcon", the name
// and the social-network screen name cut to their fields with "..", and the delete button, which
// makes the list raise "select" with the row. The row itself takes no tap and does nothing when
// the list starts scrolling. Its view (and picture) is made each time the row comes into view.
#pragma once

#include <memory>

#include "friend/FriendRow.h"
#include "ui/design/DesignedSprite.h"
#include "ui/layout/AbstractTableCellController.h"

namespace rabbit {

class FriendListController;
class ProfileImageLoader;
class UserData;

class FriendListCellController : public AbstractTableCellController {
public:
    static constexpr const char* ROW_COMPONENT = "COMPONENTS/FR_LIST_ROW";
    static constexpr double WIDTH = 685;
    static constexpr double HEIGHT = 166;

    FriendListCellController(FriendListController& controller, FriendRow data, std::shared_ptr<UserData> userdata);

    const FriendRow& row() const { return row_; }
    // The row's view and picture while it is shown.
    const std::shared_ptr<DesignedSprite>& rowView() const { return view_; }
    const std::shared_ptr<ProfileImageLoader>& picture() const { return picture_; }

protected:
    void readyToDispatchEvent() override {}
    void onCancel() override {}
    void onShow() override;
    void onHide() override;
    platform::Rectangle localLayout() const override { return {0, 0, WIDTH, HEIGHT}; }

private:
    FriendListController& controller_;
    FriendRow row_;
    std::shared_ptr<UserData> userdata_;
    std::shared_ptr<DesignedSprite> view_;
    std::shared_ptr<ProfileImageLoader> picture_;
};

}  // namespace rabbit
