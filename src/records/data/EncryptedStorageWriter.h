// EncryptedStorageWriter: stores the identity record in the encrypted key-value store.
#pragma once

#include <nlohmann/json.hpp>

#include "data/EncryptedStorage.h"

namespace rabbit {

class EncryptedStorageWriter {
public:
    EncryptedStorageWriter() = delete;

    // Replaces the store's item ELS_KEY with the record's container; the store rewrites its file
    // atomically, so a failed write leaves the old identity readable.
    static void write(const EncryptedStorage& record);

    // The record's JSON object: one member per field, null for a missing value.
    static nlohmann::json toJSON(const EncryptedStorage& record);
};

}  // namespace rabbit
