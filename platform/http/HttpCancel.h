// HttpCancel: the token that cancels the requests it was given to: the runtime's CancelToken, so a
// scene hands its lifetime's token to all its requests and they end together when it is disposed.
// A cancelled request is dropped at once and its promise rejects with CancelToken::CANCELLED.
#pragma once

#include "platform/runtime/CancelToken.h"

namespace platform {

using HttpCancel = CancelToken;

}  // namespace platform
