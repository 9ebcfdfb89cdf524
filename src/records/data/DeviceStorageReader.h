// DeviceStorageReader: reads the device settings record from its file of the storage folder.
#pragma once

#include <nlohmann/json.hpp>

#include "data/DeviceStorage.h"

namespace rabbit {

class DeviceStorageReader {
public:
    DeviceStorageReader() = delete;

    // The stored settings, or a cleared record when the file is absent. A damaged record throws.
    static DeviceStorage read();

private:
    static DeviceStorage convertFromVersion1(const nlohmann::json& object);
};

}  // namespace rabbit
