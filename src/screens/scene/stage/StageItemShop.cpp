/*
 * Runs one visit to the item shop as a chain of promises: the menu request under a dimmer, the
 * item window faded out, the shop window up until the player closes it, the item window faded back
 * in. running_ marks the visit from start to end. closed_ is what the chain waits on while the
 * shop is up, and the back button or the back key resolves it. A tap on an offer hides the shop
 * window, asks or buys, and shows it again without ending the visit. Refusals and connection
 * failures are told in an alert, after which the chain goes on.
 */
#include "scene/stage/StageItemShop.h"

#include "locales/PlayerMessage.h"
#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/Terminal.h"
#include "locales/Locales.h"
#include "net/ResultCode.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "scene/AbstractScene.h"
#include "shop/Commodity.h"
#include "shop/display/ShopItemListCellController.h"
#include "ui/EconomyOperations.h"
#include "ui/UserPanel.h"
#include "ui/controll/ImageButton.h"
#include "ui/utils/UIPromiseUtil.h"
#include "ui/utils/playSystemSound.h"
#include "ui/window/ButtonType.h"
#include "ui/window/Dimmer.h"
#include "ui/window/ItemWindow.h"
#include "ui/window/ShopItemWindow.h"
#include "ui/window/WindowEvent.h"

namespace rabbit {

StageItemShop::StageItemShop(AbstractScene& scene, EconomyOperations& economy, std::shared_ptr<UserData> userdata, Layers layers,
                             std::shared_ptr<UserPanel> statusBar, Play play)
    : scene_(scene), economy_(economy), userdata_(std::move(userdata)), layers_(std::move(layers)), statusBar_(std::move(statusBar)), play_(std::move(play)) {}

StageItemShop::~StageItemShop() { dispose(); }

// Ties a promise to the scene's lifetime, because the steps chained on it capture `this`.
template <class T> platform::Promise<T> StageItemShop::bound(const platform::Promise<T>& promise) const {
    return promise.bind(scene_.lifetime());
}

std::vector<std::shared_ptr<platform::DisplayObject>> StageItemShop::viewsOf(const std::shared_ptr<ItemWindow>& itemWindow) {
    std::vector<std::shared_ptr<platform::DisplayObject>> views;
    // A null window gives an empty list, so there is nothing to hide or bring back.
    if (!itemWindow) return views;
    views.push_back(itemWindow);
    if (itemWindow->backKanbanButton) views.push_back(itemWindow->backKanbanButton);
    // The item's explanation lies on the foreground, above the shop: it steps aside with its window.
    if (itemWindow->popupLayer()) views.push_back(itemWindow->popupLayer());
    return views;
}

void StageItemShop::open() {
    // running_ is cleared only when the visit ends or in dispose(), so a second call in between
    // changes nothing.
    if (running_) return;
    // Until the item window is back, the back key never reaches it: the shop's own windows bind
    // the key above this while they are up.
    running_ = BackKeyListener::make([] {});
    Terminal::attachBackKeyListener(running_);
    dimmer_ = std::make_shared<Dimmer>();
    dimmer_->setBrightness(AbstractScene::LOCK_BRIGHTNESS);
    (layers_.menuDimmer ? layers_.menuDimmer : layers_.foreground)->addChild(dimmer_);
    // The list is taken once and used for both fades, so the views brought back are the ones that
    // were hidden. The dimmer is added only to the copy that fades out, and so does not return
    // with them.
    const auto itemViews = play_.itemWindowViews();
    auto faded = itemViews;
    faded.push_back(dimmer_);
    // Only this first request carries the spent counts; reloadMenu() sends none. A refused answer
    // returns before resetSpentItems(), which leaves the counts as they are.
    bound(scene_.connect(userdata_->shop_item_menu(play_.spentCounts())))
        .then(
            [this, faded](const nlohmann::json& answer) {
                // The fade comes before the result is looked at, so a refusal is also told with
                // the item window out of the way. The answer travels through hideAllPromise to the
                // next step.
                return bound(UIPromiseUtil::hideAllPromise(faded, answer)).then([this](const nlohmann::json& menu) {
                    if (ResultCode::of(menu).value_or(-1) != ResultCode::OK) return say(ResultCode::messageOf(menu));
                    // The server has taken the items spent so far: the play counts anew from here.
                    play_.resetSpentItems();
                    // This promise stays pending for as long as the shop is open, which is what
                    // holds back the fade-in below. The empty handler drops the button name, so
                    // that both outcomes give a Promise<void>.
                    return setupShopItemWindow(menu).then([](const std::string&) {});
                });
            },
            [this](const platform::Error& e) { return say(Locales::text("connect_failure", e.code())); })
        .otherwise([this](const platform::Error& e) {
            // A menu the shop cannot show is told, and the item window comes back all the same.
            platform::Log::error("[StageItemShop] the item shop could not open: " + e.message());
            return say(PlayerMessage::of(e, "StageItemShop"));
        })
        .then([this, itemViews] { return bound(UIPromiseUtil::appearAllPromise(itemViews)); })
        .always([this] {
            // Runs whether the steps before it succeeded or failed; otherwise running_ would stay
            // set and block the next open().
            if (dimmer_) dimmer_->removeFromParent(true);
            dimmer_.reset();
            Terminal::detachBackKeyListener(running_);
            running_.reset();
        })
        .done();
}

platform::Promise<std::string> StageItemShop::setupShopItemWindow(const nlohmann::json& menu) {
    // A pending answer is kept when one shop replaces another: whoever waits on the first shop is
    // answered by the closing of the second. A fresh one is made only when there is none or the
    // last has been settled.
    if (!closed_ || !closed_->isPending()) closed_.emplace();
    if (window_) {
        // The local reference keeps the old window alive past forgetWindow(), which drops the
        // member, until it has left its parent.
        auto old = window_;
        forgetWindow();
        old->removeFromParent(true);
    }
    auto window = std::make_shared<ShopItemWindow>();
    // Done before window_ is set and any listener is added: if setup throws on the menu, no
    // half-built shop is left registered.
    window->setup(menu);
    window_ = window;
    window->addEventListener(WindowEvent::TOUCH, [this](platform::Event& e) { onTouch(e.data()); });
    // A ruby purchase from the status bar may have made offers affordable.
    paymentListener_ = statusBar_->addEventListener(UserPanel::CLOSED_AFTER_PAYMENT, scene_.lifetime(),
                                                    [this](platform::Event&) { reloadMenu().done(); });

    const AppInfo::View view = AppInfo::view();
    backButton_ = std::make_shared<ImageButton>(SystemAssets::assets->getImage("BTN_BACK"));
    // onBackButton() plays the cancel sound itself, for the back key too; with the button's own
    // sound a tap would be heard twice.
    backButton_->setPlaySE(false);
    // In the window, which stands above the standard place: on the screen it is where every back
    // button is.
    backButton_->setPosition(view.x + AbstractScene::BACK_BUTTON_X, AbstractScene::BACK_BUTTON_Y - CommonListWindow::OFFSET_Y);
    backButton_->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event&) { onBackButton(); });
    window->addChild(backButton_);
    window->backKanbanButton = backButton_;
    // The listeners below belong to the window, so a strong reference in them would keep it alive
    // for good.
    std::weak_ptr<ShopItemWindow> weak = window;
    window->addEventListener(WindowEvent::CLOSE, [this, weak](platform::Event&) {
        // After onBackButton() window_ is already null and this does nothing. After a replacement
        // it names the new window, which the old one's event must not tear down.
        if (window_ && window_ == weak.lock()) forgetWindow();
    });
    window->show();
    layers_.windows->addChild(window);
    // By the time this turn comes the window may have been closed or replaced, or the key already
    // bound; in each case nothing is attached.
    platform::EventLoop::current().post(
        [this, weak] {
            auto open = weak.lock();
            if (!open || open != window_ || backKey_) return;
            backKey_ = BackKeyListener::make([this, weak] {
                // Not while the shop has stepped aside for a question or a purchase.
                if (auto w = weak.lock(); w && w == window_ && w->touchable() && w->visible()) onBackButton();
            });
            Terminal::attachBackKeyListener(backKey_);
        },
        scene_.lifetime());
    return bound(closed_->promise());
}

