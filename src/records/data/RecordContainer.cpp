/*
 * Packs a JSON record as version bytes followed by text and compresses the two together; read
 * undoes the steps in reverse, so a change of layout must be made in both methods.
 */
#include "data/RecordContainer.h"

#include <string>
#include <string_view>

#include "platform/codec/JsonReader.h"
#include "platform/runtime/Error.h"
#include "utils/compressZLIB.h"
#include "utils/uncompressZLIB.h"

namespace rabbit {

platform::Bytes RecordContainer::write(const nlohmann::json& record) {
    const std::string text = record.dump();
    platform::Bytes data;
    data.reserve(4 + text.size());
    // Shifts of 24, 16, 8 and 0 put the highest byte first: version 1 becomes 0, 0, 0, 1, and the
    // loop in read folds these back to 1.
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>(VERSION >> shift));
    data.insert(data.end(), text.begin(), text.end());
    return compressZLIB(data);
}

nlohmann::json RecordContainer::read(platform::ByteView stored) {
    const platform::Bytes data = uncompressZLIB(stored);
    // Protects the four indexed bytes below and the subtraction size() - 4, which would wrap
    // around for shorter data.
    if (data.size() < 4) throw platform::Error::named("EOFError", "[LocalRequest] the record has no version");
    std::uint32_t version = 0;
    for (int i = 0; i < 4; ++i) version = version << 8 | data[i];

    nlohmann::json record;
    try {
        record = platform::JsonReader::parse(std::string_view(reinterpret_cast<const char*>(data.data()) + 4, data.size() - 4));
    } catch (const nlohmann::json::exception& e) {
        throw platform::Error::named("SyntaxError", std::string("[LocalRequest] the record is not JSON: ") + e.what());
    }
    if (version != VERSION)
        throw platform::Error(VERSION_ERROR_MESSAGE + std::to_string(version), VERSION_ERROR_CODE);
    return record;
}

}  // namespace rabbit
