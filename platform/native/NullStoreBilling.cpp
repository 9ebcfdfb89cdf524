/*
 * Turns each billing request into a notice posted to the current event loop, so a caller hears the
 * refusal on a later turn and never inside its own call. start is answered with UNSUPPORTED and no
 * payload; the other requests get their own failure notice with one shared text and id.
 */
#include "platform/native/NullStoreBilling.h"

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"

namespace platform {

namespace {
constexpr int NOT_SUPPORTED_ID = -1;
const char* const NOT_SUPPORTED_TEXT = "store billing not supported";

}  // namespace

// A caller that asks anyway still gets an answer, on a later turn, so nothing waits for ever.
void NullStoreBilling::answerLater(const char* type, bool failure) {
    if (failure) Log::info("[NullStoreBilling] request on a device without store billing");
    // type is kept as a bare pointer until the later turn, which works because the callers below
    // pass the static notice constants.
    EventLoop::current().post(
        [this, type, failure] {
            if (failure)
                dispatchEventWith(type, NativeFailure{NOT_SUPPORTED_TEXT, NOT_SUPPORTED_ID});
            else
                dispatchEventWith(type);
        },
        lifetime_.token());
}

void NullStoreBilling::start(const std::string&) { answerLater(UNSUPPORTED, false); }
void NullStoreBilling::requestInventory(bool) { answerLater(INVENTORY_FAILED, true); }
void NullStoreBilling::purchase(const std::string&) { answerLater(PURCHASE_FAILED, true); }
void NullStoreBilling::consume(const std::string&) { answerLater(CONSUME_FAILED, true); }

std::unique_ptr<StoreBilling> StoreBilling::createDefault() { return std::make_unique<NullStoreBilling>(); }

}  // namespace platform
