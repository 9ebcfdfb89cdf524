// FriendRow: one friend of a page of the friend list: the id the removal sends back, the name, the
// social-network screen name and the picture address, as the list answer's packed "data" member
// holds them. Reading that member is bounded in every way the server's text could run away with
// the game (its packed size, what it inflates to, how deep it nests), and every fault of the text
// is an error that says what was wrong, never a crash or a hang.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rabbit {

struct FriendRow {
    // A page of five rows inflates to a few kilobytes; this leaves room for long picture addresses
    // and a server that sends more rows than asked, and stops a small packed text from filling
    // memory.
    static constexpr std::size_t MAX_INFLATED_BYTES = std::size_t(256) << 10;
    // Base64 of raw deflate: a text larger than this cannot be a page the bound above allows.
    static constexpr std::size_t MAX_PACKED_CHARS = 2 * MAX_INFLATED_BYTES;
    // The rows are an array of flat objects.
    static constexpr std::size_t MAX_DEPTH = 8;

    std::string user_id;
    std::optional<std::string> name;
    std::optional<std::string> screen_name;
    // Null or "na" show the default picture.
    std::optional<std::string> profile_image_url;

    // One row of the array; a row that is no object, lacks its id or has a member of the wrong
    // type is an error naming it.
    static FriendRow fromJson(const nlohmann::json& row, std::size_t index);
    // The rows of the answer's "data" member: Base64, raw deflate, UTF-8 JSON array. Throws
    // platform::Error with a message saying why the text is not a list of friends.
    static std::vector<FriendRow> listFromData(std::string_view data);

    bool operator==(const FriendRow&) const = default;
};

}  // namespace rabbit
