/*
 * Stores the settings in two steps: toJSON() lays the record out as a JSON object, and write()
 * packs that into a container and hands the bytes to the storage folder. The member names have to
 * match those DeviceStorageReader looks up.
 */
#include "data/DeviceStorageWriter.h"

#include "core/AppInfo.h"
#include "data/LocalRequest.h"
#include "data/RecordContainer.h"
#include "data/RecordFields.h"

namespace rabbit {

nlohmann::json DeviceStorageWriter::toJSON(const DeviceStorage& record) {
    // Stays null when the record has no set, so the reader can tell that from an empty one. A set
    // of a and b becomes {"a": true, "b": true}.
    nlohmann::json tutorials = nullptr;
    if (record.tutorialShown) {
        tutorials = nlohmann::json::object();
        for (const auto& id : *record.tutorialShown) tutorials[id] = true;
    }
    return {{"assetRevisions", RecordFields::integerMapValue(record.assetRevisions)},
            {"tutorialShown", tutorials},
            {"volumeBGM", RecordFields::numberValue(record.volumeBGM)},
            {"volumeSE", RecordFields::numberValue(record.volumeSE)},
            {"transaction_name", RecordFields::textValue(record.transaction_name)},
            {"transaction_id", RecordFields::textValue(record.transaction_id)},
            {"takeover_user_id", RecordFields::textValue(record.takeover_user_id)}};
}

void DeviceStorageWriter::write(const DeviceStorage& record) {
    LocalRequest::writeStorageFile(AppInfo::DS_NAME(), RecordContainer::write(toJSON(record)));
}

}  // namespace rabbit
