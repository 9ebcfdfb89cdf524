// The friend list's packed rows ("data" of the list answer): Base64, raw inflation within its
// bound, JSON within its depth, and the rows' members. Bad input is a platform::Error; rows read
// must come out the same when written and packed again. Mode byte: 0 the input is the packed text
// as received; 1 the input is the unpacked text, packed here first.
#include "FuzzInput.h"
#include "friend/FriendRow.h"
#include "platform/runtime/Error.h"
#include "utils/compress.h"

using fuzzing::FuzzInput;
using rabbit::FriendRow;

namespace {

void read(std::string_view packed) {
    const std::vector<FriendRow> rows = FriendRow::listFromData(packed);
    nlohmann::json again = nlohmann::json::array();
    for (const FriendRow& row : rows) {
        nlohmann::json j = {{"user_id", row.user_id}};
        if (row.name) j["name"] = *row.name;
        if (row.screen_name) j["screen_name"] = *row.screen_name;
        if (row.profile_image_url) j["profile_image_url"] = *row.profile_image_url;
        again.push_back(std::move(j));
    }
    const std::string text = again.dump();
    // Rows written again are never larger than the text they came from, less its blanks and
    // unknown members, so they must read back within the same bound.
    if (text.size() <= FriendRow::MAX_INFLATED_BYTES && FriendRow::listFromData(rabbit::compress(text)) != rows)
        FuzzInput::fail("friend rows changed on the way back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInput::prepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    const std::string_view body = in.rest().text();
    try {
        if (in.mode() % 2 == 0) read(body);
        else read(rabbit::compress(body));
    } catch (const platform::Error&) {
        // Refused with an error: what a bad list must get.
    }
    return 0;
}
