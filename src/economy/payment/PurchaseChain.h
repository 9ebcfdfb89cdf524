// PurchaseChain: the scene base's ruby purchase chain: one purchase of a ruby pack from the shop's
// choice to the credited rubies (product status, birthday, age group, server start, store
// purchase, server finish, store consume, player reload, menu reload), and the two public steps
// the start-up handshake settles owned purchases with (payment_finish, consume_item).
//
// A phase that cannot go on shows its own message and ends the chain. Once the store has taken
// the payment the phases that follow repeat after each failure the player has acknowledged, except
// a definitive refusal of the server's finish: it ends the chain with the server's message and
// leaves the purchase owned at the store, so that the next start reports it again. Nothing is
// ever bought without the store: where billing does not run the chain ends at once.
//
// The chain belongs to its scene: it ends with the scene, and none of its callbacks runs after.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "payment/Purchase.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Promise.h"

namespace platform {
class Sprite;
}

namespace rabbit {

class Dimmer;
class ImageButton;
class Product;
class SceneHost;
class UIWindow;
class UserData;
class BackKeyListener;

class PurchaseChain {
public:
    using Json = nlohmann::json;

    // What one phase hands to the next.
    struct Record {
        std::shared_ptr<UserData> userdata;
        std::string product_key;
        std::string product_status;
        int age_group = 0;
        std::optional<Purchase> purchase;
    };
    // The birthday as the player typed it.
    struct BirthdayEntry {
        std::string year, month, day;
    };
    // Asks the player for the birthday; none when the player closed the window.
    using BirthdayPrompt = std::function<platform::Promise<std::optional<BirthdayEntry>>()>;

    // The dim over the shop while a chain runs.
    static constexpr double DIMMER_BRIGHTNESS = 0.6;
    static constexpr double DIMMER_Y = 20;
    // The age group that buys without a parent's consent.
    static constexpr int ADULT_AGE_GROUP = 3;

    // A ruby shop window as the chain drives it: the window, how it rebuilds its list from a ruby
    // menu answer, and the pack and age group its "window_touch" data chose (none: not a pack).
    struct Shop {
        std::shared_ptr<UIWindow> window;
        std::function<void(const Json& menu)> setup;
        std::function<std::optional<std::pair<Product, int>>(const std::any& touch)> choiceOf;
    };

    explicit PurchaseChain(SceneHost& scene);
    ~PurchaseChain();
    PurchaseChain(const PurchaseChain&) = delete;
    PurchaseChain& operator=(const PurchaseChain&) = delete;

    // One purchase of `product`, chosen from a menu of age group `ageGroup`. While it runs, the
    // back key does nothing and a dimmer in `host` (the shop window; the window layer when null)
    // takes every touch. Resolves true once the menu was reloaded after a credited purchase, false
    // when a phase ended the chain (its message was shown, or the player declined). Never rejects.
    platform::Promise<bool> run(std::shared_ptr<UserData> userdata, const Product& product, int ageGroup,
                                std::shared_ptr<platform::Sprite> host = nullptr);
    bool isRunning() const { return running_ != nullptr; }

    // Shows the shop filled from the ruby menu answer in the scene's window layer with its back
    // button, and runs one chain for each pack chosen there; every ruby menu answer the player
    // state raises rebuilds the list. Resolves "BUTTON_CLOSE" when the back button or the back
    // key closed it; `onGone` runs once the window has gone. One shop at a time.
    platform::Promise<std::string> openShop(std::shared_ptr<UserData> userdata, const Json& menu, Shop shop,
                                            std::function<void()> onGone = nullptr);
    bool isShopOpen() const { return shop_ != nullptr; }

    // Reports the purchase to the server through the scene's connect: resolves the same record for
    // 0 and 751 (credited before), after the purchase sound; any other code rejects with
    // "payment_network_error" (the server's message and code; error code 0), a failed request with
    // "connect_failure" of 4103 (error code -2). No dialog, no retry.
    platform::Promise<Record> payment_finish(Record data);
    // Consumes the purchase at the store: resolves the same record, rejects with the store's text
    // and id (or the store's silence past its time-out). No dialog, no retry.
    platform::Promise<Record> consume_item(Record data);
    // Buys the record's product at the store: resolves the record with its purchase; rejects with
    // the store's text and id.
    platform::Promise<Record> purchase_item(Record data);

    // Where the birthday comes from instead of the birthday window (tests type through it).
    void setBirthdayPrompt(BirthdayPrompt prompt) { birthdayPrompt_ = std::move(prompt); }

private:
    struct Running;
    struct OpenShop;
    void closeShop(bool disposeWindow);
    template <class T> platform::Promise<T> own(const platform::Promise<T>& p) const { return p.bind(lifetime_.token()); }
    // The small OK dialog, and the yes/no question; both traced with their text.
    platform::Promise<void> message(const std::string& text);
    platform::Promise<std::string> question(const std::string& title, const std::string& text);
    platform::Promise<Record> endChain();
    platform::Promise<Record> endChainWith(const std::string& text);
    platform::Promise<Json> reportPurchase(const Record& r);

    platform::Promise<Record> phase_switch_product_status(Record r);
    platform::Promise<Record> phase_confirm_birthday(Record r);
    // The birthday window with its three fields in the scene's native container.
    platform::Promise<std::optional<BirthdayEntry>> show_confirm_birthday_dialog(const UserData& user);
    platform::Promise<Record> send_birthday(Record r, const BirthdayEntry& entry);
    platform::Promise<Record> phase_switch_age_group(Record r);
    platform::Promise<Record> phase_confirm_parent(Record r);
    platform::Promise<Record> phase_payment_start(Record r);
    platform::Promise<Record> phase_purchase_item(Record r);
    platform::Promise<Record> phase_payment_finish(Record r);
    platform::Promise<Record> phase_consume_item(Record r);
    platform::Promise<Record> phase_player_load(Record r);
    platform::Promise<Record> phase_reload_payment_menu(Record r);
    // Runs `step`; on its failure shows the failure's message and runs it again, as often as it fails.
    platform::Promise<Record> untilDone(std::function<platform::Promise<Record>()> step);
    // One of the reloads after a credited purchase: `request` through connect until it answers 0;
    // another code fails with "payment_network_error", a failed request with "connect_failure" of
    // `failure` (error id `failureId`); each failure is shown and the request sent again.
    platform::Promise<Record> reloadStep(const std::function<platform::Promise<Json>()>& request, Record next, int failure,
                                         int failureId);
    // The end of a chain, whichever way: the dimmer goes, the back key works again.
    void release();

    SceneHost& scene_;
    BirthdayPrompt birthdayPrompt_;
    std::unique_ptr<Running> running_;
    std::unique_ptr<OpenShop> shop_;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
