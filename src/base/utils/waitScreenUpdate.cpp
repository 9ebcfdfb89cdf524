/*
 * Starts a new zero-delay timer on each call and hands out its promise.
 */
#include "utils/waitScreenUpdate.h"

namespace rabbit {

platform::Promise<void> waitScreenUpdate() { return platform::delay(0); }

}  // namespace rabbit
