// TitleLayout: the title screen's overlay: the logo, "TAP TO START", the player's id and the
// version, the data-transfer button and the game-service sign-in or sign-out. A touch that begins
// on the free screen starts the game ("start").
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class ImageButton;
class SceneHost;
class SpriteButton;
class UserData;

class TitleLayout : public platform::Sprite {
public:
    static constexpr const char* START = "start";
    static constexpr const char* FONT = "RocknRollStd";
    static constexpr const char* START_TEXT = "TAP TO START";
    static constexpr unsigned START_GLOW_COLOR = 0x1C6634;
    static constexpr double LOGO_Y = 370;
    // The logo is drawn for a view this wide.
    static constexpr double LOGO_VIEW_WIDTH = 960;
    // The platform game service, as the server's "service" key counts it.
    static constexpr int GAME_SERVICE = 0;

    // showMigrationWindow: the scene's road to the takeover screens, given where they are opened
    // from (0, the title).
    TitleLayout(std::shared_ptr<UserData> userdata, SceneHost& scene, std::function<void(int from)> showMigrationWindow);
    ~TitleLayout() override;

    // "Version:" and the version; with a user id first "ID:" and the id in groups of three.
    static std::string idText(const std::optional<std::string>& userID);

    const std::shared_ptr<platform::DisplayObject>& logoImage() const { return logo_; }
    const std::shared_ptr<platform::TextField>& tapToStart() const { return tapToStart_; }
    const std::shared_ptr<platform::TextField>& idField() const { return idText_; }
    const std::shared_ptr<platform::Quad>& tapArea() const { return tapArea_; }
    const std::shared_ptr<SpriteButton>& dataButton() const { return dataButton_; }
    const std::shared_ptr<ImageButton>& signInButton() const { return signIn_; }
    const std::shared_ptr<ImageButton>& signOutButton() const { return signOut_; }

    // Shows the sign-out button while the game service is signed in, else the sign-in button.
    void refreshGameServiceButtons();
    // The sign-in as one user action under the scene's lock; settles when it has ended.
    platform::Promise<void> signIn();
    void signOut();

    void dispose() override;

private:
    void onTapAreaTouch(platform::Event& event);
    // The game-service id registered with the server; fails with the text to show.
    platform::Promise<void> registerPlayer(const std::string& playerId);

    std::shared_ptr<UserData> userdata_;
    SceneHost& scene_;
    std::function<void(int)> showMigrationWindow_;
    std::shared_ptr<platform::DisplayObject> logo_;
    std::shared_ptr<platform::TextField> tapToStart_;
    std::shared_ptr<platform::TextField> idText_;
    std::shared_ptr<platform::Quad> tapArea_;
    std::shared_ptr<SpriteButton> dataButton_;
    std::shared_ptr<ImageButton> signIn_;
    std::shared_ptr<ImageButton> signOut_;
};

}  // namespace rabbit
