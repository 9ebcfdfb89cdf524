/*
 * Builds the update window from the layout of the running platform's store and sends its button to
 * that same store's page.
 */
#include "scene/VersionUpAlertWindow.h"

#include <string_view>

#include "ComponentID.h"
#include "core/Terminal.h"
#include "net/URLDefines.h"
#include "platform/display/Image.h"
#include "platform/native/Browser.h"
#include "ui/design/DesignedSprite.h"
#include "utils/generateEmbedTextTexture.h"

namespace rabbit {

namespace {
// The string_view makes this a comparison of characters, not of pointers.
bool isIos() { return std::string_view(Terminal::PLATFORM) == "1"; }
}  // namespace

VersionUpAlertWindow::VersionUpAlertWindow(const std::string& message)
    : UIWindow(isIos() ? ComponentID::STORE_WINDOW_APPLE : ComponentID::STORE_WINDOW_GOOGLE) {
    auto text = std::make_shared<platform::Image>(generateEmbedTextTexture(message));
    text->setPosition(MESSAGE_X, MESSAGE_Y);
    layout->addChild(text);
    // The handler captures nothing from the window and works out the page at each press.
    addButtonEvent("buttonOK", [](platform::Event&) { platform::Browser::instance().openURL(storePage()); });
}

std::string VersionUpAlertWindow::storePage() { return isIos() ? URLDefines::APP_STORE() : URLDefines::GOOGLE_PLAY(); }

}  // namespace rabbit
