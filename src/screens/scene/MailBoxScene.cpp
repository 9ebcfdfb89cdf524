/*
 * Shows the mail box and turns the server's answers into a list, a detail dialog or a short
 * message. The constructor lays out the design and the back button, then loadInbox fetches the
 * mails and builds the table a turn later; until then tableController_ is null. A row's select
 * event leads to receive(), which asks the server for that mail, marks the row read on success and
 * hands the answer to showDetail. Refusals and failed connections end in say(). back() sets
 * leaving_, which blocks further receives and a second exit, and changes the scene on a later
 * turn.
 */
#include "scene/MailBoxScene.h"

#include <algorithm>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/Lissovane.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "display/Curtain.h"
#include "locales/Locales.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "scene/MailListTableController.h"
#include "scene/StageSelectScene.h"
#include "scene/TitleScene.h"
#include "ui/controll/ImageButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/utils/playSystemSound.h"
#include "ui/utils/systemComponent.h"
#include "ui/window/PopupWindow.h"
#include "utils/generateEmbedTextTexture.h"

namespace rabbit {

namespace {

constexpr const char* TRACE = "[MailBoxScene] ";
constexpr const char* FONT = "RocknRollStd";

using Json = nlohmann::json;

// Missing and null members both read as empty text. Any other kind is written out as JSON, so a
// numeric mail_id 12 becomes "12", the same form cellOf compares with.
std::string textOf(const Json& object, const char* key) {
    if (!object.is_object()) return "";
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// A whole number member, or `fallback` when it is missing or of another kind.
long long numberOf(const Json& object, const char* key, long long fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    // A number inside a string counts as another kind, so "0" gives the fallback. A fraction is
    // accepted and cut toward zero: 3.7 gives 3.
    if (it == object.end() || !it->is_number()) return fallback;
    return it->get<long long>();
}

std::shared_ptr<platform::Image> textPicture(const std::string& text, unsigned color) {
    return std::make_shared<platform::Image>(
        generateEmbedTextTexture(text, true, MailBoxScene::TEXT_WIDTH, color, MailBoxScene::TEXT_SIZE));
}

}  // namespace

MailBoxScene::MailBoxScene(std::shared_ptr<UserData> userdata, MailPrevSceneStatus prevSceneStatus)
    : userdata_(std::move(userdata)), prevSceneStatus_(std::move(prevSceneStatus)) {
    background->addChild(std::make_shared<Curtain>());
    designedSprite_ = systemComponent(DESIGN_NAME, std::string(FONT));
    // A component without children would leave no area for the list, so the scene stops here
    // rather than open empty.
    if (designedSprite_->numChildren() == 0) throw platform::Error(TRACE + std::string("the interface design has no ") + DESIGN_NAME);
    const AppInfo::View view = AppInfo::view();
    designedSprite_->alignPivot();
    designedSprite_->setPosition(view.x + view.width / 2, view.y + view.height / 2);
    background->addChild(designedSprite_);

    backButton_ = std::make_shared<ImageButton>(SystemAssets::assets->getImage("BTN_BACK"));
    // back() plays the cancel sound itself, for the button and the back key alike; the button's
    // own sound would come on top of it.
    backButton_->setPlaySE(false);
    backButton_->setPosition(view.left() + SceneHost::BACK_BUTTON_X, SceneHost::BACK_BUTTON_Y);
    backButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { back(); });
    foreground->addChild(backButton_);

    // On the next turn: the scene that opened the box is disposed after this one is made, and a
    // screen that hides the banner when it goes would take it down again.
    postLater([] { Lissovane::showBanner(); });
    // The listener holds a bare `this`, so the token makes a key press after the end of the
    // scene's lifetime do nothing.
    backKey_ = BackKeyListener::make([this, token = lifetime()] {
        if (!token.isCancelled()) back();
    });
    Terminal::attachBackKeyListener(backKey_);

