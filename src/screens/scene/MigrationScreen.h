// MigrationScreen: what every takeover screen shares: the curtain backdrop, one layout of the
// interface design centred on the current view, the back button of the screens that have one,
// the back key (an action, or swallowed for the screens that have none), a lock under which
// neither layer takes a touch, and leaving for the next screen once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/BackKeyListener.h"
#include "scene/AbstractScene.h"
#include "ui/design/DesignedSprite.h"

namespace rabbit {

class ImageButton;
class UserData;

class MigrationScreen : public AbstractScene {
public:
    ~MigrationScreen() override;

    const std::shared_ptr<DesignedSprite>& layout() const { return layout_; }
    const std::shared_ptr<ImageButton>& backButton() const { return backButton_; }
    const std::shared_ptr<UserData>& userdata() const { return userdata_; }
    // The title state the takeover screens return to: "setting" when they were entered from the
    // settings, "title" otherwise.
    static std::string returnState();

protected:
    // The layout `component` of the interface design, its centre on the view's centre moved by
    // `offsetX`.
    MigrationScreen(std::shared_ptr<UserData> userdata, const std::string& component, double offsetX = 0);

    // A back button and the back key both run `back` (the screens without one keep the back key
    // swallowed for their whole life).
    void enableBack(std::function<void()> back);
    // Changes to the scene `make` builds, on a later turn and only once.
    void leaveTo(std::function<std::unique_ptr<AbstractScene>()> make);
    // Back to the title in the state the takeover screens were entered from.
    void leaveToTitle();
    // The layout's "textTitle", centred in its field (over the title band).
    void setTitle(const std::string& text);
    // A message in the small OK dialog.
    platform::Promise<void> say(const std::string& text);

    void lockScreen(bool value, double brightness = LOCK_BRIGHTNESS) override;
    void dispose() override;

    std::shared_ptr<UserData> userdata_;
    std::shared_ptr<DesignedSprite> layout_;

private:
    std::shared_ptr<ImageButton> backButton_;
    BackKeyListenerRef backKey_;
    std::function<void()> back_;
    bool leaving_ = false;
};

}  // namespace rabbit
