// NoticeRequest: one request to a native extension that is answered by one of two notices.
//
// The success and the failure listener are registered just before the request is sent and both
// are removed as soon as either notice arrives, so a later notice of the same kind never reaches
// a request that is already settled. Notices do not say which request they answer: while one
// request of a kind is in flight, a second of that kind is refused (see busy()).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/Promise.h"

namespace platform {

class NoticeRequest {
public:
    using Handler = std::function<void(Event&)>;

    // Registers both listeners on `source`, then calls `send`. The handler of whichever notice
    // comes first runs once, after both listeners are gone. The source must outlive the request
    // or take its listeners with it (an extension object owned by its front end does).
    static void send(EventDispatcher& source, const std::string& successType, Handler onSuccess,
                     const std::string& failureType, Handler onFailure, const std::function<void()>& send);

    // Marks whether a request of one kind is in flight; shared with the listeners, so an answer
    // that comes after its front end is gone touches nothing of it.
    using Busy = std::shared_ptr<bool>;
    static Busy makeBusy() { return std::make_shared<bool>(false); }

    // A request of a kind that may have only one in flight: refused with a rejection (code
    // REQUEST_IN_FLIGHT, message naming `what`) while `busy` holds; otherwise sent as above.
    // onSuccess(event, deferred) and onFailure(event, deferred) settle the promise.
    static constexpr int REQUEST_IN_FLIGHT = -100;
    template <class T, class OnSuccess, class OnFailure>
    static Promise<T> ask(EventDispatcher& source, const Busy& busy, const std::string& what,
                          const std::string& successType, OnSuccess onSuccess, const std::string& failureType,
                          OnFailure onFailure, const std::function<void()>& request) {
        if (*busy) return Promise<T>::rejected(Error(what + " request is already in flight", REQUEST_IN_FLIGHT));
        *busy = true;
        Deferred<T> answer;
        send(
            source, successType,
            [answer, busy, onSuccess](Event& e) mutable {
                *busy = false;
                onSuccess(e, answer);
            },
            failureType,
            [answer, busy, onFailure](Event& e) mutable {
                *busy = false;
                onFailure(e, answer);
            },
            request);
        return answer.promise();
    }
};

}  // namespace platform
