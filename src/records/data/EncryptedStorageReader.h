// EncryptedStorageReader: reads the identity record from the encrypted key-value store.
#pragma once

#include <nlohmann/json.hpp>

#include "data/EncryptedStorage.h"

namespace rabbit {

class EncryptedStorageReader {
public:
    EncryptedStorageReader() = delete;

    // The stored identity, or a cleared one when the store has no such item. A damaged record
    // throws (it is never replaced by a cleared one).
    static EncryptedStorage read();

private:
    static EncryptedStorage convertFromVersion1(const nlohmann::json& object);
};

}  // namespace rabbit
