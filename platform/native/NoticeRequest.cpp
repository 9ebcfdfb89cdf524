/*
 * Ties two one-time listeners to a shared record, so the first notice or the give-up call settles
 * the request and shuts out the rest.
 */
#include "platform/native/NoticeRequest.h"

namespace platform {

namespace {
struct Pending {
    EventDispatcher* source = nullptr;
    EventDispatcher::ListenerId success = 0;
    EventDispatcher::ListenerId failure = 0;
    bool settled = false;
    void removeBoth() {
        settled = true;
        // An id of 0 means not registered, as when no failure type was given.
        if (success) source->removeEventListener(success);
        if (failure) source->removeEventListener(failure);
        success = failure = 0;
    }
};
}  // namespace

NoticeRequest::GiveUp NoticeRequest::send(EventDispatcher& source, const std::string& successType, Handler onSuccess,
                         const std::string& failureType, Handler onFailure, const std::function<void()>& request) {
    auto pending = std::make_shared<Pending>();
    pending->source = &source;
    // The listeners hold the pending record, not the other way round: removing them frees it.
    pending->success = source.addEventListener(successType, [pending, onSuccess](Event& e) {
        if (pending->settled) return;
        pending->removeBoth();
        onSuccess(e);
    });
    // With an empty failure type only success or giving up ends the request.
    if (!failureType.empty())
        pending->failure = source.addEventListener(failureType, [pending, onFailure](Event& e) {
            if (pending->settled) return;
            pending->removeBoth();
            onFailure(e);
        });
    // Sent last, so a notice raised during the call itself already finds its listeners.
    request();
    return [pending] {
        // Giving up after an answer does nothing.
        if (!pending->settled) pending->removeBoth();
    };
}

}  // namespace platform
