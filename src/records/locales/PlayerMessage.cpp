#include "locales/PlayerMessage.h"

#include "data/StorageFault.h"
#include "locales/Locales.h"
#include "platform/runtime/Log.h"

namespace rabbit {

bool PlayerMessage::isForThePlayer(const platform::Error& error) {
    const std::string& text = error.message();
    if (text.empty() || StorageFault::is(error)) return false;
    // Internal kinds (ParseError, CryptoError, IOError, DesignError, ...) carry our own words.
    if (error.name() != "Error") return false;
    // Our traces open with their class's tag; paths and the runtime's error numbers are ours too.
    if (text.front() == '[' || text.find("Error #") != std::string::npos) return false;
    for (const char* mark : {"/", "\\", ".cpp", "::", "what():"})
        if (text.find(mark) != std::string::npos) return false;
    return true;
}

std::string PlayerMessage::of(const platform::Error& error, const std::string& where) {
    if (isForThePlayer(error)) return error.message();
    platform::Log::error("[" + where + "] " + error.name() + ": " + error.message() + " (" + std::to_string(error.code()) + ")");
    if (StorageFault::is(error)) return StorageFault::dialogText(error);
    std::string text = Locales::loaded() ? Locales::text(GENERAL_FAILURE_LABEL, error.code()) : "";
    return text.empty() ? "Something went wrong. Please try again.\n\nError : " + std::to_string(error.code()) : text;
}

}  // namespace rabbit
