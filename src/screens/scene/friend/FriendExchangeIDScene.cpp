/*
 * Runs the two buttons of the ID exchange screen as promise chains, each handed to
 * exclusiveCommand. Showing an ID uses the one kept in the user data or stores a fresh one there
 * first; adding a friend goes from the input dialog through the server call and a message to the
 * friend list.
 */
#include "scene/friend/FriendExchangeIDScene.h"

#include <any>

#include "data/UserData.h"
#include "locales/Locales.h"
#include "scene/friend/FriendScene.h"
#include "scene/friend/GetIDDialog.h"
#include "scene/friend/InputFriendIDDialog.h"
#include "ui/window/ButtonType.h"

namespace rabbit {

namespace {
using Done = platform::Promise<void>;
using Json = nlohmann::json;
}  // namespace

// The lambda for going back reads the members when it is called, not the constructor's parameters,
// which have been moved from by then.
FriendExchangeIDScene::FriendExchangeIDScene(std::shared_ptr<UserData> userdata, FriendReturnRecord prevScene)
    : FriendScreen(std::move(userdata), std::move(prevScene), LAYOUT, "id_exchange_title",
                   [this] { return std::make_unique<FriendScene>(userdata_, prevScene_); }) {
    layout_->setText("textDescription1", Locales::text("id_exchange_text1"));
    layout_->setText("textDescription2", Locales::text("id_exchange_text2"));
    layout_->addButtonEvent("buttonGetID", [this](platform::Event&) { showID(); });
    layout_->addButtonEvent("buttonSetID", [this](platform::Event&) { addFriend(); });
}

platform::Promise<void> FriendExchangeIDScene::showIDDialog(const InvitationID& id) {
    return bound(showUIWindow(std::make_shared<GetIDDialog>(id), false)).then([](const std::any&) {});
}

void FriendExchangeIDScene::showID() {
    const std::optional<InvitationID> kept = userdata_->invitationID();
    if (kept && !kept->needsRenewal(InvitationID::Clock::now())) {
        exclusiveCommand(showIDDialog(*kept)).done();
        return;
    }
    // The callback holds its own reference to the user data, used to store the new ID.
    auto user = userdata_;
    auto command = answered(user->friends_publish_id(), [this, user](const Json& answer) {
        // An answer without its ID fails here, and the command's dialog says why.
        InvitationID id = InvitationID::fromPublishAnswer(answer, InvitationID::Clock::now());
        // Kept before the dialog opens, so the next press can show it again without asking the
        // server.
        user->setInvitationID(id);
        return showIDDialog(id);
    });
    exclusiveCommand(command).done();
}

void FriendExchangeIDScene::addFriend() {
    auto user = userdata_;
    auto dialog = std::make_shared<InputFriendIDDialog>(nativeContainer);
    // Capturing the dialog keeps it alive after it closes, because the typed ID is read from it
    // afterwards.
    auto command = bound(showUIWindow(dialog, false)).then([this, user, dialog](const std::any& result) -> Done {
        // The dialog's native field goes with it.
        nativeContainer->removeChildren();
        // The pointer form of any_cast gives null instead of throwing when the result holds no
        // string, so such a close counts as a cancel and nothing is sent.
        const auto* chosen = std::any_cast<std::string>(&result);
        if (!chosen || *chosen != ButtonType::OK) return Done::resolved();
        return answered(user->friends_add_friend(dialog->oneTimeID()), [this, user](const Json&) {
            return say(Locales::text("add_friend_success")).then([this, user] {
                // The record is copied out so that the factory given to leaveTo does not depend on
                // this scene.
                const FriendReturnRecord record = prevScene_;
                leaveTo([user, record] { return FriendScene::friendList(user, record); });
            });
        });
    });
    exclusiveCommand(command).done();
}

}  // namespace rabbit