    // A refusal or a failed connection is turned into a dialog inside loadInbox, so the ready
    // point is reported after those too, not only after a filled list.
    exclusiveCommand(loadInbox()).done([] { reportPoint("MailBoxScene_ready"); });
}

// Once the base destructor runs, this class's dispose can no longer be reached, so a scene not yet
// disposed must clean up here.
MailBoxScene::~MailBoxScene() {
    if (!isDisposed()) MailBoxScene::dispose();
}

std::vector<Json> MailBoxScene::mailsOf(const Json& answer) {
    std::vector<Json> out;
    if (!answer.is_object()) return out;
    auto list = answer.find("mail_list");
    if (list == answer.end() || !list->is_object()) return out;
    std::vector<std::string> keys;
    for (const auto& [key, mail] : list->items())
        if (mail.is_object()) keys.push_back(key);
    // Text order puts "10" before "9"; the rows follow this order from top to bottom.
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys) out.push_back(list->at(key));
    return out;
}

platform::Promise<void> MailBoxScene::loadInbox() {
    return connect(userdata_->mail_inbox())
        .bind(lifetime())
        .then([this](const Json& answer) -> platform::Promise<void> {
            // An answer without a numeric result_code counts as -1 and is refused, which leaves
            // mailList_ as it was.
            if (numberOf(answer, "result_code", -1) != 0) return say(messageOf(answer));
            mailList_ = mailsOf(answer);
            platform::Log::info(TRACE + std::to_string(mailList_.size()) + " mails");
            // The table is built on the next turn; the command lasts until it stands.
            platform::Deferred<void> built;
            // The posted function holds a copy of `built` that settles the promise returned below,
            // so each way out of it must resolve or reject; otherwise the opening command would
            // never end.
            postLater([this, built] {
                const platform::Rectangle* area = designedSprite_->getGuideAreaByName("area$contents");
                if (!area) {
                    built.reject(platform::Error(TRACE + std::string("the layout has no area$contents")));
                    return;
                }
                tableController_ = std::make_shared<MailListTableController>(mailList_, *area, userdata_->syncedUnixtime());
                tableController_->addEventListener(MailListTableController::SELECT, lifetime(), [this](platform::Event& e) {
                    // The pointer form of any_cast gives null for a payload that is not a mail
                    // record, and such an event is ignored.
                    if (const auto* mail = std::any_cast<Json>(&e.data())) receive(*mail);
                });
                designedSprite_->addChild(tableController_->getView());
                built.resolve();
            });
            return built.promise();
        })
        .otherwise([this](const platform::Error& e) { return say(Locales::text("connect_failure", e.code())); });
}

void MailBoxScene::receive(const Json& mail) {
    if (leaving_) return;
    const std::string mailId = textOf(mail, "mail_id");
    platform::Log::info(TRACE + std::string("receiving ") + mailId);
    // The callback keeps its own copies of the mail and its id, because the reference passed in
    // belongs to the row's event, which is over by the time the answer arrives.
    exclusiveCommand(connect(userdata_->mail_receive(mailId))
                         .bind(lifetime())
                         .then([this, mail, mailId](const Json& answer) -> platform::Promise<void> {
                             const long long code = numberOf(answer, "result_code", -1);
                             // A full box must be tested before the general refusal, since its
                             // code is not 0 either but its answer still carries the text to show.
                             // The row is not marked read, and the notice follows once the detail
                             // dialog's promise is done.
                             if (code == MAIL_ITEM_FULL)
                                 return showDetail(mail, answer, false).then([this] { return say(Locales::text("mail_item_full")); });
                             if (code != 0) return say(messageOf(answer));
                             if (tableController_) tableController_->updateReadStatusByMailId(mailId);
                             // A code of 0 proves that the answer is an object, which value()
                             // requires. The body itself may be of another kind, as the helpers
                             // then return their fallbacks.
                             const Json body = answer.value("mail_body", Json::object());
                             // The fallbacks lean towards not showing the line: present_flag 1
                             // with get_goods_flag 0 shows it, but if either flag is missing, 0 or
                             // 1 stands in and the line stays away.
                             const bool alreadyReceived =
                                 numberOf(body, "present_flag", 0) == 1 && numberOf(body, "get_goods_flag", 1) == 0;
                             return showDetail(mail, answer, alreadyReceived);
                         })
                         .otherwise([this](const platform::Error& e) { return say(Locales::text("connect_failure", e.code())); }))
        .done();
}

