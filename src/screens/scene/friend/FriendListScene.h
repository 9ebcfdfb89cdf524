// FriendListScene: one page of the player's friends, five to a page, from the server on the turn
// after the screen is up: a scrolling list of rows (picture, name, screen name, delete), or the
// no-friends text; Prev from the later pages and Next while friends lie beyond this page, each a
// new screen with a new request. A removal asks first, sends the friend's id and loads the page
// again. A failed request leads back to the friend menu once its message is closed; a page whose
// rows cannot be read says why and stays without rows.
#pragma once

#include <memory>
#include <vector>

#include "friend/FriendRow.h"
#include "scene/friend/FriendScreen.h"
#include "scene/friend/ProfilePictureGroup.h"

namespace platform {
class Image;
}

namespace rabbit {

class FriendListController;

class FriendListScene : public FriendScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/FR_LIST";
    static constexpr const char* DELETE_DIALOG = "COMPONENTS/DG_DECIDE_Y_S";
    // Rows a page; the request asks for as many.
    static constexpr int AMOUNT = 5;

    // `page`: -1 the first page as opened from the menu, 1 the first page reached with Prev, 2 and
    // on the later pages.
    FriendListScene(std::shared_ptr<UserData> userdata, int page, FriendReturnRecord prevScene);
    ~FriendListScene() override;

    int page() const { return page_; }
    // The page's list once its rows have come, else null.
    const std::shared_ptr<FriendListController>& list() const { return list_; }
    // The no-friends text once an empty page has come, else null.
    const std::shared_ptr<platform::Image>& noFriendsText() const { return noFriends_; }

    // The page before and after this one as new screens.
    void showPrev();
    void showNext();
    // Asks whether to remove the friend, then removes it and loads this page again.
    void remove(const FriendRow& row);

protected:
    void onUpdate() override;
    void dispose() override;

private:
    void load();
    void showPage(const nlohmann::json& answer);
    void changePage(int page);

    int page_;
    std::shared_ptr<FriendListController> list_;
    std::shared_ptr<platform::Image> noFriends_;
    ProfilePictureGroup pictures_;
};

}  // namespace rabbit
