/*
 * Builds the pause dialog entirely in its constructor; both buttons for playing on report the same
 * CLOSE result, but only the close button names its own sound, while giving up reports YES.
 */
#include "ui/window/PauseWindow.h"

#include "ComponentID.h"
#include "assets/SystemAssets.h"
#include "locales/Locales.h"
#include "platform/display/TextField.h"
#include "ui/window/ButtonType.h"
#include "utils/centering.h"

namespace rabbit {

PauseWindow::PauseWindow() : UIWindow(ComponentID::G_PAUSE) {
    registerButtonWithSound("buttonClose", std::string(ButtonType::CLOSE), std::string(SystemAssets::SE_SYS_CANCEL));
    registerButton("buttonStillPlay", std::string(ButtonType::CLOSE));
    registerButton("buttonAbandon", std::string(ButtonType::YES));
    auto title = getTextField("textTitle");
    title->setText(Locales::text("pause_title"));
    centering(*title);
}

}  // namespace rabbit
