// FriendProfileScene: the player's own friend profile: the picture, the name and the linked
// social-network screen name (or a note that none is linked), each cut to 260 units with "...",
// and the change button: a linked player's name comes from the network and is not changed here;
// an unlinked player types a new one, which the server takes and the screen then shows.
#pragma once

#include <memory>
#include <string>

#include "scene/friend/FriendScreen.h"
#include "scene/friend/ProfilePictureGroup.h"

namespace platform {
class TextField;
}

namespace rabbit {

class ProfileImageLoader;

class FriendProfileScene : public FriendScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/FR_PROFILE";
    // The widest a name or screen name is shown.
    static constexpr double TEXTFIELD_MAX_WIDTH = 260;
    static constexpr double ICON_SIZE = 100;

    FriendProfileScene(std::shared_ptr<UserData> userdata, FriendReturnRecord prevScene);
    ~FriendProfileScene() override;

    // The picture once the layout is up, else null.
    const std::shared_ptr<ProfileImageLoader>& picture() const { return picture_; }

    // The name change (or, for a linked player, the note that it cannot be changed).
    void changeName();

    // Sets the field to `text`, and while it is wider than `maxWidth` takes its last character
    // off; "..." follows when any was taken. The field grows with its text.
    static void cutToWidth(platform::TextField& field, const std::string& text, double maxWidth);

protected:
    void dispose() override;

private:
    void setUp();
    void fillTexts(const std::string& name);

    std::shared_ptr<ProfileImageLoader> picture_;
    ProfilePictureGroup pictures_;
};

}  // namespace rabbit
