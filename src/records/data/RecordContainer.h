// RecordContainer: the stored form shared by the three local records: the magic "DAT_ZM", then a
// zlib stream of a 4-byte big-endian version (always 1) and the record's JSON text in UTF-8.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/codec/Bytes.h"

namespace rabbit {

class RecordContainer {
public:
    RecordContainer() = delete;

    static constexpr std::uint32_t VERSION = 1;
    // A record of another version: the message is followed by the version in decimal.
    static constexpr int VERSION_ERROR_CODE = 60000;
    static constexpr const char* VERSION_ERROR_MESSAGE = "セーブデータ破損 バージョン : ";

    // The container bytes of a record's JSON object.
    static platform::Bytes write(const nlohmann::json& record);

    // The JSON of a version-1 container. Any six bytes in front of the stream are accepted. A
    // stream that does not inflate, a missing version, text that is not JSON (checked before the
    // version, so a damaged record of another version reports its text) and a version other than
    // 1 (code 60000) throw platform::Error.
    static nlohmann::json read(platform::ByteView stored);
};

}  // namespace rabbit
