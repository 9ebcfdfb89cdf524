/*
 * Sets up a shop scene against a loopback game server and a scripted store, then lets a test act
 * as the player. The constructor signs the user in, starts the payment service and launches the
 * scene; tap() and storeAsked() run the loop until their condition holds. Windows are read from
 * the global viewport layer, dialog texts from the log, and the destructor withdraws the global
 * hooks.
 */
#include "support/kit/ShopScene.h"

#include "core/MasterViewport.h"
#include "media/SoundPlayer.h"
#include "platform/display/Sprite.h"
#include "net/RemoteRequest.h"
#include "payment/PaymentService.h"
#include "platform/files/Settings.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/UIWindow.h"

namespace testsupport {

namespace {
std::vector<std::string> kitAndShopAssets() {
    auto ids = SampleSystemGroup::kitAssets();
    ids.push_back("SHEET_STAMINA_SHOP");
    return ids;
}
// The traces of the dialogs' texts.
constexpr const char* SAYS = "] says: ";
constexpr const char* ASKS = "] asks: ";
}  // namespace

ShopScene::ShopScene(bool storeRuns)
    : group(kitAndShopAssets()),
      client(frame->loop, platform::HttpClient::Options{.caFile = LoopbackGameServer::caFile()}) {
    platform::Settings::set("GAME_SERVER_ORIGIN", server.origin());
    server.game().registerDevice(USER, DEVICE);
    rabbit::RemoteRequest::setHttpClient(&client);
    user->setUuid(DEVICE);
    user->setUserID(USER);
    user->setSystem("sys-shop");
    user->setEtc(PlayerServer::rulesFor(player.player()).settings());
    rabbit::SoundPlayer::setPlayObserver([this](const std::string& n) { sounds.push_back(n); });

    // Ends any payment service already running, so that the one started below uses this scene's
    // billing.
    rabbit::PaymentService::shutdown();
    auto billing = std::make_unique<platform::ScriptedStoreBilling>();
    // The service takes ownership of the billing; this plain pointer stays behind to script its
    // answers and read its calls.
    store = billing.get();
    auto started = rabbit::PaymentService::initialize(std::move(billing));
    frame->loop.drain();
    // The store's answer is settled before the scene launches, so the scene starts with the store
    // either ready or unsupported.
    if (storeRuns)
        store->answerReady();
    else
        store->answerUnsupported();
    frame->loop.drain();
    // Drops the calls made during start-up, so storeAsked() counts only what the test causes.
    store->calls.clear();

    rabbit::AbstractScene::launch(std::make_unique<Scene>());
    scene = static_cast<Scene*>(rabbit::AbstractScene::current());
}

ShopScene::~ShopScene() {
    // The observer captures this object, so it is removed before the object goes.
    rabbit::SoundPlayer::setPlayObserver(nullptr);
    rabbit::AbstractScene::shutdown();
    rabbit::PaymentService::shutdown();
    rabbit::RemoteRequest::setHttpClient(nullptr);
}

bool ShopScene::until(const std::function<bool()>& pred) { return frame->loop.advanceWhenIdleUntil(pred); }

std::vector<std::shared_ptr<rabbit::UIWindow>> ShopScene::windows() const {
    std::vector<std::shared_ptr<rabbit::UIWindow>> out;
    // Windows that are already closing are left out, so a tap cannot land on one; the order is
    // that of the layer's children.
    for (auto& c : rabbit::MasterViewport::windowLayer->children())
        if (auto w = std::dynamic_pointer_cast<rabbit::UIWindow>(c); w && !w->isClosing()) out.push_back(w);
    return out;
}

bool ShopScene::tap(const std::string& button) {
    std::shared_ptr<rabbit::SpriteButton> target;
    const bool found = until([&] {
        auto open = windows();
        // Searched from the last child back, so that the window added last wins when several have
        // a button of this name. A window where it is missing or hidden is passed over.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            auto b = std::dynamic_pointer_cast<rabbit::SpriteButton>((*it)->getLayout()->getChildByName(button));
            // A window still tweening makes the whole attempt fail rather than fall through to a
            // window beneath; the next pass tries again.
            if (!b || !b->visible()) continue;
            // Only once it has dropped in: a player taps what stands still.
            if ((*it)->currentTween().isActive()) return false;
            target = b;
            return true;
        }
        return false;
    });
    if (!found || !target) return false;
    tapOn(*target);
    return true;
}

void ShopScene::tapOn(const platform::DisplayObject& object) {
    auto p = TouchStage::centreOf(object);
    // Press and release come at the same point under the same touch id, with no loop time between
    // them.
    frame->graphics.foreground->handleTouch({0, platform::RuntimeEvents::TouchPhase::Began, p.x, p.y});
    frame->graphics.foreground->handleTouch({0, platform::RuntimeEvents::TouchPhase::Ended, p.x, p.y});
}

platform::BitmapData ShopScene::frameShot(const std::shared_ptr<platform::DisplayObject>& object, const std::string& name) {
    auto root = std::make_shared<platform::Sprite>();
    auto half = std::make_shared<platform::Sprite>();
    // The object is drawn at half size: one 200 wide takes 100 in the picture.
    half->setScale(0.5);
    root->addChild(half);
    half->addChild(object);
    return snapshot.take(*half, name);
}

bool ShopScene::storeAsked(std::size_t n) {
    return until([&] { return store->calls.size() >= n; });
}

std::vector<std::string> ShopScene::said() const {
    std::vector<std::string> out;
    for (const auto& t : log.texts()) {
        for (const char* kind : {SAYS, ASKS}) {
            // Skipping two characters drops the bracket and the space: "[Alert] says: hi" matches
            // at 6 and is kept from 8 as "says: hi". Texts with neither mark are ignored.
            auto at = t.find(kind);
            if (at != std::string::npos) out.push_back(t.substr(at + 2));
        }
    }
    return out;
}

}  // namespace testsupport
