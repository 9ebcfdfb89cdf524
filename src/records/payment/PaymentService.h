// PaymentService: the front end of the store's in-app billing service: its start, the inventory
// of owned purchases, and the purchase and consume requests of the ruby purchase chain.
//
// Each request registers for its success and failure notice just before it is sent and drops
// both when either arrives. The store's notices do not say which request they answer, so while a
// request of one kind is in flight a second of the same kind is refused (rejected on a later
// turn) instead of sharing the first one's answer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "payment/Purchase.h"
#include "platform/native/NoticeRequest.h"
#include "platform/native/StoreBilling.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class ApplicationContext;
class UserData;

class PaymentService {
public:
    // The setting that holds the app's public key for the store (Base64 of an RSA-2048 public key
    // in X.509 form, 392 characters). It is handed to the store and never written anywhere.
    static constexpr const char* PUBLIC_KEY_SETTING = "BILLING_PUBLIC_KEY";
    // The code of the rejection of a request made while one of its kind is in flight.
    static constexpr int REQUEST_IN_FLIGHT = platform::NoticeRequest::REQUEST_IN_FLIGHT;
    // A store that never answers a consume must not hold the purchase chain for ever; the store
    // answers in well under a second when it works.
    static constexpr double CONSUME_TIMEOUT_MS = 30000;
    static constexpr int CONSUME_TIMED_OUT = -101;

    struct Inventory {
        std::shared_ptr<UserData> userdata;
        std::vector<Purchase> purchases;
    };

    // Makes the instance and starts the billing service on `billing` (the machine's backend when
    // null); resolves when the start is answered, with 0 where there is no billing. Never
    // rejects. Later calls keep the first instance and resolve on the next turn.
    static platform::Promise<int> initialize(std::unique_ptr<platform::StoreBilling> billing = nullptr);
    // The instance made by initialize, or null before it.
    static PaymentService* service();
    // Forgets the instance (the run's end does it too).
    static void shutdown();
    // Sets the run's place of the instance up in `run` (the run's order of set-up).
    static void setUp(ApplicationContext& run);

    // Whether the device offers the store's billing.
    bool isSupported() const { return billing_->isSupported(); }
    // True while the billing service runs (after its ready notice).
    bool isRunning() const { return isSupported() && billing_->isRunning(); }

    // The purchases the store lists as owned, in the store's order. Without billing, or when the
    // service does not run, an empty list (the store is not asked). Rejects with the store's error
    // text and id when it cannot list them.
    platform::Promise<Inventory> load_player_inventory(std::shared_ptr<UserData> userdata);
    // Buys the pack at the store; resolves with its Purchase (no transaction id). Rejects with the
    // store's text and id on a purchase-failed notice.
    platform::Promise<Purchase> purchase(const std::string& productKey);
    // Consumes the pack at the store. Rejects with the store's text and id on failure, and with
    // CONSUME_TIMED_OUT when the store has not answered within CONSUME_TIMEOUT_MS (the purchase
    // then stays owned, and a later consume may be asked).
    platform::Promise<void> consume(const std::string& productKey);

    // Whether a payment-finish answer says the purchase is credited: 0, or 751 (credited by an
    // earlier report). Any other code, or an answer without a code, is not.
    static bool isCredited(const nlohmann::json& finishAnswer);

private:
    struct Slot;
    static std::unique_ptr<PaymentService>& slot();
    explicit PaymentService(std::unique_ptr<platform::StoreBilling> billing) : billing_(std::move(billing)) {}
    platform::Promise<int> start();
    static platform::Error failureOf(const platform::Event& e);
    // Rejects with the store's failure text and id.
    template <class T> static void rejectWithFailure(platform::Event& e, platform::Deferred<T>& d) {
        d.reject(failureOf(e));
    }

    std::unique_ptr<platform::StoreBilling> billing_;
    platform::NoticeRequest::Busy inventoryInFlight_ = platform::NoticeRequest::makeBusy();
    platform::NoticeRequest::Busy purchaseInFlight_ = platform::NoticeRequest::makeBusy();
    platform::NoticeRequest::Busy consumeInFlight_ = platform::NoticeRequest::makeBusy();
    // Ends before the billing backend goes: the consume's time-out touches the backend.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
