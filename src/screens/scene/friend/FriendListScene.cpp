/*
 * Loads one page of friends and turns the answer into a scrolling list or a no-friends text. The
 * constructor sets up the buttons and posts load(), whose answer reaches showPage(); that fills
 * list_ or noFriends_, and onUpdate() drives the list from then on. Paging and a finished removal
 * both go through changePage(), which opens a new screen instead of refilling this one, so page_
 * keeps its value as long as the screen lives.
 */
#include "scene/friend/FriendListScene.h"

#include "core/AppInfo.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "net/ResultCode.h"
#include "platform/display/Image.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "scene/AbstractScene.h"
#include "scene/friend/FriendListController.h"
#include "scene/friend/FriendScene.h"
#include "ui/window/ButtonType.h"
#include "utils/ValueConversion.h"
#include "utils/generateEmbedTextTexture.h"

namespace rabbit {

namespace {
bool isFirstPage(int page) { return page == -1 || page == 1; }
}  // namespace

FriendListScene::FriendListScene(std::shared_ptr<UserData> userdata, int page, FriendReturnRecord prevScene)
    : FriendScreen(std::move(userdata), std::move(prevScene), LAYOUT, "friend_list_title",
                   [this] { return std::make_unique<FriendScene>(userdata_, prevScene_); }),
      page_(page) {
    // Next stays hidden until showPage() knows the friend count; Prev depends on the page alone
    // and can be shown at once.
    layout_->hide("buttonPrev");
    layout_->hide("buttonNext");
    if (!isFirstPage(page_)) layout_->part("buttonPrev")->setVisible(true);
    layout_->addButtonEvent("buttonPrev", [this](platform::Event&) { showPrev(); });
    layout_->addButtonEvent("buttonNext", [this](platform::Event&) { showNext(); });
    // The screen is whole before the request goes out.
    postLater([this] { load(); });
}

FriendListScene::~FriendListScene() {
    // Names the class because a virtual call from a destructor goes no further than this class
    // anyway; skipped when dispose() has already run.
    if (!isDisposed()) FriendListScene::dispose();
}

void FriendListScene::load() {
    pictures_.start();
    using Json = nlohmann::json;
    using Done = platform::Promise<void>;
    auto command = bound(connect(userdata_->friends_get_list(page_)))
                       .then(
                           [this](const Json& answer) -> Done {
                               const std::optional<int> code = ResultCode::of(answer);
                               // An answer without a code counts as a refusal too. A refusal shows
                               // its message and leaves the player on this page, while a failed
                               // request goes back to the menu.
                               if (code == ResultCode::OK) {
                                   showPage(answer);
                                   return Done::resolved();
                               }
                               const std::string message = ResultCode::messageOf(answer);
                               return say(message.empty() ? Locales::text("connect_failure", code.value_or(ResultCode::SERVER_ERROR))
                                                          : message);
                           },
                           [this](const platform::Error& e) -> Done {
                               // A cancelled request is passed on as it is, with no message and no
                               // way back started.
                               if (platform::CancelToken::isCancellation(e)) return Done::rejected(e);
                               return say(Locales::text("connect_failure", e.code())).then([this] { back(); });
                           });
    exclusiveCommand(command).done();
}

void FriendListScene::showPage(const nlohmann::json& answer) {
    // The -1 has to count as page 1 here, or the product below would be negative and Next would
    // show even for an empty list.
    const int current = page_ == -1 ? 1 : page_;
    const std::int32_t friends = ValueConversion::toInt32(ValueConversion::member(answer, "friends"));
    // At 5 rows a page, page 2 reaches up to friend 10: a count of 10 leaves Next hidden, 11 shows
    // it. The product is taken in 64 bits so that a large page number cannot overflow it.
    if (friends > static_cast<std::int64_t>(current) * AMOUNT) layout_->part("buttonNext")->setVisible(true);
    const nlohmann::json* data = ValueConversion::member(answer, "data");
    // Absent or null data falls through to the no-friends text; a string gets a list, even if it
    // yields no rows.
    if (data && !data->is_null()) {
        if (!data->is_string()) throw platform::Error("[FriendListScene] the list's data is not a text");
        const std::vector<FriendRow> rows = FriendRow::listFromData(data->get<std::string>());
        const platform::Rectangle* area = layout_->getGuideAreaByName("area$contents");
        if (!area) throw platform::Error("[FriendListScene] the layout has no area$contents");
        list_ = std::make_shared<FriendListController>(rows, *area, userdata_);
        list_->addEventListener(FriendListController::SELECT, lifetime(), [this](platform::Event& e) {
            remove(std::any_cast<FriendRow>(e.data()));
        });
        layout_->addChild(list_->getView());
        return;
    }
    const AppInfo::View view = AppInfo::view();
    noFriends_ = std::make_shared<platform::Image>(generateEmbedTextTexture(
        Locales::text("friend_list_no_friends"), true, AbstractScene::ALERT_TEXT_WIDTH, 0xFFFFFF, AbstractScene::ALERT_TEXT_SIZE));
    noFriends_->alignPivot();
    noFriends_->setPosition(view.x + view.width / 2, view.y + view.height / 2);
    background->addChild(noFriends_);
}

void FriendListScene::showPrev() { changePage(page_ - 1); }

// Page -1 needs its own case, as adding one would give 0 instead of 2.
void FriendListScene::showNext() { changePage(page_ == -1 ? 2 : page_ + 1); }

void FriendListScene::changePage(int page) {
    auto user = userdata_;
    auto record = prevScene_;
    leaveTo([user, page, record] { return std::make_unique<FriendListScene>(user, page, record); });
}

void FriendListScene::remove(const FriendRow& row) {
    using Json = nlohmann::json;
    using Done = platform::Promise<void>;
    const std::string question = Locales::text("friend_list_delete_confirm", row.name.value_or(""));
    platform::Log::info("[" + std::string(LAYOUT) + "] asks: " + question);
    // Copied because the select listener passes a temporary row, which is gone before the dialog
    // is answered.
    const std::string id = row.user_id;
    auto command = bound(showAlert(DELETE_DIALOG, std::nullopt, question, true)).then([this, id](const std::string& button) -> Done {
        if (button != ButtonType::OK) return Done::resolved();
        return answered(userdata_->friends_bye({id}), [this](const Json&) {
            // Opening the same page number again fetches the rows and the friend count anew, so
            // nothing has to be taken out of the list here.
            return say(Locales::text("friend_list_delete_success")).then([this] { changePage(page_); });
        });
    });
    exclusiveCommand(command).done();
}

void FriendListScene::onUpdate() {
    // There is no list before the answer, after a refusal or on a page with the no-friends text.
    if (!list_) return;
    list_->update();
    list_->draw();
}

void FriendListScene::dispose() {
    if (isDisposed()) return;
    if (list_) list_->dispose();
    pictures_.dispose();
    FriendScreen::dispose();
}

}  // namespace rabbit
