/*
 * Saves the identity as a JSON object packed in a container, under the same store key that
 * EncryptedStorageReader reads.
 */
#include "data/EncryptedStorageWriter.h"

#include "core/AppInfo.h"
#include "data/RecordContainer.h"
#include "data/RecordFields.h"
#include "platform/files/EncryptedLocalStore.h"

namespace rabbit {

nlohmann::json EncryptedStorageWriter::toJSON(const EncryptedStorage& record) {
    return {{"userID", RecordFields::textValue(record.userID)},
            {"uuid", RecordFields::textValue(record.uuid)},
            {"certNum", RecordFields::textValue(record.certNum)}};
}

void EncryptedStorageWriter::write(const EncryptedStorage& record) {
    // The bytes are complete before the store is opened, so a failure while packing leaves the
    // stored item untouched.
    const platform::Bytes bytes = RecordContainer::write(toJSON(record));
    platform::EncryptedLocalStore::open().setItem(AppInfo::ELS_KEY(), bytes);
}

}  // namespace rabbit
