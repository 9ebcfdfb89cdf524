/*
 * Builds the title's overlay in the constructor, then reacts to touches and button triggers. A
 * touch that begins on the transparent quad is sent on as START; the buttons lead to the migration
 * callback, the sign-in or the sign-out. The sign-in is a chain: the game service's own sign-in,
 * then the registration of its player id with the server through the scene. The title and system
 * asset groups must both be loaded before a layout is constructed.
 */
#include "scene/title/TitleLayout.h"

#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/AppInfo.h"
#include "core/GameService.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "locales/PlayerMessage.h"
#include "net/ResultCode.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/FragmentFilter.h"
#include "platform/runtime/Error.h"
#include "scene/title/titleDesign.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/UIDesigner.h"
#include "ui/utils/systemComponent.h"
#include "ui/window/SceneHost.h"
#include "utils/isTouchableInStage.h"
#include "utils/numberFormat.h"

namespace rabbit {

namespace {

constexpr const char* LOGO_COMPONENT = "COMPONENTS/Logo";
constexpr const char* DATA_BUTTON_COMPONENT = "COMPONENTS/BTN_DATA";
constexpr const char* SIGN_IN_IMAGE = "GMS_SIGNIN";
constexpr const char* SIGN_OUT_IMAGE = "GMS_SIGNOUT";
constexpr double START_TEXT_Y = 600;
constexpr double EDGE_GAP = 10;
constexpr double GAME_SERVICE_BUTTON_Y = 50;

}  // namespace

// For the id "123456789" the result is "ID:123 456 789", a line break and the version line;
// without an id the version line stands alone.
std::string TitleLayout::idText(const std::optional<std::string>& userID) {
    const std::string version = "Version:" + AppInfo::VERSION();
    if (!userID) return version;
    return "ID:" + numberFormat(*userID, " ") + "\n" + version;
}

TitleLayout::TitleLayout(std::shared_ptr<UserData> userdata, SceneHost& scene, std::function<void(int)> showMigrationWindow)
    : userdata_(std::move(userdata)), scene_(scene), showMigrationWindow_(std::move(showMigrationWindow)) {
    // Checked before anything is built, because both groups are dereferenced below: the logo comes
    // from the title group, the pictures of the two game-service buttons from the system group.
    if (!TitleAssets::assets) throw platform::Error("[TitleLayout] the title group is not loaded");
    if (!SystemAssets::assets) throw platform::Error("[TitleLayout] the system group is not loaded");
    const AppInfo::View view = AppInfo::view();

    logo_ = UIDesigner::getComponent(LOGO_COMPONENT, titleDesign("TitleLayout"), *TitleAssets::assets);
    logo_->alignPivot();
    logo_->setPosition(AppInfo::STAGE_MIN_WIDTH / 2, LOGO_Y);
    // The logo grows with the view: a width of 720 gives 720 / 960 = 0.75, a width of 1200 gives
    // 1.25.
    logo_->setScale(view.width / LOGO_VIEW_WIDTH);
    addChild(logo_);

    // The field runs from x 0 to STAGE_MIN_WIDTH, so its middle lies at the logo's x.
    tapToStart_ = std::make_shared<platform::TextField>(AppInfo::STAGE_MIN_WIDTH, 300, START_TEXT,
                                                        platform::TextFormat(FONT, 64, 0xFFFFFF));
    tapToStart_->setFilter(std::make_shared<platform::GlowFilter>(START_GLOW_COLOR));
    tapToStart_->setPosition(0, START_TEXT_Y);
    addChild(tapToStart_);

    idText_ = std::make_shared<platform::TextField>(200, 200, idText(userdata_->userID()),
                                                    platform::TextFormat(FONT, 20, 0xFFFFFF, "right", "bottom"));
    // The pivot is the lower right corner of the 200 by 200 field, so the right- and
    // bottom-aligned text ends at the view's right edge, EDGE_GAP above its bottom, whether it has
    // one line or two.
    idText_->setPivot(200, 200);
    idText_->setPosition(view.right(), view.bottom() - EDGE_GAP);
    addChild(idText_);

    // Has to be added after the logo and the texts but before the buttons: it then lies over the
    // former, and the buttons lie over it and keep their own touches.
    tapArea_ = std::make_shared<platform::Quad>(view.width, view.height, 0x000000);
    tapArea_->setAlpha(0);
    tapArea_->addEventListener(platform::DisplayEvents::TOUCH, lifetime(), [this](platform::Event& e) { onTapAreaTouch(e); });
    addChild(tapArea_);

    dataButton_ = std::make_shared<SpriteButton>(systemComponent(DATA_BUTTON_COMPONENT, std::nullopt));
    dataButton_->alignPivot("left", "bottom");
    dataButton_->setPosition(view.left() + EDGE_GAP, view.bottom() - EDGE_GAP);
    dataButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) {
        // Calling an empty std::function throws, so without a callback the button does nothing.
        if (showMigrationWindow_) showMigrationWindow_(0);
    });
    addChild(dataButton_);

    // Both buttons get the same pivot and position, so they overlap until
    // refreshGameServiceButtons() hides one of them.
    auto gameServiceButton = [this](const char* image) {
        auto button = std::make_shared<ImageButton>(SystemAssets::assets->getImage(image));
        button->alignPivot("left", "top");
        button->setPosition(0, GAME_SERVICE_BUTTON_Y);
        addChild(button);
        return button;
    };
    signIn_ = gameServiceButton(SIGN_IN_IMAGE);
    signIn_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { signIn().done(); });
    signOut_ = gameServiceButton(SIGN_OUT_IMAGE);
    signOut_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { signOut(); });
    refreshGameServiceButtons();
}

