// DeviceStorageWriter: stores the device settings record in its file of the storage folder.
#pragma once

#include <nlohmann/json.hpp>

#include "data/DeviceStorage.h"

namespace rabbit {

class DeviceStorageWriter {
public:
    DeviceStorageWriter() = delete;

    // Replaces the file DS_NAME atomically with the record's container.
    static void write(const DeviceStorage& record);

    // The record's JSON object: one member per field; tutorials as {id: true}.
    static nlohmann::json toJSON(const DeviceStorage& record);
};

}  // namespace rabbit
