/*
 * Loads the identity by fetching one item from the encrypted store, unpacking its container and
 * copying the three texts into a record.
 */
#include "data/EncryptedStorageReader.h"

#include "core/AppInfo.h"
#include "data/RecordContainer.h"
#include "data/RecordFields.h"
#include "platform/files/EncryptedLocalStore.h"

namespace rabbit {

EncryptedStorage EncryptedStorageReader::read() {
    const auto stored = platform::EncryptedLocalStore::open().getItem(AppInfo::ELS_KEY());
    // Only a missing item counts as having no identity; errors from unpacking are not caught here,
    // so they reach the caller.
    if (!stored) {
        EncryptedStorage cleared;
        cleared.clear();
        return cleared;
    }
    return convertFromVersion1(RecordContainer::read(*stored));
}

EncryptedStorage EncryptedStorageReader::convertFromVersion1(const nlohmann::json& object) {
    const RecordFields f(object, "EncryptedStorage");
    EncryptedStorage record;
    record.userID = f.text("userID");
    record.uuid = f.text("uuid");
    record.certNum = f.text("certNum");
    return record;
}

}  // namespace rabbit