// Undoes the registrations and drops the references, but leaves the window on screen: removing or
// closing it is the caller's part. It may be called repeatedly, since each step tests or resets
// its member.
void StageItemShop::forgetWindow() {
    if (backKey_) Terminal::detachBackKeyListener(backKey_);
    backKey_.reset();
    if (paymentListener_ && statusBar_) statusBar_->removeEventListener(paymentListener_);
    paymentListener_ = 0;
    backButton_.reset();
    window_.reset();
}

void StageItemShop::onBackButton() {
    // Button and back key both end here, so a second press during the closing fade must find
    // nothing to do.
    if (!window_ || window_->isClosing()) return;
    auto window = window_;
    // Taken away on a later turn: the tap may still be dispatched through it.
    if (auto back = backButton_) {
        back->setVisible(false);
        // The task holds its own reference because forgetWindow() drops the member next. It
        // doesn't touch `this`, so it needs no lifetime.
        platform::EventLoop::current().post([back] { back->removeFromParent(true); });
    }
    forgetWindow();
    playSystemSound(SystemAssets::SE_SYS_CANCEL);
    // The window disposes itself when its fade has ended.
    window->close();
    // Resolved without waiting for the window's fade, so the item window may start to come back
    // while the shop is still going.
    if (closed_ && closed_->isPending()) closed_->resolve(std::string(ButtonType::CLOSE));
}