std::string MailBoxScene::messageOf(const Json& answer) {
    // An empty or null result_message counts as none, so the dialog is not left blank.
    const std::string message = textOf(answer, "result_message");
    if (!message.empty()) return message;
    return Locales::text("connect_failure", numberOf(answer, "result_code", -1));
}

std::shared_ptr<platform::DisplayObject> MailBoxScene::detailContent(const std::string& subject, const std::string& message,
                                                                     bool alreadyReceived) {
    auto content = std::make_shared<platform::Sprite>();
    auto text = textPicture(subject + "\n\n" + message, 0xFFFFFF);
    content->addChild(text);
    if (alreadyReceived) {
        auto line = textPicture(Locales::text("mail_already_received"), ALREADY_RECEIVED_COLOR);
        // The line starts where the text's picture ends, so the text has to be rendered before it
        // can be placed.
        line->setY(text->height());
        content->addChild(line);
    }
    return content;
}

platform::Promise<void> MailBoxScene::showDetail(const Json& mail, const Json& answer, bool alreadyReceived) {
    const Json body = answer.value("mail_body", Json::object());
    const std::string message = textOf(body, "message");
    platform::Log::info(TRACE + std::string("shows: ") + textOf(mail, "subject") + " / " + message +
                        (alreadyReceived ? " / " + Locales::text("mail_already_received") : std::string()));
    auto block = detailContent(textOf(mail, "subject"), message, alreadyReceived);
    // A long text is drawn smaller rather than over the dialog's button.
    const double scale = std::min(1.0, DETAIL_HEIGHT / std::max(block->height(), 1.0));
    block->setScale(scale);
    // The dialog puts its content at its own left margin: the block is centred in the dialog instead.
    auto content = std::make_shared<platform::Sprite>();
    // At full size the side margin is (600 - 580) / 2 = 10; at scale 0.5 the text is 290 wide and
    // the margin 155. CONTENTS_X is taken off because the dialog adds it again.
    block->setX((DIALOG_WIDTH - TEXT_WIDTH * scale) / 2 - PopupWindow::CONTENTS_X);
    content->addChild(block);
    return showPopupWindow(PopupWindow::CONFIRM_LARGE, std::nullopt, content, false).then([](const std::string&) {});
}

platform::Promise<void> MailBoxScene::say(const std::string& text) {
    platform::Log::info(TRACE + std::string("says: ") + text);
    return showConfirmSmall(text, false);
}

// Only the first call counts: the flag is set before anything else, so the button and the key
// together cannot start two scene changes.
void MailBoxScene::back() {
    if (leaving_) return;
    leaving_ = true;
    lockScreen(true);
    playSystemSound("SE_SYS_CANCEL");
    auto user = userdata_;
    const MailPrevSceneStatus to = prevSceneStatus_;
    // Posting lets the button or key event that called back() finish before the scene is replaced.
    postLater([this, user, to] {
        const auto& option = to.option();
        // The option can be dereferenced here because MailPrevSceneStatus refuses to be built for
        // the map without one. The title takes an area only when there is one.
        if (to.sceneType() == MailPrevSceneStatus::SCENE_STAGE_SELECT)
            changeScene(std::make_unique<StageSelectScene>(user, option->areaId, option->nodeId));
        else
            changeScene(std::make_unique<TitleScene>(user, TitleScene::SELECT_AREA,
                                                     option ? std::optional<std::string>(option->areaId) : std::nullopt));
    });
}

void MailBoxScene::onUpdate() {
    // Frames pass before the inbox answer is in and the table stands, and after a refused answer
    // there is no table at all.
    if (!tableController_) return;
    tableController_->update();
    tableController_->draw();
}

// The list hangs in the background and the back button in the foreground, so both layers are
// closed to touches along with the base lock and opened again with it.
void MailBoxScene::lockScreen(bool value, double brightness) {
    AbstractScene::lockScreen(value, brightness);
    background->setTouchable(!value);
    foreground->setTouchable(!value);
}

// The key listener and the table are released before the base class tears down the scene they work
// on. The guard keeps a second call from hiding a banner that another screen may have raised
// since.
void MailBoxScene::dispose() {
    if (isDisposed()) return;
    Terminal::detachBackKeyListener(backKey_);
    if (tableController_) tableController_->dispose();
    Lissovane::hideBanner();
    AbstractScene::dispose();
}

}  // namespace rabbit
