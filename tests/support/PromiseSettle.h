// PromiseSettle: runs a manual-clock loop until a promise settles and gives its value; a call
// that never settles or fails fails the running test (a default value stands in).
#pragma once

#include <gtest/gtest.h>

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"

namespace testsupport {

class PromiseSettle {
public:
    template <class T> static T value(platform::EventLoop& loop, const platform::Promise<T>& p) {
        EXPECT_TRUE(loop.runUntil([&] { return !p.isPending(); })) << "the call did not settle";
        if (!p.isFulfilled()) {
            ADD_FAILURE() << "the call failed: " << (p.isRejected() ? p.error().message() : "pending");
            return T();
        }
        return p.value();
    }
};

}  // namespace testsupport
