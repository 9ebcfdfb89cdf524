/*
 * Unpacks the text of a friend page into rows. The text passes a size check, Base64, a bounded
 * inflate and a depth-limited JSON parse, and each array element then goes to the row reader with
 * its index. Faults of the packing surface as one named error, while a row that is no object
 * raises an error with its index.
 */
#include "friend/FriendRow.h"

#include "platform/codec/Base64.h"
#include "platform/codec/JsonReader.h"
#include "platform/codec/Zlib.h"
#include "platform/runtime/Error.h"
#include "utils/ValueConversion.h"

namespace rabbit {

namespace {
const char* const WHERE = "[FriendRow]";

platform::Error unreadable(const std::string& why) {
    return platform::Error::named("DecodeError", std::string(WHERE) + " the friend list cannot be read: " + why);
}
}  // namespace

FriendRow FriendRow::fromJson(const nlohmann::json& row, std::size_t index) {
    const std::string where = std::string(WHERE) + " row " + std::to_string(index);
    if (!row.is_object()) throw platform::Error(where + " is not an object");
    FriendRow out;
    out.user_id = ValueConversion::requiredText(row, "user_id", where);
    out.name = ValueConversion::optionalText(row, "name", where);
    out.screen_name = ValueConversion::optionalText(row, "screen_name", where);
    out.profile_image_url = ValueConversion::optionalText(row, "profile_image_url", where);
    return out;
}

std::vector<FriendRow> FriendRow::listFromData(std::string_view data) {
    // Checked before any decoding, so an oversized text costs no work: 524288 characters pass,
    // 524289 throw.
    if (data.size() > MAX_PACKED_CHARS)
        throw unreadable("its text is " + std::to_string(data.size()) + " characters long, more than " +
                         std::to_string(MAX_PACKED_CHARS));
    std::string text;
    try {
        text = platform::toString(
            platform::Zlib::inflate(platform::Base64::decode(data), platform::Zlib::Format::Raw, MAX_INFLATED_BYTES));
    } catch (const platform::Error& e) {
        throw unreadable(e.message());
    }
    nlohmann::json rows;
    try {
        rows = platform::JsonReader::parse(text, MAX_DEPTH);
    } catch (const nlohmann::json::exception& e) {
        throw unreadable(std::string("it is not JSON (") + e.what() + ")");
    }
    // An empty array passes and gives an empty list; an object or null is refused.
    if (!rows.is_array()) throw unreadable("it is not a list");
    std::vector<FriendRow> out;
    out.reserve(rows.size());
    // One bad row throws out of the loop, so no partial list is returned.
    for (std::size_t i = 0; i < rows.size(); ++i) out.push_back(fromJson(rows[i], i));
    return out;
}

}  // namespace rabbit
