// ScriptedStoreBilling: a billing backend that tests drive: it records every request and answers
// only when the test tells it to, with the notice the test chooses.
#pragma once

#include <string>
#include <vector>

#include "platform/native/StoreBilling.h"

namespace platform {

class ScriptedStoreBilling : public StoreBilling {
public:
    explicit ScriptedStoreBilling(bool supported = true) : supported_(supported) {}

    bool isSupported() const override { return supported_; }
    void create() override { calls.push_back("create"); }
    void start(const std::string& publicKey) override {
        calls.push_back("start");
        startedWithKey = publicKey;
    }
    bool isRunning() const override { return running_; }
    void requestInventory(bool option) override { calls.push_back(option ? "inventory:true" : "inventory:false"); }
    void purchase(const std::string& productKey) override { calls.push_back("purchase:" + productKey); }
    void consume(const std::string& productKey) override { calls.push_back("consume:" + productKey); }

    // The answers, dispatched at once when called.
    void answerReady() {
        running_ = true;
        dispatchEventWith(READY);
    }
    void answerUnsupported() { dispatchEventWith(UNSUPPORTED); }
    void answerInventory(std::vector<OwnedItem> items) { dispatchEventWith(INVENTORY_LOADED, std::move(items)); }
    void failInventory(std::string text, int id) { dispatchEventWith(INVENTORY_FAILED, NativeFailure{std::move(text), id}); }
    void answerPurchase(std::string data, std::string signature) {
        dispatchEventWith(PURCHASE_SUCCEEDED, PurchaseData{std::move(data), std::move(signature)});
    }
    void failPurchase(std::string text, int id) { dispatchEventWith(PURCHASE_FAILED, NativeFailure{std::move(text), id}); }
    void answerConsume() { dispatchEventWith(CONSUME_SUCCEEDED); }
    void failConsume(std::string text, int id) { dispatchEventWith(CONSUME_FAILED, NativeFailure{std::move(text), id}); }

    // Every request in order: "create", "start", "inventory:false", "purchase:<key>", "consume:<key>".
    std::vector<std::string> calls;
    std::string startedWithKey;

private:
    bool supported_;
    bool running_ = false;
};

}  // namespace platform
