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

namespace platform {

class NoticeRequest {
public:
    using Handler = std::function<void(Event&)>;

    // Registers both listeners on `source`, then calls `send`. The handler of whichever notice
    // comes first runs once, after both listeners are gone. The source must outlive the request
    // or take its listeners with it (an extension object owned by its front end does).
    static void send(EventDispatcher& source, const std::string& successType, Handler onSuccess,
                     const std::string& failureType, Handler onFailure, const std::function<void()>& send);
};

}  // namespace platform
