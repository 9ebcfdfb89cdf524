/*
 * Puts platform errors under the storage name, leaving one that already bears it as it is, and
 * builds the dialog from the error code, so the error's own message stays out of it.
 */
#include "data/StorageFault.h"

#include <cstring>

#include "locales/Locales.h"

namespace rabbit {

platform::Error StorageFault::of(const platform::Error& error) {
    if (is(error)) return error;
    return platform::Error::named(NAME, error.message(), error.code());
}

std::string StorageFault::dialogText(const platform::Error& error) {
    const std::string reason = error.code() > 0 ? std::strerror(error.code()) : "the folder cannot be used";
    std::string text = Locales::loaded() ? Locales::text(MESSAGE_LABEL, reason) : "";
    return text.empty() ? "The game cannot save its data on this device (" + reason + ")." : text;
}

}  // namespace rabbit
