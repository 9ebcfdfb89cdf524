// CryptoError: the error the crypto wrappers throw, with OpenSSL's reason when it gave one.
#pragma once

#include <string>

#include "platform/runtime/Error.h"

namespace platform {

class CryptoError {
public:
    CryptoError() = delete;

    // An Error named "CryptoError" with the message; OpenSSL's pending error queue is drained and
    // its first reason appended in parentheses.
    static Error make(const std::string& message);
    [[noreturn]] static void raise(const std::string& message) { throw make(message); }
};

}  // namespace platform
