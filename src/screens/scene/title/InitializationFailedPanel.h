// InitializationFailedPanel: the board that hangs over the area select when the start-up exchange
// with the game server failed: the reason and what the player can do about it, chosen by the
// failure's code (the store for a required update, a retry, the takeover notice of an account
// that moved to another device, or the question whether to resume an interrupted play).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"

namespace rabbit {

class DesignedSprite;
class SpriteButton;

class InitializationFailedPanel : public platform::Sprite {
public:
    static constexpr const char* RETRY = "RETRY";
    static constexpr const char* PUBLISH_MIGRATION_ID = "PUBLISH_MIGRATION_ID";
    static constexpr const char* DATA_INITIALIZE = "DATA_INITIALIZE";
    static constexpr const char* GAME_RESUME = "GAME_RESUME";
    static constexpr const char* DONT_GAME_RESUME = "DONT_GAME_RESUME";

    static constexpr double MESSAGE_Y = 100;
    static constexpr double BUTTON_Y = 530;
    static constexpr double MIGRATION_REPUBLISH_Y = 710;
    static constexpr double MIGRATION_INITIALIZE_Y = 600;
    static constexpr double RESUME_BUTTON_X = 144;
    static constexpr double RESUME_BUTTON_Y = 520;

    // What a drawing holds: its background and its buttons by component, with the event each
    // raises (none for the store button).
    struct Button {
        std::string component;
        double x, y;
        std::string event;
    };

    // Builds both backgrounds from the system group's design; throws naming a missing one.
    InitializationFailedPanel();
    ~InitializationFailedPanel() override;

    // Rebuilds the content for the failure; does not show the panel.
    void draw(const platform::Error& error);

    // The drawing now: the large background or the small one, the text shown, the buttons.
    bool largeBackground() const { return large_; }
    const std::string& message() const { return message_; }
    const std::vector<Button>& buttons() const { return buttons_; }
    // The button of that component in the drawing now, or null.
    std::shared_ptr<SpriteButton> button(const std::string& component) const;

    const std::shared_ptr<platform::Sprite>& container() const { return container_; }

    void dispose() override;

private:
    void addButton(const Button& button, const char* sound = nullptr);

    std::shared_ptr<DesignedSprite> backgroundLarge_;
    std::shared_ptr<DesignedSprite> backgroundSmall_;
    std::shared_ptr<platform::Sprite> container_;
    std::vector<std::shared_ptr<SpriteButton>> buttonViews_;
    std::vector<Button> buttons_;
    std::string message_;
    bool large_ = false;
};

}  // namespace rabbit
