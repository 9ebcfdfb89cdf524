/*
 * Each row's fixed index picks its label, its height on the screen and, through act(), what a tap
 * does: a page in the outside browser, a window in the scene or a call to the game service. The
 * system group has to be loaded before construction, since the row and back button images come
 * from it. The back button and the device's back key meet in goBack(), which only plays a sound
 * and raises CLOSE; taking the panel down is left to whoever listens. dispose() gives the back key
 * up again.
 */
#include "scene/title/Others.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/GameService.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "display/Curtain.h"
#include "locales/Locales.h"
#include "net/URLDefines.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/native/Browser.h"
#include "platform/runtime/Error.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SButton.h"
#include "ui/utils/playSystemSound.h"
#include "ui/window/SceneHost.h"
#include "ui/window/WebViewDialog.h"
#include "utils/generateEmbedTextTexture.h"

namespace rabbit {

namespace {

constexpr const char* ROW_IMAGE = "LIST_BG";
constexpr const char* BACK_IMAGE = "BTN_BACK";
constexpr const char* CANCEL_SOUND = "SE_SYS_CANCEL";
constexpr const char* BREAKDOWN_WINDOW = "COMPONENTS/DG_CONFIRM_L";
// One number serves three ends: the suffix of the label's key, the row's slot on the screen and
// the case in act(). RUBY_BREAKDOWN, 3, reads "setting_title_03" and stands at y 50 + 3 * 160 =
// 530, so renumbering an entry changes its text and place too.
constexpr int ACHIEVEMENTS = 0, PAYMENT_LAW = 1, TRADE_LAW = 2, RUBY_BREAKDOWN = 3, CREDITS = 4, RIGHTS = 5, GIFT_CODE = 6;
constexpr int ENTRY_COUNT = 7;

// The zero is fixed, not padding, so the keys keep two digits only for indices up to 9.
std::string labelOf(int index) { return "setting_title_0" + std::to_string(index); }

}  // namespace

// A player without an ID yet is sent as the literal text null: "user_id=null&version=...".
std::string Others::giftCodePage(const std::optional<std::string>& userID) {
    // The values go as they are: the page reads them back without decoding.
    return URLDefines::SERIAL_INPUT() + "/?" + "user_id=" + userID.value_or("null") + "&" + "version=" + AppInfo::VERSION() +
           "&" + "platform=" + Terminal::PLATFORM;
}

Others::Others(SceneHost& scene, std::shared_ptr<UserData> userdata, bool showGiftCode)
    : scene_(&scene), userdata_(std::move(userdata)) {
    // Checked first because the group is dereferenced for every row and for the back button.
    if (!SystemAssets::assets) throw platform::Error("[Others] the system group is not loaded");
    const AppInfo::View view = AppInfo::view();
    addChild(std::make_shared<Curtain>());

    for (int index = 0; index < ENTRY_COUNT; ++index) {
        // The row is skipped in both lists, which keeps entries_ and indices_ parallel.
        if (index == GIFT_CODE && !showGiftCode) continue;
        auto label = std::make_shared<platform::Image>(
            generateEmbedTextTexture(Locales::text(labelOf(index)), false, -1, 0xFFFFFF, LABEL_SIZE));
        label->alignPivot();
        auto row = std::make_shared<SButton>(SystemAssets::assets->getImage(ROW_IMAGE), label);
        // With the pivot at the top centre, the position below is the middle of the row's upper
        // edge.
        row->alignPivot("center", "top");
        // A missing row keeps its place empty: the others stand where they always do.
        row->setPosition(view.left() + view.width / 2, FIRST_ROW_Y + index * ROW_SPACING);
        row->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this, index](platform::Event&) { act(index); });
        addChild(row);
        entries_.push_back(row);
        indices_.push_back(index);
    }

    back_ = std::make_shared<ImageButton>(SystemAssets::assets->getImage(BACK_IMAGE));
    // goBack() plays the cancel sound itself, for the button and the key alike, so the button's
    // own sound is turned off.
    back_->setPlaySE(false);
    back_->setPosition(view.left() + SceneHost::BACK_BUTTON_X, SceneHost::BACK_BUTTON_Y);
    back_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { goBack(); });
    addChild(back_);

    backKey_ = BackKeyListener::make([this] { goBack(); });
    Terminal::attachBackKeyListener(backKey_);
}

Others::~Others() { Others::dispose(); }

void Others::goBack() {
    playSystemSound(CANCEL_SOUND);
    dispatchEventWith(CLOSE);
}

void Others::act(int index) {
    SceneHost& scene = *scene_;
    // The callback holds the dialog weakly, so it does not prolong its life; if the dialog still
    // exists when the command ends, by success or failure, its page is unloaded.
    auto webPage = [&scene](std::string page, const char* title) {
        auto dialog = std::make_shared<WebViewDialog>(std::move(page), Locales::text(title), true);
        std::weak_ptr<WebViewDialog> weak = dialog;
        scene.exclusiveCommand(scene.showUIWindow(dialog, true)).always([weak] {
            if (auto d = weak.lock()) d->unload();
        }).done();
    };
    switch (index) {
        case ACHIEVEMENTS: {
            GameService* service = GameService::service();
            // Without a service the same path receives an already rejected promise carrying the
            // localized message, so both cases are handled as one command.
            scene.exclusiveCommand(service ? service->showAchievements()
                                           : platform::Promise<void>::rejected(platform::Error(Locales::text("unsupport_platform"))))
                .done();
            break;
        }
        case PAYMENT_LAW:
            platform::Browser::instance().openURL(URLDefines::LAW_SHIKIN_KESSAI());
            break;
        case TRADE_LAW:
            platform::Browser::instance().openURL(URLDefines::LAW_TOKUSHO());
            break;
        case RUBY_BREAKDOWN:
            scene.exclusiveCommand(scene.showAlert(BREAKDOWN_WINDOW, Locales::text(labelOf(RUBY_BREAKDOWN)),
                                                   Locales::text("ruby_uchiwake", userdata_->token(), userdata_->freeToken()), true))
                .done();
            break;
        case CREDITS:
            webPage(URLDefines::CREDITS(), "setting_webview_credits");
            break;
        case RIGHTS:
            webPage(URLDefines::RIGHTS(), "setting_webview_rights");
            break;
        case GIFT_CODE:
            platform::Browser::instance().openURL(giftCodePage(userdata_->userID()));
            break;
        default:
            break;
    }
}

// Runs again from the destructor after an explicit call, hence the test on backKey_. The listener
// is detached before its reference is dropped. act() needs scene_, so no row may be triggered once
// this has run.
void Others::dispose() {
    if (backKey_) Terminal::detachBackKeyListener(backKey_);
    backKey_.reset();
    userdata_.reset();
    scene_ = nullptr;
    platform::Sprite::dispose();
}

}  // namespace rabbit
