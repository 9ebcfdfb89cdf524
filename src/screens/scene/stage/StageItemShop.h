// StageItemShop: the item shop opened from an item window's shop button: over the stage screen's
// paused play (the in-game item window) and over the map (the item stock window). The menu call
// reports the items spent so far (the play counts anew from zero once it went through); the item
// window and what belongs to it step aside while the shop is up and come back when it closes. A
// purchase asks first, tells its outcome, refreshes the item window's stock and reloads the
// offers; an offer beyond the rubies leads to the ruby offer; a ruby purchase from the status bar
// reloads the offers of an open shop. The shop's back button and the back key close it.
//
// It lives with the screen's layers and status bar; nothing of it calls back once the scene has
// been disposed.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BackKeyListener.h"
#include "data/UserData.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/Promise.h"

namespace platform {
class DisplayObject;
class Sprite;
}  // namespace platform

namespace rabbit {

class AbstractScene;
class Commodity;
class Dimmer;
class EconomyOperations;
class ImageButton;
class ItemWindow;
class ShopItemWindow;
class UserPanel;

class StageItemShop {
public:
    // What of the screen the shop reads and changes.
    struct Play {
        // The item window the shop opens from and what belongs to it on other layers (its back
        // button, its explanation), while it is open; empty otherwise.
        std::function<std::vector<std::shared_ptr<platform::DisplayObject>>()> itemWindowViews;
        // The counts of menu items spent so far, as the menu call reports them (none: every
        // item's count 0).
        std::function<std::optional<UserData::ItemCounts>()> spentCounts;
        // The server has taken those: the screen counts anew from zero.
        std::function<void()> resetSpentItems;
        // The item window shows the stock the server now says (after a purchase, bought or not).
        std::function<void()> updateStock;
    };
    // The layers the shop stands on: the scene's foreground (the dialogs' dimmer), the layer of the
    // dimmer while the first menu is asked for (the foreground when null) and the window layer of
    // the shop window.
    struct Layers {
        std::shared_ptr<platform::Sprite> foreground;
        std::shared_ptr<platform::Sprite> windows;
        std::shared_ptr<platform::Sprite> menuDimmer;
    };
    // The in-game item window as the shop's item window: it, its back button and its explanation.
    static std::vector<std::shared_ptr<platform::DisplayObject>> viewsOf(const std::shared_ptr<ItemWindow>& itemWindow);

    // `economy` is the scene's: the ruby offer of an offer beyond the rubies.
    StageItemShop(AbstractScene& scene, EconomyOperations& economy, std::shared_ptr<UserData> userdata, Layers layers,
                  std::shared_ptr<UserPanel> statusBar, Play play);
    ~StageItemShop();
    StageItemShop(const StageItemShop&) = delete;
    StageItemShop& operator=(const StageItemShop&) = delete;

    // Asks for the menu and opens the shop over the item window; nothing while a shop runs.
    void open();
    // From the first menu call until the item window is back.
    bool isRunning() const { return static_cast<bool>(running_); }
    // Opens the shop window on an item-shop menu answer (an open one is replaced); resolves with
    // "BUTTON_CLOSE" once the player has closed it with its back button or the back key.
    platform::Promise<std::string> setupShopItemWindow(const nlohmann::json& menu);
    // The open shop window, or null.
    const std::shared_ptr<ShopItemWindow>& window() const { return window_; }
    // The dimmer over the screen while the shop's first menu is asked for (then faded), or null.
    const std::shared_ptr<Dimmer>& dimmer() const { return dimmer_; }

    // The frame: the open shop's list.
    void update();
    // Takes the shop's back-key listeners and its status-bar listener away.
    void dispose();

private:
    void onTouch(const std::any& data);
    void onBackButton();
    void forgetWindow();
    platform::Promise<void> buy(std::shared_ptr<const Commodity> commodity);
    platform::Promise<void> reloadMenu();
    platform::Promise<void> say(const std::string& text, bool dimForeground = false);
    template <class T> platform::Promise<T> bound(const platform::Promise<T>& promise) const;

    AbstractScene& scene_;
    EconomyOperations& economy_;
    std::shared_ptr<UserData> userdata_;
    Layers layers_;
    std::shared_ptr<UserPanel> statusBar_;
    Play play_;
    std::shared_ptr<ShopItemWindow> window_;
    std::shared_ptr<ImageButton> backButton_;
    std::shared_ptr<Dimmer> dimmer_;
    // The answer of the open shop: one for a shop replaced by a new one.
    std::optional<platform::Deferred<std::string>> closed_;
    platform::EventDispatcher::ListenerId paymentListener_ = 0;
    // The shop's back button on the back key; and, for as long as the shop runs, a listener that
    // keeps the key away from the item window beneath it.
    BackKeyListenerRef backKey_;
    BackKeyListenerRef running_;
};

}  // namespace rabbit
