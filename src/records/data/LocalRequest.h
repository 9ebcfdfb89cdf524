// LocalRequest: whole-file access to the application's private storage folder, where the device
// settings and suspended-play records live. All operations are synchronous; a failed read is the
// platform's "IOError", a failed write or delete a StorageFault ("StorageError").
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/codec/Bytes.h"

namespace rabbit {

class LocalRequest {
public:
    LocalRequest() = delete;

    // The native path of a file of the storage folder. A path that is absolute or climbs out of
    // the folder ("..") is refused.
    static std::filesystem::path storagePath(std::string_view path);

    static bool storageFileIsAvailable(std::string_view path);
    // The whole file; a missing file is an IOError.
    static platform::Bytes readStorageFile(std::string_view path);
    // Creates the file or replaces its whole content in one atomic step: a failure at any point
    // leaves the old content readable.
    static void writeStorageFile(std::string_view path, platform::ByteView bytes);
    // Deletes the file; a missing file is no error and writes no trace.
    static void deleteStorageFile(std::string_view path);
};

}  // namespace rabbit
