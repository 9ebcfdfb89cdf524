/*
 * Reads OpenSSL's error queue, which is kept per thread, so it must run on the thread whose call
 * failed.
 */
#include "platform/crypto/CryptoError.h"

#include <openssl/err.h>

namespace platform {

Error CryptoError::make(const std::string& message) {
    std::string text = message;
    if (unsigned long code = ERR_get_error(); code != 0) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        text += std::string(" (") + reason + ")";
    }
    // Entries left behind would show up as the reason for a later, unrelated failure.
    ERR_clear_error();
    return Error::named("CryptoError", text);
}

}  // namespace platform
