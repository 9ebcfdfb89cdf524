/*
 * Gives whole-file operations on paths relative to the storage folder. Every operation first
 * passes its path through storagePath, so the check on paths that leave the folder sits in one
 * place. Reads let the platform's error through as it is, while writes and deletes turn it into a
 * StorageFault.
 */
#include "data/LocalRequest.h"

#include "data/StorageFault.h"
#include "platform/files/Directories.h"
#include "platform/files/Files.h"
#include "platform/runtime/Log.h"

namespace rabbit {

namespace {

// Records are the player's own: readable by this user only.
constexpr mode_t RECORD_FILE_MODE = 0600;

}  // namespace

std::filesystem::path LocalRequest::storagePath(std::string_view path) {
    return platform::Directories::resolve(platform::Directories::storage(), path);
}

bool LocalRequest::storageFileIsAvailable(std::string_view path) {
    return platform::Files::exists(storagePath(path));
}

platform::Bytes LocalRequest::readStorageFile(std::string_view path) {
    // The log line comes after the read, so a failed read throws without leaving one.
    const std::filesystem::path file = storagePath(path);
    platform::Bytes bytes = platform::Files::read(file);
    platform::Log::debug("[LocalRequest] " + file.string() + " から読み込み");
    return bytes;
}

void LocalRequest::writeStorageFile(std::string_view path, platform::ByteView bytes) {
    try {
        // Resolving inside the try makes a refused path surface as a StorageFault too, just like a
        // failed write.
        const std::filesystem::path file = storagePath(path);
        platform::Files::write(file, bytes, RECORD_FILE_MODE);
        platform::Log::debug("[LocalRequest] " + file.string() + " に保存");
    } catch (const platform::Error& e) {
        throw StorageFault::of(e);
    }
}

void LocalRequest::deleteStorageFile(std::string_view path) {
    try {
        const std::filesystem::path file = storagePath(path);
        // remove reports whether a file was really deleted, which keeps the log silent for a
        // missing one.
        if (platform::Files::remove(file)) platform::Log::debug("[LocalRequest] " + file.string() + " を削除");
    } catch (const platform::Error& e) {
        throw StorageFault::of(e);
    }
}

}  // namespace rabbit