TitleLayout::~TitleLayout() = default;

void TitleLayout::onTapAreaTouch(platform::Event& event) {
    auto* touch = dynamic_cast<platform::TouchEvent*>(&event);
    if (!touch || touch->touches().empty() || !isTouchableInStage(this)) return;
    // Only the first touch counts, and only as it begins; moving or lifting that finger does not
    // send START again.
    if (touch->touches().front().phase != platform::TouchPhase::Began) return;
    dispatchEventWith(START);
}

void TitleLayout::refreshGameServiceButtons() {
    const GameService* service = GameService::service();
    // No service counts as signed out, so the sign-in button is the one shown.
    const bool signedIn = service && service->isSignedIn();
    signOut_->setVisible(signedIn);
    signIn_->setVisible(!signedIn);
}

void TitleLayout::signOut() {
    if (auto* service = GameService::service()) service->signOut();
    refreshGameServiceButtons();
}

platform::Promise<void> TitleLayout::registerPlayer(const std::string& playerId) {
    return scene_.connect(userdata_->tool_register(GAME_SERVICE, playerId))
        .then(
            [](const nlohmann::json& answer) {
                // A reply without a code takes -1, which then appears in the error's text and
                // code.
                const int code = ResultCode::of(answer).value_or(-1);
                if (code != ResultCode::OK)
                    throw platform::Error(Locales::text("payment_network_error", ResultCode::messageOf(answer), code), code);
            },
            [](const platform::Error& e) -> void { throw platform::Error(Locales::text("connect_failure", e.code()), e.code()); });
}

platform::Promise<void> TitleLayout::signIn() {
    GameService* service = GameService::service();
    // Without a service the command starts out rejected, so the failure still passes through the
    // scene, and the step below, which dereferences service, does not run.
    platform::Promise<void> command =
        service ? service->signIn() : platform::Promise<void>::rejected(platform::Error(Locales::text("unsupport_platform")));
    const platform::CancelToken& token = lifetime();
    auto chain = command.bind(token).then([this, service]() -> platform::Promise<void> {
        // A missing player id is registered as an empty string.
        const std::string playerId = service->currentPlayerId().value_or("");
        // One second chance: the first failure is shown, then the registration runs again and a
        // second failure ends the sign-in with its own message.
        return registerPlayer(playerId).bind(lifetime()).otherwise([this, playerId](const platform::Error& e) {
            return scene_.showConfirmSmall(PlayerMessage::of(e, "TitleLayout"), false).bind(lifetime()).then([this, playerId] {
                return registerPlayer(playerId);
            });
        });
    });
    // Refreshes after success and failure alike, since the service may be signed in even though
    // the registration failed.
    return scene_.exclusiveCommand(chain).bind(token).always([this] { refreshGameServiceButtons(); });
}

// The pointer is kept, so dataButton() still returns the button after it has been disposed.
void TitleLayout::dispose() {
    if (dataButton_) dataButton_->dispose();
    platform::Sprite::dispose();
}

}  // namespace rabbit
