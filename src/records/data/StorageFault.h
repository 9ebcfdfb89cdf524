// StorageFault: a write to the storage folder that failed (a full disk, a folder made read-only or
// taken away), told apart from a network failure so that no screen asks the player to find a
// better signal for it. The dialog names the system's reason, never the folder: the path and the
// whole message go to the log.
#pragma once

#include <string>

#include "platform/runtime/Error.h"

namespace rabbit {

class StorageFault {
public:
    StorageFault() = delete;

    // The error name of a storage write that failed.
    static constexpr const char* NAME = "StorageError";
    // The locale message of the dialog; its $0 is the system's reason.
    static constexpr const char* MESSAGE_LABEL = "storage_failure";

    // The same failure under the storage name (message and code kept).
    static platform::Error of(const platform::Error& error);
    static bool is(const platform::Error& error) { return error.name() == NAME; }
    // What a dialog says: the locale message with the system's reason for the code (an errno
    // value), or a plain sentence before the locale document is there.
    static std::string dialogText(const platform::Error& error);
};

}  // namespace rabbit
