/*
 * Turns the stored settings file back into a record. read() checks that the file exists, has
 * RecordContainer unpack its bytes into JSON, and passes that to convertFromVersion1(), which
 * picks the fields out by name.
 */
#include "data/DeviceStorageReader.h"

#include "core/AppInfo.h"
#include "data/LocalRequest.h"
#include "data/RecordContainer.h"
#include "data/RecordFields.h"

namespace rabbit {

DeviceStorage DeviceStorageReader::read() {
    const std::string name = AppInfo::DS_NAME();
    // A first start has no file, so defaults are returned before anything is unpacked.
    if (!LocalRequest::storageFileIsAvailable(name)) return DeviceStorage();
    return convertFromVersion1(RecordContainer::read(LocalRequest::readStorageFile(name)));
}

DeviceStorage DeviceStorageReader::convertFromVersion1(const nlohmann::json& object) {
    const RecordFields f(object, "DeviceStorage");
    DeviceStorage record;
    record.assetRevisions = f.integerMap("assetRevisions");
    const nlohmann::json tutorials = f.object("tutorialShown");
    // Null and an empty set stay distinct: a stored null resets the set that the constructor made,
    // while {} gives an empty set.
    if (tutorials.is_null()) {
        record.tutorialShown.reset();
    } else {
        // Only the presence of a key counts.
        record.tutorialShown.emplace();
        // The value is ignored, so {"a": true, "b": false} yields both a and b.
        for (const auto& item : tutorials.items()) record.tutorialShown->insert(item.key());
    }
    record.volumeBGM = f.number("volumeBGM");
    record.volumeSE = f.number("volumeSE");
    record.transaction_name = f.text("transaction_name");
    record.transaction_id = f.text("transaction_id");
    record.takeover_user_id = f.text("takeover_user_id");
    return record;
}

}  // namespace rabbit
