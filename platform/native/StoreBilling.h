// StoreBilling: the narrow interface to the store's in-app billing extension.
//
// Requests are answered by notices dispatched on this object (types below); the payload of each
// notice is given beside it. A backend answers on a later turn of the event loop, never from
// inside the request call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/native/NativeFailure.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {

class StoreBilling : public EventDispatcher {
public:
    // One purchase the store lists as owned (paid, not yet consumed).
    struct OwnedItem {
        std::string itemId;
        std::string purchaseData;  // the store's JSON text, unchanged
        std::string signature;     // the store's signature of purchaseData, unchanged
    };
    // A purchase the store has just taken.
    struct PurchaseData {
        std::string purchaseData;
        std::string signature;
    };

    // Start: no payload.
    static constexpr const char* READY = "billingReady";
    static constexpr const char* UNSUPPORTED = "billingUnsupported";
    // Payload std::vector<OwnedItem> / NativeFailure.
    static constexpr const char* INVENTORY_LOADED = "inventoryLoaded";
    static constexpr const char* INVENTORY_FAILED = "inventoryFailed";
    // Payload PurchaseData / NativeFailure.
    static constexpr const char* PURCHASE_SUCCEEDED = "purchaseSucceeded";
    static constexpr const char* PURCHASE_FAILED = "purchaseFailed";
    // No payload / NativeFailure.
    static constexpr const char* CONSUME_SUCCEEDED = "consumeSucceeded";
    static constexpr const char* CONSUME_FAILED = "consumeFailed";

    ~StoreBilling() override = default;

    // Whether the device has the store's billing at all; answered at once.
    virtual bool isSupported() const = 0;
    // Makes the extension's billing object; once, before start.
    virtual void create() = 0;
    // Starts the service with the app's public key; answered by READY or UNSUPPORTED.
    virtual void start(const std::string& publicKey) = 0;
    // True after READY.
    virtual bool isRunning() const = 0;
    // Lists the owned purchases; answered by INVENTORY_LOADED or INVENTORY_FAILED.
    virtual void requestInventory(bool option) = 0;
    // Buys one product; answered by PURCHASE_SUCCEEDED or PURCHASE_FAILED.
    virtual void purchase(const std::string& productKey) = 0;
    // Consumes an owned product; answered by CONSUME_SUCCEEDED or CONSUME_FAILED.
    virtual void consume(const std::string& productKey) = 0;

    // The backend of this machine: the do-nothing one (no store on a desktop Linux).
    static std::unique_ptr<StoreBilling> createDefault();
};

}  // namespace platform
