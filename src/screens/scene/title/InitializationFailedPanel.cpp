/*
 * Shows an error's message with the buttons that fit its code. draw clears the previous contents,
 * then picks the background, the text and the buttons from the code, so it can be called again for
 * a later error. A button press leaves the panel as an event for a listener to act on, except for
 * the store button, which opens the store page itself. The two backgrounds are built once and
 * swapped in and out of container_.
 */
#include "scene/title/InitializationFailedPanel.h"

#include <string_view>

#include "ComponentID.h"
#include "core/Terminal.h"
#include "locales/Locales.h"
#include "net/ResultCode.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/native/Browser.h"
#include "scene/VersionUpAlertWindow.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/systemComponent.h"
#include "utils/ErrorCode.h"
#include "utils/generateEmbedTextTexture.h"

namespace rabbit {

namespace {

constexpr const char* CANCEL_SOUND = "SE_SYS_CANCEL";

std::shared_ptr<DesignedSprite> background(const char* component) {
    auto sprite = systemComponent(component, std::nullopt);
    // Hung by its top edge.
    sprite->alignPivot("center", "top");
    return sprite;
}

// Relies on the version-up codes lying together, both ends included; the maintenance test below
// does the same with its own range.
bool isVersionUp(int code) { return code >= ResultCode::APP_VERSION_UP && code <= ResultCode::APP_VERSION_UP_ANDROID; }

// Decides only which message is shown: draw gives the retry button to codes outside this test too.
bool isRetryable(int code) {
    return code == ResultCode::BANNED_USER || (code >= ResultCode::MAINTENANCE && code <= ResultCode::MAINTENANCE_PURCHASE);
}

}  // namespace

InitializationFailedPanel::InitializationFailedPanel()
    : backgroundLarge_(background(ComponentID::DG_BG_LARGE3)),
      backgroundSmall_(background(ComponentID::DG_BG_SMALL)),
      container_(std::make_shared<platform::Sprite>()) {
    addChild(container_);
}

InitializationFailedPanel::~InitializationFailedPanel() = default;

// buttons_ and buttonViews_ run in step, entry i of one describing entry i of the other. The
// result is null when the last drawing made no such button.
std::shared_ptr<SpriteButton> InitializationFailedPanel::button(const std::string& component) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].component == component) return buttonViews_[i];
    return nullptr;
}

void InitializationFailedPanel::draw(const platform::Error& error) {
    // The two backgrounds are kept for the next drawing; the rest goes.
    container_->removeChild(backgroundLarge_.get());
    container_->removeChild(backgroundSmall_.get());
    for (const auto& b : buttonViews_) b->removeFromParent(true);
    // This disposes the children it removes, which is why both backgrounds had to leave the
    // container first.
    container_->removeChildren(0, -1, true);
    buttonViews_.clear();
    buttons_.clear();

    const int code = error.code();
    large_ = code == ResultCode::USER_AUTHORIZE_ERROR;
    // These errors bring their own text; the others take a localized one, and the connection
    // failure is given the code as well.
    if (isVersionUp(code) || isRetryable(code) || code == ErrorCode::INTERRUPTED_DATA_FOUND)
        message_ = error.message();
    else if (large_)
        message_ = Locales::text("mig_init_20_text");
    else
        message_ = Locales::text("connect_failure", code);

    container_->addChild(large_ ? backgroundLarge_ : backgroundSmall_);
    auto text = std::make_shared<platform::Image>(generateEmbedTextTexture(message_));
    text->alignPivot("center", "top");
    text->setPosition(0, MESSAGE_Y);
    container_->addChild(text);

    if (isVersionUp(code)) {
        const bool ios = std::string_view(Terminal::PLATFORM) == "1";
        // The empty event name is what makes addButton open the store page instead of raising an
        // event.
        addButton({ios ? ComponentID::BTN_STORE_APPLE : ComponentID::BTN_STORE_GOOGLE, 0, BUTTON_Y, ""});
    } else if (large_) {
        addButton({ComponentID::BTN_MIG_REPUBLISH, 0, MIGRATION_REPUBLISH_Y, PUBLISH_MIGRATION_ID});
        addButton({ComponentID::BTN_MIG_INITIALIZE, 0, MIGRATION_INITIALIZE_Y, DATA_INITIALIZE});
    } else if (code == ErrorCode::INTERRUPTED_DATA_FOUND) {
        addButton({ComponentID::BTN_IIE, -RESUME_BUTTON_X, RESUME_BUTTON_Y, DONT_GAME_RESUME}, CANCEL_SOUND);
        addButton({ComponentID::BTN_HAI, RESUME_BUTTON_X, RESUME_BUTTON_Y, GAME_RESUME});
    } else {
        addButton({ComponentID::BTN_RETRY, 0, BUTTON_Y, RETRY});
    }
}

void InitializationFailedPanel::addButton(const Button& spec, const char* sound) {
    auto view = std::make_shared<SpriteButton>(systemComponent(spec.component, std::nullopt));
    view->alignPivot();
    view->setPosition(spec.x, spec.y);
    if (sound) view->setSoundSetting(std::string(sound));
    // Copied, because spec refers to a temporary that is gone by the time the button is pressed.
    const std::string event = spec.event;
    view->addEventListener(platform::DisplayEvents::TRIGGERED, view->lifetime(), [this, event](platform::Event&) {
        if (event.empty())
            platform::Browser::instance().openURL(VersionUpAlertWindow::storePage());
        else
            dispatchEventWith(event);
    });
    container_->addChild(view);
    buttonViews_.push_back(view);
    buttons_.push_back(spec);
}

// The background on show is reached through container_ by Sprite::dispose. Before the first draw
// neither has a parent, and both are disposed here.
void InitializationFailedPanel::dispose() {
    // The background not shown now is in no display list: it goes by hand.
    if (!backgroundLarge_->parent()) backgroundLarge_->dispose();
    if (!backgroundSmall_->parent()) backgroundSmall_->dispose();
    buttonViews_.clear();
    platform::Sprite::dispose();
}

}  // namespace rabbit
