// EconomyOperations: the economy and account operations a screen owns one of: starting a stage
// (with the stamina offer when stamina is short), buying a continue, refilling stamina with
// rubies, the ruby shortage that offers the ruby shop, the ruby menu, the sign-up on demand, and
// the ruby shop with its purchase chain (whose report and consume the handshake also uses).
//
// Each operation shows its own dialogs on the screen and resolves with what the player got (the
// server's answer, the shop's close, the user id) or with none when the player declined or a
// message already said why not; none of them rejects for a server or network failure. Callers
// run them inside the screen's exclusiveCommand and stop their flow on none. The screen disposes
// its operations with itself: no callback runs after.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "data/GameLog.h"
#include "payment/PurchaseChain.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class SceneHost;
class UIWindow;
class UserData;

class EconomyOperations {
public:
    using Json = nlohmann::json;
    using Answer = platform::Promise<std::optional<Json>>;

    // The ruby shop window openTokenShop shows, and how the purchase chain drives it.
    using TokenShopMaker = std::function<PurchaseChain::Shop(const Json& menu)>;

    explicit EconomyOperations(SceneHost& scene);
    ~EconomyOperations();
    EconomyOperations(const EconomyOperations&) = delete;
    EconomyOperations& operator=(const EconomyOperations&) = delete;

    // "no_stamina" with the player's rubies; yes refills (healStamina's value), anything else none.
    Answer staminaAlert(std::shared_ptr<UserData> userdata);
    // Starts the stage: on 0 the fresh suspended-play record is written and the answer given; on 50
    // the stamina offer, and after a refill the start again; any other code shows its message.
    Answer stageStart(std::shared_ptr<UserData> userdata, const std::string& stageId);
    // Buys a continue at `useTokenNum` rubies, first offering the ruby shop while they are short.
    Answer useContinue(std::shared_ptr<UserData> userdata, const std::string& stageId, std::int32_t useTokenNum,
                       const GameLog& log);
    // The refill offer (HealStaminaWindow) and its purchase, first offering the ruby shop while the
    // rubies are short; the answer once "stamina_buy_finish" was closed.
    Answer healStamina(std::shared_ptr<UserData> userdata);
    // "no_token"; yes opens the ruby shop and gives "BUTTON_CLOSE" once it closed.
    platform::Promise<std::optional<std::string>> tokenShortage(std::shared_ptr<UserData> userdata);
    // The player's user id, signing up first when there is none; none when that failed (the
    // server's message, or "connect_failure" with the failure's code, was shown).
    platform::Promise<std::optional<std::string>> game_signup(std::shared_ptr<UserData> userdata);
    // The ruby menu (code 0).
    Answer paymentMenu(std::shared_ptr<UserData> userdata);

    // --- The ruby purchase chain (PurchaseChain) ---
    // Shows the ruby shop filled from a ruby menu answer; each pack chosen there runs one purchase
    // chain. Resolves "BUTTON_CLOSE" once the player has closed the shop. The open shop is stepped
    // every frame, also while the screen is locked by its purchase.
    platform::Promise<std::string> openTokenShop(std::shared_ptr<UserData> userdata, const Json& menu);
    // The open ruby shop's window, or null.
    const std::shared_ptr<UIWindow>& shopRubyWindow() const { return shopRubyWindow_; }
    // Where openTokenShop's window comes from (a ShopRubyWindow unless a test replaces it).
    void setTokenShopMaker(TokenShopMaker maker) { tokenShopMaker_ = std::move(maker); }
    // The purchase's report to the server and its consume at the store (the handshake settles
    // owned purchases with them); see PurchaseChain.
    platform::Promise<PurchaseChain::Record> payment_finish(PurchaseChain::Record data);
    platform::Promise<PurchaseChain::Record> consume_item(PurchaseChain::Record data);
    // Made on first use.
    PurchaseChain& purchaseChain();

    // Ends every chain of the operations: none of their dialogs or requests calls back a screen
    // that has gone.
    void dispose();

private:
    template <class T> platform::Promise<T> own(const platform::Promise<T>& p) const { return p.bind(lifetime_.token()); }
    // The question of a small yes/no dialog: whether the player said yes.
    platform::Promise<bool> ask(const std::string& text);
    // The message in a small OK dialog; then none.
    template <class T> platform::Promise<std::optional<T>> say(const std::string& text);
    // A server call through connect: the answer for 0; any other code's message, a failure's
    // "connect_failure", and then none.
    Answer call(platform::Promise<Json> request);

    void stepShop();

    SceneHost& scene_;
    std::unique_ptr<PurchaseChain> purchaseChain_;
    TokenShopMaker tokenShopMaker_;
    std::shared_ptr<UIWindow> shopRubyWindow_;
    platform::EventLoop::FrameListenerId shopFrame_ = 0;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
