// NullStoreBilling: the billing backend of a device without a store: not supported, never runs,
// answers nothing (nothing is asked of it once the support check says no).
#pragma once

#include <memory>

#include "platform/native/StoreBilling.h"

namespace platform {

class NullStoreBilling : public StoreBilling {
public:
    bool isSupported() const override { return false; }
    void create() override {}
    void start(const std::string&) override;
    bool isRunning() const override { return false; }
    void requestInventory(bool) override;
    void purchase(const std::string&) override;
    void consume(const std::string&) override;

private:
    void answerLater(const char* type, bool failure);
    // Answers posted to the loop check it, so a backend gone before its answer is not called.
    Lifetime lifetime_;
};

}  // namespace platform
