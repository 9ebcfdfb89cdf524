/*
 * Gives the takeover scenes their common way out and their common message. leaveToTitle() takes
 * the title's state from the entry that MigrationScene remembers, and say() returns the dialog's
 * promise so that a caller's chain can end in it.
 */
#include "scene/MigrationScreen.h"

#include "platform/runtime/Log.h"
#include "scene/MigrationScene.h"
#include "scene/TitleScene.h"

namespace rabbit {

std::string MigrationScreen::returnState() {
    // Only FROM_SETTING leads back to the settings; 0 and the unset -1 both give the plain title.
    return MigrationScene::FROM() == MigrationScene::FROM_SETTING ? TitleScene::SETTING : TitleScene::TITLE;
}

MigrationScreen::MigrationScreen(std::shared_ptr<UserData> userdata, const std::string& component, double offsetX)
    : DesignedScreen(component, offsetX), userdata_(std::move(userdata)) {}

void MigrationScreen::leaveToTitle() {
    auto user = userdata_;
    leaveTo([user] { return std::make_unique<TitleScene>(user, returnState(), std::nullopt); });
}

platform::Promise<void> MigrationScreen::say(const std::string& text) {
    platform::Log::info("[" + layout_->componentName() + "] says: " + text);
    // A scripted run waits for the message by this point.
    reportPoint("MigrationScreen_says");
    return showConfirmSmall(text, true);
}

void MigrationScreen::setTitle(const std::string& text) {
    layout_->setText("textTitle", text);
    layout_->setTextAlign("textTitle", "center", "center");
}

}  // namespace rabbit