void StageItemShop::onTouch(const std::any& data) {
    const auto* choice = std::any_cast<ShopItemListCellController::Choice>(&data);
    // Data of another type gives a null choice and is ignored, as is a tap while the window takes
    // no touches.
    if (!choice || !window_ || !window_->touchable()) return;
    // Holds the window itself, so the later fade-in acts on the one hidden here even if window_
    // has changed.
    const std::vector<std::shared_ptr<platform::DisplayObject>> shop{window_};
    if (choice->rubyLess) {
        bound(UIPromiseUtil::hideAllPromise(shop))
            .then([this] { return scene_.exclusiveCommand(economy_.tokenShortage(userdata_), 1.0); })
            .then([this](const std::optional<std::optional<std::string>>& closed) {
                // The ruby shop was open: what the player bought there may make offers affordable.
                if (closed && *closed) return reloadMenu();
                // With either level of the optional empty the ruby shop counts as not opened, and
                // the offers stay as shown.
                return platform::Promise<void>::resolved();
            })
            .then([this, shop] { return bound(UIPromiseUtil::appearAllPromise(shop)); })
            .done();
        return;
    }
    auto commodity = choice->commodity;
    if (!commodity) return;
    // The window stays hidden through question, purchase and reload, so it reappears with the new
    // offers already in it.
    bound(UIPromiseUtil::hideAllPromise(shop))
        .then([this, commodity] {
            const std::string question = Locales::text("buy_confirm_with_name", commodity->name);
            platform::Log::info("[StageItemShop] asks: " + question);
            return scene_.showAlert(ComponentID::DG_DECIDE_N_S, std::nullopt, question, true);
        })
        .then([this, commodity](const std::string& answer) {
            // Any answer but YES resolves at once, so the chain still reaches the step that brings
            // the shop back.
            if (answer != ButtonType::YES) return platform::Promise<void>::resolved();
            return buy(commodity);
        })
        .then([this, shop] { return bound(UIPromiseUtil::appearAllPromise(shop)); })
        .done();
}

platform::Promise<void> StageItemShop::buy(std::shared_ptr<const Commodity> commodity) {
    return scene_
        .exclusiveCommandWithListener(
            scene_.connect(userdata_->shop_item_buy(*commodity)),
            [this, commodity](const nlohmann::json& answer) {
                if (ResultCode::of(answer).value_or(-1) == ResultCode::OK)
                    return say(Locales::text("buy_finish_with_name", commodity->name));
                return say(ResultCode::messageOf(answer));
            },
            [this](const platform::Error& e) { return say(Locales::text("connect_failure", e.code())); }, 1.0)
        .then([this] {
            // Bought or not, the stock shown follows what the server now says the player holds.
            if (play_.updateStock) play_.updateStock();
            return reloadMenu();
        });
}

platform::Promise<void> StageItemShop::reloadMenu() {
    return scene_.exclusiveCommandWithListener(
        scene_.connect(userdata_->shop_item_menu()),
        [this](const nlohmann::json& answer) {
            if (ResultCode::of(answer).value_or(-1) != ResultCode::OK) return say(ResultCode::messageOf(answer), true);
            // Refills the open window in place, keeping its listeners and the pending closed_. The
            // player may have closed the shop during the request, hence the test.
            if (window_) window_->setup(answer);
            return platform::Promise<void>::resolved();
        },
        [this](const platform::Error& e) { return say(Locales::text("connect_failure", e.code()), true); }, 1.0);
}

// Resolves once the alert has been answered, so callers can chain on it; which button it was is
// dropped.
platform::Promise<void> StageItemShop::say(const std::string& text, bool dimForeground) {
    platform::Log::info("[StageItemShop] says: " + text);
    return scene_.showAlert(ComponentID::DG_CONFIRM_S, std::nullopt, text, false, dimForeground ? layers_.foreground : nullptr)
        .then([](const std::string&) {});
}

void StageItemShop::update() {
    if (window_) window_->update();
}

// The destructor calls this as well, so it has to stand a second run.
void StageItemShop::dispose() {
    if (running_) Terminal::detachBackKeyListener(running_);
    running_.reset();
    forgetWindow();
}

}  // namespace rabbit
