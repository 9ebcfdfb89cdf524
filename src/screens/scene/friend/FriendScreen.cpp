/*
 * Gives the friend screens one way back and one way to deal with a server answer. The constructor
 * titles the layout and stores goBack, which back() hands to leaveTo() when the player leaves.
 * Calls go through answered(), which runs the caller's step only on code OK and otherwise tells
 * the player through say(), so callers need to write only the success path.
 */
#include "scene/friend/FriendScreen.h"

#include "locales/Locales.h"
#include "net/ResultCode.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "ui/utils/playSystemSound.h"

namespace rabbit {

// goBack is only stored here, not run: the subclasses' functions read userdata_ and prevScene_
// through the screen, so both have to be set first.
FriendScreen::FriendScreen(std::shared_ptr<UserData> userdata, FriendReturnRecord prevScene, const std::string& component,
                           const std::string& titleKey, std::function<std::unique_ptr<AbstractScene>()> goBack)
    : DesignedScreen(component), userdata_(std::move(userdata)), prevScene_(std::move(prevScene)), goBack_(std::move(goBack)) {
    layout_->setText("textTitle", Locales::text(titleKey));
    layout_->setTextAlign("textTitle", "center", "center");
    enableBack([this] { back(); }, background);
}

void FriendScreen::back() {
    // A second press while the screen is leaving does nothing, not even play the sound.
    if (leaving()) return;
    playSystemSound("SE_SYS_CANCEL");
    leaveTo(goBack_);
}

platform::Promise<void> FriendScreen::say(const std::string& text) {
    platform::Log::info("[" + layout_->componentName() + "] says: " + text);
    return showConfirmSmall(text, false);
}

platform::Promise<void> FriendScreen::answered(platform::Promise<nlohmann::json> call,
                                               std::function<platform::Promise<void>(const nlohmann::json&)> onOK) {
    using Done = platform::Promise<void>;
    return bound(connect(std::move(call)))
        .then(
            [this, onOK = std::move(onOK)](const nlohmann::json& answer) -> Done {
                const std::optional<int> code = ResultCode::of(answer);
                // An answer without a code compares unequal to OK and so takes the refusal path,
                // where SERVER_ERROR fills in for the missing number.
                if (code == ResultCode::OK) return onOK(answer);
                const std::string message = ResultCode::messageOf(answer);
                // An answer that gives no reason still says that it failed, never an empty box.
                return say(message.empty() ? Locales::text("connect_failure", code.value_or(ResultCode::SERVER_ERROR)) : message);
            },
            [this](const platform::Error& e) -> Done {
                // Passed on as a rejection, so steps chained after this call do not run as if it
                // had been handled.
                if (platform::CancelToken::isCancellation(e)) return Done::rejected(e);
                return say(Locales::text("connect_failure", e.code()));
            });
}

}  // namespace rabbit
