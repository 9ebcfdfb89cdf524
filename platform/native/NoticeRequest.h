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

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"

namespace platform {

class NoticeRequest {
public:
    using Handler = std::function<void(Event&)>;

    // Registers both listeners on `source`, then calls `send`. The handler of whichever notice
    // comes first runs once, after both listeners are gone. The source must outlive the request
    // or take its listeners with it (an extension object owned by its front end does).
    // The returned call gives the request up: both listeners go and neither handler runs.
    using GiveUp = std::function<void()>;
    static GiveUp send(EventDispatcher& source, const std::string& successType, Handler onSuccess,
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

    // As ask, but given up when no notice came within `ms` (on the loop's clock): the listeners go,
    // the kind is free again, and the promise rejects with `timedOut`. A notice that comes later
    // reaches nothing. The timer belongs to `owner`, which must end before the source goes.
    template <class T, class OnSuccess, class OnFailure>
    static Promise<T> askWithin(double ms, Error timedOut, const CancelToken& owner, EventDispatcher& source,
                                const Busy& busy, const std::string& what, const std::string& successType,
                                OnSuccess onSuccess, const std::string& failureType, OnFailure onFailure,
                                const std::function<void()>& request) {
        if (*busy) return Promise<T>::rejected(Error(what + " request is already in flight", REQUEST_IN_FLIGHT));
        *busy = true;
        Deferred<T> answer;
        auto timer = std::make_shared<EventLoop::TimerId>(0);
        auto settle = [timer, busy] {
            *busy = false;
            if (*timer) EventLoop::current().clearTimer(*timer);
            *timer = 0;
        };
        GiveUp giveUp = send(
            source, successType,
            [answer, settle, onSuccess](Event& e) mutable {
                settle();
                onSuccess(e, answer);
            },
            failureType,
            [answer, settle, onFailure](Event& e) mutable {
                settle();
                onFailure(e, answer);
            },
            request);
        if (answer.isPending())
            *timer = EventLoop::current().setTimeout(
                ms,
                [answer, busy, timer, giveUp, timedOut] {
                    *timer = 0;
                    giveUp();
                    *busy = false;
                    answer.reject(timedOut);
                },
                owner);
        return answer.promise();
    }
};

}  // namespace platform
