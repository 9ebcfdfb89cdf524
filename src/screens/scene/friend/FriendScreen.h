// FriendScreen: what the friend screens share beyond their designed layout (DesignedScreen): the
// player, the map's return record carried along unchanged, the title over the layout's band, the
// back button (in the background layer) and the back key leading to the screen before with the
// cancel sound, and the common handling of a friend call's answer (its message for a refusal,
// "connect_failure" with the error's number for a failed request).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "scene/DesignedScreen.h"
#include "scene/friend/FriendReturnRecord.h"

namespace rabbit {

class UserData;

class FriendScreen : public DesignedScreen {
public:
    const std::shared_ptr<UserData>& userdata() const { return userdata_; }
    const FriendReturnRecord& prevScene() const { return prevScene_; }
    // The back button and the back key: the screen locks, the cancel sound plays and the screen
    // before this one is opened (once).
    void back();

protected:
    // The layout `component` of the interface design with its "textTitle" set to the locale
    // text `titleKey`, centred. `goBack` makes the screen the back road leads to.
    FriendScreen(std::shared_ptr<UserData> userdata, FriendReturnRecord prevScene, const std::string& component,
                 const std::string& titleKey, std::function<std::unique_ptr<AbstractScene>()> goBack);

    // A message in the small OK dialog (traced for scripted runs).
    platform::Promise<void> say(const std::string& text);
    // A friend call through connect: code 0 goes on to `onOK`; another code shows the answer's
    // message (or "connect_failure" with the code when it has none); a failed request shows
    // "connect_failure" with the error's number. Resolves when that is done.
    platform::Promise<void> answered(platform::Promise<nlohmann::json> call,
                                     std::function<platform::Promise<void>(const nlohmann::json&)> onOK);

    std::shared_ptr<UserData> userdata_;
    FriendReturnRecord prevScene_;

private:
    std::function<std::unique_ptr<AbstractScene>()> goBack_;
};

}  // namespace rabbit
