/*
 * Runs the friend menu: each button either opens another friend screen or starts a chain of
 * question, request and message. Such a chain is one exclusive command in which every step starts
 * when the one before it has resolved, and a declined question resolves it early with nothing
 * sent. Linking ends in the friend list, unlinking in refreshButtons(), and naming oneself in the
 * ID exchange. The player and the return record are handed on to every screen opened from here.
 */
#include "scene/friend/FriendScene.h"

#include <any>

#include "data/UserData.h"
#include "locales/Locales.h"
#include "platform/runtime/Error.h"
#include "scene/StageSelectScene.h"
#include "scene/TitleScene.h"
#include "scene/friend/FriendExchangeIDScene.h"
#include "scene/friend/FriendListScene.h"
#include "scene/friend/FriendProfileScene.h"
#include "scene/friend/InputNameDialog.h"
#include "twitter/TwitterRequest.h"
#include "ui/controll/SpriteButton.h"
#include "ui/window/ButtonType.h"

namespace rabbit {

namespace {
using Done = platform::Promise<void>;
using Json = nlohmann::json;
}  // namespace

FriendScene::FriendScene(std::shared_ptr<UserData> userdata, FriendReturnRecord prevScene)
    : FriendScreen(std::move(userdata), std::move(prevScene), LAYOUT, "friend_title",
                   [this] { return backTo(userdata_, prevScene_); }) {
    layout_->addButtonEvent("buttonTwitter", [this](platform::Event&) { link(); });
    layout_->addButtonEvent("buttonID", [this](platform::Event&) { exchangeID(); });
    layout_->addButtonEvent("buttonFriendList", [this](platform::Event&) { openList(); });
    layout_->addButtonEvent("buttonProfile", [this](platform::Event&) { openProfile(); });
    layout_->addButtonEvent("buttonTwitterDisconnect", [this](platform::Event&) { unlink(); });
    // Sets the first state of the buttons that depend on the player; unlink() calls it again after
    // the link is gone.
    refreshButtons();
}

std::unique_ptr<AbstractScene> FriendScene::friendList(std::shared_ptr<UserData> userdata, const FriendReturnRecord& prevScene) {
    // The -1 asks for the first page as opened from the menu, which FriendListScene treats like
    // page 1 when it counts friends.
    return std::make_unique<FriendListScene>(std::move(userdata), -1, prevScene);
}

std::unique_ptr<AbstractScene> FriendScene::friendProfile(std::shared_ptr<UserData> userdata,
                                                         const FriendReturnRecord& prevScene) {
    return std::make_unique<FriendProfileScene>(std::move(userdata), prevScene);
}

std::unique_ptr<AbstractScene> FriendScene::backTo(std::shared_ptr<UserData> userdata, const FriendReturnRecord& prevScene) {
    // Only a record named STAGE_SELECT uses its node; any other name still passes its area to the
    // title's area select.
    if (prevScene.leadsToMap())
        return std::make_unique<StageSelectScene>(std::move(userdata), prevScene.areaId, prevScene.nodeId, std::nullopt);
    return std::make_unique<TitleScene>(std::move(userdata), TitleScene::SELECT_AREA, prevScene.areaId);
}

void FriendScene::refreshButtons() {
    // Hiding follows the same condition that openProfile() checks.
    layout_->part("buttonProfile")->setVisible(userdata_->userName().has_value());
    layout_->part("buttonTwitterDisconnect")->setVisible(userdata_->twitterID().has_value());
}

void FriendScene::link() {
    // Without the application's keys there is no sign-in to offer.
    if (!TwitterRequest::available()) {
        exclusiveCommand(say(Locales::text("twitter_not_available"))).done();
        return;
    }
    auto user = userdata_;
    auto command =
        bound(showAlert(LINK_QUESTION, Locales::text("twitter_auth_title"), Locales::text("twitter_auth_text"), true))
            .then([this, user](const std::string& chosen) -> Done {
                // This dialog confirms with YES, while the one in unlink() confirms with OK;
                // comparing with the wrong one would turn every consent into a refusal.
                if (chosen != ButtonType::YES) return Done::resolved();
                // The sign-in gets this screen's lifetime token, which ties it to the screen that
                // asked for it.
                return bound(TwitterRequest::fetch(lifetime()))
                    .then(
                        [this, user](const TwitterRequest::Result& account) -> Done {
                            // answered() reports a refusal or a failed request itself, so a game
                            // server error shows "connect_failure" and not the sign-in's
                            // "twitter_auth_fail" below.
                            return answered(user->friends_register(account.mutual, account.name, account.twitter_id,
                                                                   account.screen_name, account.profile_image_url),
                                            [this](const Json&) {
                                                // The list opens only after the success message is
                                                // closed, since say() resolves then.
                                                return say(Locales::text("twitter_auth_success")).then([this] { openList(); });
                                            });
                        },
                        // A sign-in that failed or was cancelled sends nothing to the game server.
                        [this](const platform::Error& e) -> Done {
                            // Cancellation is passed on without a message; only a real failure is
                            // told to the player.
                            if (platform::CancelToken::isCancellation(e)) return Done::rejected(e);
                            return say(Locales::text("twitter_auth_fail", e.code()));
                        });
            });
    exclusiveCommand(command).done();
}

void FriendScene::unlink() {
    auto user = userdata_;
    auto command =
        bound(showAlert(UNLINK_QUESTION, Locales::text("twitter_dissolve_title"), Locales::text("twitter_dissolve_text"), false))
            .then([this, user](const std::string& chosen) -> Done {
                if (chosen != ButtonType::OK) return Done::resolved();
                // The answer's profile has cleared the link by the time the buttons are looked at.
                return answered(user->friends_dissolve(), [this](const Json&) {
                    return say(Locales::text("twitter_dissolve_success")).then([this] { refreshButtons(); });
                });
            });
    exclusiveCommand(command).done();
}

void FriendScene::exchangeID() {
    auto user = userdata_;
    const FriendReturnRecord record = prevScene_;
    // Holds its own copies of the player and the record, so it serves both the direct way and the
    // one after the server's answer without reading this screen's members.
    const auto toExchange = [user, record] { return std::make_unique<FriendExchangeIDScene>(user, record); };
    // A player with a name skips the dialog and the request altogether.
    if (user->userName()) {
        leaveTo(toExchange);
        return;
    }
    // Friends see each other by name: one is asked for before the first ID.
    auto dialog = std::make_shared<InputNameDialog>(nativeContainer, "");
    auto command = bound(showUIWindow(dialog, true)).then([this, user, dialog, toExchange](const std::any& result) -> Done {
        // The dialog's native field goes with it.
        nativeContainer->removeChildren();
        // A result that holds no string gives null here and is treated like a closed dialog: no
        // name is sent and the menu stays.
        const auto* chosen = std::any_cast<std::string>(&result);
        if (!chosen || *chosen != ButtonType::OK) return Done::resolved();
        // The exchange opens only if the server took the name; after a refusal or failure
        // answered() shows the reason and the player stays on the menu.
        return answered(user->friends_update_profile(dialog->userName()), [this, toExchange](const Json&) {
            leaveTo(toExchange);
            return Done::resolved();
        });
    });
    exclusiveCommand(command).done();
}

void FriendScene::openList() {
    // Also the last step of link(), so it reads the player's data afresh and not what the menu
    // showed before.
    auto user = userdata_;
    const FriendReturnRecord record = prevScene_;
    leaveTo([user, record] { return friendList(user, record); });
}

void FriendScene::openProfile() {
    // Checked here as well as on the button, because this method is public and can be called
    // without it.
    if (!userdata_->userName()) return;
    auto user = userdata_;
    const FriendReturnRecord record = prevScene_;
    leaveTo([user, record] { return friendProfile(user, record); });
}

}  // namespace rabbit
