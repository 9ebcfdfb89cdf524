/*
 * Shows the player's own name, screen name and picture, and lets an unlinked player change the
 * name. The constructor starts the picture group and posts setUp(), which fills the texts, hooks
 * up the change button and loads the picture. changeName() runs dialog, server call and message as
 * one exclusive command, and fillTexts() is run again only once the server has taken the name.
 */
#include "scene/friend/FriendProfileScene.h"

#include <any>

#include "assets/ProfileImageLoader.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "net/ResultCode.h"
#include "platform/display/TextField.h"
#include "scene/friend/FriendScene.h"
#include "scene/friend/InputNameDialog.h"
#include "ui/window/ButtonType.h"

namespace rabbit {

namespace {
constexpr const char* FONT = "RocknRollStd";

// The length in bytes of the last UTF-8 character of a non-empty text.
std::size_t lastCharacterBytes(const std::string& text) {
    // Steps back over continuation bytes, whose top two bits are 10. For a text ending in C3 A9,
    // A9 is a continuation byte, so n becomes 2; C3 is not, so the loop stops and both bytes count
    // as one character.
    std::size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[text.size() - n]) & 0xC0) == 0x80) ++n;
    return n;
}
}  // namespace

FriendProfileScene::FriendProfileScene(std::shared_ptr<UserData> userdata, FriendReturnRecord prevScene)
    : FriendScreen(std::move(userdata), std::move(prevScene), LAYOUT, "profile_title",
                   [this] { return std::make_unique<FriendScene>(userdata_, prevScene_); }) {
    pictures_.start();
    postLater([this] { setUp(); });
}

FriendProfileScene::~FriendProfileScene() {
    if (!isDisposed()) FriendProfileScene::dispose();
}

void FriendProfileScene::dispose() {
    if (isDisposed()) return;
    pictures_.dispose();
    FriendScreen::dispose();
}

void FriendProfileScene::setUp() {
    fillTexts(userdata_->userName().value_or(""));
    layout_->addButtonEvent("buttonChange", [this](platform::Event&) { changeName(); });
    picture_ = std::make_shared<ProfileImageLoader>(ICON_SIZE);
    // Without the guide point the picture is still added and loaded, just not moved.
    if (const platform::Point* icon = layout_->getGuidePointByName("guideIcon")) picture_->setPosition(icon->x, icon->y);
    layout_->addChild(picture_);
    picture_->load(userdata_->profileImageURL(), *userdata_);
}

void FriendProfileScene::cutToWidth(platform::TextField& field, const std::string& text, double maxWidth) {
    field.setFont(FONT);
    field.setWordWrap(false);
    // The loop below depends on this: the field's width has to follow its text for fieldWidth() to
    // tell whether the text fits.
    field.setAutoSize(platform::TextField::AUTO_SIZE_HORIZONTAL);
    field.setAlign("left", "top");
    std::string shown = text;
    field.setText(shown);
    bool cut = false;
    // Whole characters are removed, so the text stays valid UTF-8, and an empty text ends the loop
    // whatever the width. The dots are added after the fitting and are not counted in maxWidth.
    while (!shown.empty() && field.fieldWidth() > maxWidth) {
        shown.erase(shown.size() - lastCharacterBytes(shown));
        field.setText(shown);
        cut = true;
    }
    if (cut) field.setText(shown + "...");
}

// The name is a parameter so that changeName() can show the one just accepted; the screen name is
// read from the player's data.
void FriendProfileScene::fillTexts(const std::string& name) {
    cutToWidth(*layout_->textField("textName"), name, TEXTFIELD_MAX_WIDTH);
    const auto& screenName = userdata_->screenName();
    cutToWidth(*layout_->textField("textTwitterID"), screenName ? *screenName : Locales::text("profile_not_link_twitter"),
               TEXTFIELD_MAX_WIDTH);
    auto description = layout_->textField("textDescription");
    description->setFont(FONT);
    description->setWordWrap(false);
    description->setAutoSize(platform::TextField::AUTO_SIZE_HORIZONTAL);
    description->setAlign("left", "top");
    description->setText(Locales::text("friend_description"));
}

void FriendProfileScene::changeName() {
    using Json = nlohmann::json;
    using Done = platform::Promise<void>;
    if (userdata_->twitterID()) {
        exclusiveCommand(say(Locales::text("profile_already_auth"))).done();
        return;
    }
    auto dialog = std::make_shared<InputNameDialog>(nativeContainer, userdata_->userName().value_or(""));
    auto command = bound(showUIWindow(dialog, true)).then([this, dialog](const std::any& result) -> Done {
        nativeContainer->removeChildren();
        // The pointer form gives null instead of throwing when the result holds no string, so such
        // a result ends the command like any button other than OK.
        const auto* button = std::any_cast<std::string>(&result);
        if (!button || *button != ButtonType::OK) return Done::resolved();
        // The dialog is captured by the handler, which keeps it alive so that its text can be read
        // after it has closed.
        const std::string name = dialog->userName();
        return answered(userdata_->friends_update_profile(name), [this, name](const Json&) {
            fillTexts(name);
            return say(Locales::text("profile_update_profile_success"));
        });
    });
    exclusiveCommand(command).done();
}

}  // namespace rabbit
