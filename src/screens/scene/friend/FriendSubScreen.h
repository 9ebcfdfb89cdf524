// FriendSubScreen: what the friend list and the profile share: the curtain backdrop, one layout of
// the interface design centred on the current view, the back button and the back key that lead to
// the friend menu with the map's return record, a lock under which neither layer takes a touch,
// the profile-picture group made new for the screen and disposed with it, and leaving once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/BackKeyListener.h"
#include "scene/AbstractScene.h"
#include "scene/friend/MapReturnRecord.h"
#include "ui/design/DesignedSprite.h"

namespace rabbit {

class AssetProvider;
class ImageButton;
class UserData;

class FriendSubScreen : public AbstractScene {
public:
    static constexpr const char* DEFAULT_FONT = "RocknRollStd";

    ~FriendSubScreen() override;

    // The screen the friend screens go back to.
    static std::unique_ptr<AbstractScene> menuScene(std::shared_ptr<UserData> userdata, const MapReturnRecord& prevScene);

    const std::shared_ptr<DesignedSprite>& layout() const { return layout_; }
    const std::shared_ptr<ImageButton>& backButton() const { return backButton_; }
    const std::shared_ptr<UserData>& userdata() const { return userdata_; }
    const MapReturnRecord& prevScene() const { return prevScene_; }

    // Locks the screen, plays the cancel sound and leaves for the friend menu.
    void back();

protected:
    // The back key does nothing until enableBackKey.
    FriendSubScreen(std::shared_ptr<UserData> userdata, MapReturnRecord prevScene);

    // The layout `component`, its centre on the view's centre, in the background layer.
    void buildLayout(const std::string& component);
    // The back button, right of the view's left edge on the frame's bottom, in `layer`.
    void addBackButton(platform::Sprite& layer);
    void enableBackKey();
    // A new profile-picture group for this screen's pictures (the one before is disposed).
    void startPictureGroup();
    // Changes to the scene `make` builds, on a later turn and only once.
    void leaveTo(std::function<std::unique_ptr<AbstractScene>()> make);
    // A message in the small OK dialog, closable by back; traced for scripted runs.
    platform::Promise<void> say(const std::string& text);
    platform::Promise<void> sayConnectFailure(const platform::Error& e);

    void lockScreen(bool value, double brightness = LOCK_BRIGHTNESS) override;
    void dispose() override;

    std::shared_ptr<UserData> userdata_;
    MapReturnRecord prevScene_;
    std::shared_ptr<DesignedSprite> layout_;

private:
    std::shared_ptr<ImageButton> backButton_;
    std::shared_ptr<AssetProvider> pictures_;
    BackKeyListenerRef backKey_;
    bool leaving_ = false;
};

}  // namespace rabbit
