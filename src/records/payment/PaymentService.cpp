/*
 * Turns the store's notices into promises. One instance per run sits in the application context's
 * slot; initialize fills it and starts the backend. After that, load_player_inventory, purchase
 * and consume each hand NoticeRequest a success handler, a failure handler and the call that sends
 * the request. All three look at isRunning first: until the service runs, the inventory comes back
 * empty, while purchase and consume are rejected. Each kind has its own busy flag, so a consume
 * may overlap an inventory but not another consume.
 */
#include "payment/PaymentService.h"

#include <nlohmann/json.hpp>

#include "core/ApplicationContext.h"
#include "net/ResultCode.h"

#include "platform/files/Settings.h"
#include "platform/native/NoticeRequest.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"

namespace rabbit {

namespace {
void trace(const std::string& what) { platform::Log::info("[PaymentService] " + what); }
}  // namespace

// The run's service, kept by the application context.
struct PaymentService::Slot {
    std::unique_ptr<PaymentService> service;
};

std::unique_ptr<PaymentService>& PaymentService::slot() { return ApplicationContext::current().state<Slot>().service; }

void PaymentService::setUp(ApplicationContext& run) { run.setUp<Slot>(); }

platform::Promise<int> PaymentService::initialize(std::unique_ptr<platform::StoreBilling> billing) {
    auto& service = slot();
    // A repeated call answers 0 even when the first start succeeded, and the backend passed with
    // it is dropped. Use isRunning to learn whether billing works.
    if (service) return platform::Promise<int>::resolved(0);
    if (!billing) billing = platform::StoreBilling::createDefault();
    // Stored before the start is answered, so service() returns the instance while isRunning may
    // still be false.
    service.reset(new PaymentService(std::move(billing)));
    return service->start();
}

PaymentService* PaymentService::service() { return slot().get(); }

// Destroys the service together with the backend it owns, so a pointer got from service() earlier
// dangles afterwards.
void PaymentService::shutdown() { slot().reset(); }

platform::Promise<int> PaymentService::start() {
    platform::Deferred<int> started;
    if (!billing_->isSupported()) {
        // Nothing is started; the start is answered on a later turn, never at once.
        platform::EventLoop::current().post([started] { started.resolve(0); });
        return started.promise();
    }
    billing_->create();
    trace("STARTING BILLING SERVICE ...");
    auto& billing = *billing_;
    // The backend's start goes last, as the action of send: both handlers are registered by then,
    // and a notice raised during the start is not lost.
    platform::NoticeRequest::send(
        billing, platform::StoreBilling::READY,
        [started](platform::Event&) {
            trace("SERVICE READY");
            started.resolve(1);
        },
        platform::StoreBilling::UNSUPPORTED,
        [started](platform::Event&) {
            trace("SERVICE UNSUPPORTED");
            started.resolve(0);
        },
        [&billing] { billing.start(platform::Settings::get(PUBLIC_KEY_SETTING)); });
    return started.promise();
}

// Reached through rejectWithFailure by all three requests, so their store failures are reported in
// the same form.
platform::Error PaymentService::failureOf(const platform::Event& e) {
    return platform::NativeFailure::errorOf(e, "[PaymentService] store failure without details");
}

platform::Promise<PaymentService::Inventory> PaymentService::load_player_inventory(std::shared_ptr<UserData> userdata) {
    // An empty list from here means the store was not asked, not that the player owns nothing.
    if (!isRunning()) return platform::Promise<Inventory>::resolved(Inventory{std::move(userdata), {}});
    auto& billing = *billing_;
    // Traced only when no inventory is in flight, since a second request would be refused and load
    // nothing.
    if (!*inventoryInFlight_) trace("LOAD PLAYER INVENTORY ...");
    return platform::NoticeRequest::ask<Inventory>(
        billing, inventoryInFlight_, "[PaymentService] an inventory", platform::StoreBilling::INVENTORY_LOADED,
        [userdata](platform::Event& e, platform::Deferred<Inventory>& loaded) {
            trace("INVENTORY LOADED");
            Inventory inventory{userdata, {}};
            // A notice without an item list still resolves, with no purchases; only the failure
            // notice rejects.
            if (auto* items = e.dataAs<std::vector<platform::StoreBilling::OwnedItem>>()) {
                for (auto& item : *items) {
                    trace("YOU OWN THE ITEM : " + item.itemId);
                    inventory.purchases.emplace_back(item.itemId, item.purchaseData, item.signature);
                }
            }
            loaded.resolve(std::move(inventory));
        },
        platform::StoreBilling::INVENTORY_FAILED,
        [](platform::Event& e, platform::Deferred<Inventory>& loaded) {
            trace("LOAD INVENTORY FAILED");
            rejectWithFailure(e, loaded);
        },
        [&billing] { billing.requestInventory(false); });
}

platform::Promise<Purchase> PaymentService::purchase(const std::string& productKey) {
    if (!isRunning())
        return platform::Promise<Purchase>::rejected(platform::Error("[PaymentService] billing is not running"));
    auto& billing = *billing_;
    return platform::NoticeRequest::ask<Purchase>(
        billing, purchaseInFlight_, "[PaymentService] a purchase", platform::StoreBilling::PURCHASE_SUCCEEDED,
        [productKey](platform::Event& e, platform::Deferred<Purchase>& bought) {
            auto* p = e.dataAs<platform::StoreBilling::PurchaseData>();
            if (!p) {
                bought.reject(platform::Error("[PaymentService] purchase notice without purchase data"));
                return;
            }
            bought.resolve(Purchase(productKey, p->purchaseData, p->signature));
        },
        platform::StoreBilling::PURCHASE_FAILED, rejectWithFailure<Purchase>,
        [&billing, productKey] { billing.purchase(productKey); });
}

platform::Promise<void> PaymentService::consume(const std::string& productKey) {
    if (!isRunning())
        return platform::Promise<void>::rejected(platform::Error("[PaymentService] billing is not running"));
    auto& billing = *billing_;
    platform::Error timedOut("[PaymentService] the store did not answer the consume of " + productKey + " in time",
                             CONSUME_TIMED_OUT);
    // The one request with a time limit: 30000 ms, after which it rejects with timedOut. The token
    // ties the wait to lifetime_, which is declared after billing_ and therefore destroyed before
    // it.
    return platform::NoticeRequest::askWithin<void>(
        CONSUME_TIMEOUT_MS, timedOut, lifetime_.token(), billing, consumeInFlight_, "[PaymentService] a consume",
        platform::StoreBilling::CONSUME_SUCCEEDED,
        [](platform::Event&, platform::Deferred<void>& consumed) { consumed.resolve(); },
        platform::StoreBilling::CONSUME_FAILED, rejectWithFailure<void>, [&billing, productKey] { billing.consume(productKey); });
}

bool PaymentService::isCredited(const nlohmann::json& finishAnswer) {
    if (!finishAnswer.is_object()) return false;
    auto code = finishAnswer.find("result_code");
    // The code must be a JSON integer: 0 and 751 count as credited, the text "0" does not.
    if (code == finishAnswer.end() || !code->is_number_integer()) return false;
    const auto value = code->get<std::int64_t>();
    return value == ResultCode::OK || value == ResultCode::PURCHASE_DUPLICATE_ERROR;
}

}  // namespace rabbit
