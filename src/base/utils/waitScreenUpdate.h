// waitScreenUpdate: a promise that resolves on a later turn, after a zero-delay timer, so that a
// chain lets the screen be drawn before its next step.
#pragma once

#include "platform/runtime/Promise.h"

namespace rabbit {

platform::Promise<void> waitScreenUpdate();

}  // namespace rabbit
