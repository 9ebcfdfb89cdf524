// MigrationScreen: what every takeover screen shares beyond its designed layout (DesignedScreen):
// the player it works for, the title state the takeover screens return to, the title over the
// layout's band and the messages said in the small OK dialog.
#pragma once

#include <memory>
#include <string>

#include "scene/DesignedScreen.h"

namespace rabbit {

class UserData;

class MigrationScreen : public DesignedScreen {
public:
    const std::shared_ptr<UserData>& userdata() const { return userdata_; }
    // The title state the takeover screens return to: "setting" when they were entered from the
    // settings, "title" otherwise.
    static std::string returnState();

protected:
    // The layout `component` of the interface design, its centre on the view's centre moved by
    // `offsetX`.
    MigrationScreen(std::shared_ptr<UserData> userdata, const std::string& component, double offsetX = 0);

    // Back to the title in the state the takeover screens were entered from.
    void leaveToTitle();
    // The layout's "textTitle", centred in its field (over the title band).
    void setTitle(const std::string& text);
    // A message in the small OK dialog.
    platform::Promise<void> say(const std::string& text);

    std::shared_ptr<UserData> userdata_;
};

}  // namespace rabbit
