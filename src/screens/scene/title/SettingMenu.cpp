/*
 * Hangs eight signs in two swinging columns and turns a tap on one into an action. A sign's
 * controller raises an event naming its entry, and select() maps that name to a browser page, a
 * window in the scene or one of the callbacks in Roads. update() is meant to be called step by
 * step: it moves the chains and then the controllers. When the columns are moved by a jump rather
 * than a slide, resetPrevs() has to follow setOffset(), or the next step swings the chains by the
 * whole distance.
 */
#include "scene/title/SettingMenu.h"

#include <any>

#include "assets/AssetProvider.h"
#include "assets/TitleAssets.h"
#include "core/AppInfo.h"
#include "core/ApplicationInitializer.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "media/MusicPlayer.h"
#include "media/SoundPlayer.h"
#include "net/URLDefines.h"
#include "platform/display/Image.h"
#include "platform/native/Browser.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "scene/title/SettingButtonsGroup.h"
#include "scene/title/SettingMenuButtonController.h"
#include "ui/utils/playSystemSound.h"
#include "ui/window/ButtonType.h"
#include "ui/window/SceneHost.h"
#include "ui/window/SoundWindow.h"
#include "ui/window/WebViewDialog.h"
#include "utils/fixedEncodeURIComponent.h"

namespace rabbit {

namespace {

// Ties the entry a tap reports to the icon drawn on the sign, so reordering SIGNS moves both
// together.
struct Sign {
    const char* entry;
    const char* icon;
};

// Index 2i is the left column's sign i + 1 from the top, 2i + 1 the right column's.
constexpr Sign SIGNS[SettingMenu::SIGN_COUNT] = {
    {SettingMenuEvent::SOUND_ON, "ICON_SETTING_SOUND"}, {SettingMenuEvent::REVIEW, "ICON_SETTING_REVIEW"},
    {SettingMenuEvent::CONTACT, "ICON_SETTING_CONTACT"}, {SettingMenuEvent::POLICY, "ICON_SETTING_POLICY"},
    {SettingMenuEvent::DATA, "ICON_SETTING_DATA"},       {SettingMenuEvent::HELP, "ICON_SETTING_HELP"},
    {SettingMenuEvent::NEWS, "ICON_SETTING_NEWS"},       {SettingMenuEvent::CREDITS, "ICON_SETTING_CREDIT"}};

}  // namespace

// The index is not checked here or in iconAt(); it must lie between 0 and SIGN_COUNT - 1.
const char* SettingMenu::entryAt(int index) { return SIGNS[index].entry; }
std::string SettingMenu::iconAt(int index) { return SIGNS[index].icon; }

std::string SettingMenu::contactPage(const std::optional<std::string>& userID) {
    // A missing value is sent as the word null, so the query keeps all four fields.
    auto encoded = [](const std::optional<std::string>& value) { return fixedEncodeURIComponent(value.value_or("null")); };
    return URLDefines::CONTACT() + "?" + "entry_os=" + encoded(Terminal::DEVICE_OS) + "&" +
           "entry_model=" + encoded(Terminal::DEVICE_MODEL) + "&" + "entry_id=" + encoded(userID) + "&" +
           "entry_appli=" + encoded(AppInfo::VERSION());
}

SettingMenu::SettingMenu(SceneHost& scene, std::shared_ptr<UserData> userdata, Roads roads)
    : scene_(&scene), userdata_(std::move(userdata)), roads_(std::move(roads)) {
    // Must come before the columns are built, as they dereference the same group.
    if (!TitleAssets::assets) throw platform::Error("[SettingMenu] the title group is not loaded");
    for (int c = 0; c < 2; ++c) {
        columns_[c] = std::make_shared<SettingButtonsGroup>();
        addChild(columns_[c]);
    }
    setOffset(0);
    for (int index = 0; index < SIGN_COUNT; ++index) {
        // Index 5 gives column 1 and place 2, the right column's third sign from the top.
        auto sign = columns_[index % 2]->getButtonSpriteAt(index / 2);
        // The icon goes on before the view is registered, because the controller gathers the
        // children present at that moment into the holder it scales. One added later would not
        // grow with the press.
        sign->addChild(TitleAssets::assets->getImage(SIGNS[index].icon));
        signs_.push_back(sign);
        auto controller = std::make_unique<SettingMenuButtonController>(SettingMenuEvent(SIGNS[index].entry));
        controller->registerView(sign);
        controller->addEventListener(SettingMenuEvent::TAPPED, [this](platform::Event& e) {
            select(static_cast<SettingMenuEvent&>(e).selectedMenu());
        });
        controllers_.push_back(std::move(controller));
    }
    // A column starts with a remembered x of 0, so without this the first update would take its
    // base of 180 or 540 for a sudden move.
    for (auto& column : columns_) column->resetPrevs();
}

SettingMenu::~SettingMenu() { SettingMenu::dispose(); }

// The value is added to fixed bases, not to the last offset: 100 puts the columns at 280 and 640
// however often it is set.
void SettingMenu::setOffset(double value) {
    offset_ = value;
    columns_[0]->setPosition(BUTTONS_1_BASE_X + value, 0);
    columns_[1]->setPosition(BUTTONS_2_BASE_X + value, 0);
}

void SettingMenu::resetPrevs() {
    for (auto& column : columns_) column->resetPrevs();
}

void SettingMenu::update() {
    for (auto& column : columns_) column->update();
    for (auto& controller : controllers_) controller->update();
}

// An unknown entry opens nothing but is still logged and still sounds, and so is a Roads callback
// left empty.
void SettingMenu::select(const std::string& entry) {
    if (entry == SettingMenuEvent::SOUND_ON) {
        openSoundWindow();
    } else if (entry == SettingMenuEvent::REVIEW) {
        // Platform "1" goes to the App Store; any other value goes to Google Play.
        platform::Browser::instance().openURL(std::string(Terminal::PLATFORM) == "1" ? URLDefines::APP_STORE()
                                                                                     : URLDefines::GOOGLE_PLAY());
    } else if (entry == SettingMenuEvent::CONTACT) {
        confirmContact();
    } else if (entry == SettingMenuEvent::POLICY) {
        platform::Browser::instance().openURL(URLDefines::POLICY());
    } else if (entry == SettingMenuEvent::DATA) {
        if (roads_.showMigrationWindow) roads_.showMigrationWindow(1);
    } else if (entry == SettingMenuEvent::HELP) {
        platform::Browser::instance().openURL(URLDefines::HELP());
    } else if (entry == SettingMenuEvent::NEWS) {
        openNews();
    } else if (entry == SettingMenuEvent::CREDITS) {
        if (roads_.showOthers) roads_.showOthers();
    }
    platform::Log::info("[SettingMenu] Tapped:" + entry);
    playSystemSound(TAP_SOUND);
}

void SettingMenu::openSoundWindow() {
    // Both volumes are read before the window exists, so that leaving it with CLOSE can put them
    // back. Any other result keeps what was set meanwhile.
    const double music = MusicPlayer::masterVolume();
    const double effects = SoundPlayer::masterVolume();
    auto window = std::make_shared<SoundWindow>(userdata_);
    scene_->exclusiveCommand(scene_->showUIWindow(window))
        .then([music, effects](const std::optional<std::any>& result) {
            // The pointer form of any_cast yields null for a result that is not a string, where
            // the reference form would throw.
            const auto* button = result ? std::any_cast<std::string>(&*result) : nullptr;
            if (button && *button == ButtonType::CLOSE) {
                MusicPlayer::setMasterVolume(music);
                SoundPlayer::setMasterVolume(effects);
            }
        })
        .done();
}

void SettingMenu::confirmContact() {
    // The callback takes its own reference to the user data, so the answer can still be handled
    // after dispose() has dropped the menu's.
    auto userdata = userdata_;
    scene_->exclusiveCommand(scene_->showAlert(CONTACT_WINDOW, std::nullopt, Locales::text("setting_contract_text"), false))
        .then([userdata](const std::optional<std::string>& answer) {
            if (answer && *answer == ButtonType::YES)
                platform::Browser::instance().openURL(contactPage(userdata ? userdata->userID() : std::nullopt));
        })
        .done();
}

void SettingMenu::openNews() {
    auto dialog = std::make_shared<WebViewDialog>(URLDefines::NEWS(), Locales::text("setting_webview_01"), true,
                                                  ApplicationInitializer::disableAnnounce());
    std::weak_ptr<WebViewDialog> weak = dialog;
    // The weak reference lets the page be unloaded at the end without the callback keeping the
    // dialog alive.
    scene_->exclusiveCommand(scene_->showUIWindow(dialog, true)).always([weak] {
        if (auto d = weak.lock()) d->unload();
    }).done();
}

void SettingMenu::dispose() {
    // The listeners capture this menu, so they are removed before the controllers go. The
    // destructor comes here a second time after an explicit dispose() and finds the list empty.
    for (auto& controller : controllers_) {
        controller->removeEventListeners();
        controller->dispose();
    }
    controllers_.clear();
    signs_.clear();
    userdata_.reset();
    platform::Sprite::dispose();
}

}  // namespace rabbit
