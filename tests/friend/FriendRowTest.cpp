// The friend list's packed rows as the game reads them: every member of a row, and every way the
// server's text can be wrong (not Base64, not deflate, inflating past the bound, no JSON, no list,
// nesting too deep, rows without an id or with members of the wrong type) ends in an error that
// says so, quickly and without growing memory.
#include <gtest/gtest.h>

#include <string>

#include "friend/FriendRow.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Zlib.h"
#include "platform/runtime/Error.h"
#include "utils/compress.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

std::string packedRaw(const std::string& text, platform::Zlib::Format format = platform::Zlib::Format::Raw) {
    return platform::Base64::encode(platform::Zlib::deflate(platform::toBytes(text), format, 9));
}

}  // namespace

TEST(FriendRowTest, RowsKeepTheirOrderAndTheMembersTheyHave) {
    const Json rows = Json::array({
        {{"user_id", "1001"}, {"name", "うさぎ"}, {"screen_name", "usagi"}, {"profile_image_url", "https://img.test/u.png"}},
        {{"user_id", "1002"}, {"profile_image_url", nullptr}},
        {{"user_id", "1003"}, {"name", nullptr}, {"screen_name", nullptr}, {"profile_image_url", "na"}, {"extra", 1}},
    });
    const std::vector<FriendRow> read = FriendRow::listFromData(compress(rows.dump()));
    const std::vector<FriendRow> expected{
        {"1001", "うさぎ", "usagi", "https://img.test/u.png"},
        {"1002", std::nullopt, std::nullopt, std::nullopt},
        {"1003", std::nullopt, std::nullopt, "na"},
    };
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(FriendRow::listFromData(compress("[]")).empty());
}

TEST(FriendRowTest, TextThatIsNoListOfFriendsIsAnErrorSayingWhy) {
    const std::string longSpaces(FriendRow::MAX_INFLATED_BYTES, ' ');
    struct Case {
        const char* name;
        std::string data;
        const char* said;  // a part of the error's message
    };
    const Case cases[] = {
        {"empty", "", "cannot be read"},
        {"not Base64", "%%%not base64%%%", "Base64"},
        {"Base64 of no deflate stream", platform::Base64::encode(platform::toBytes("hello, friends")), "cannot be read"},
        {"a zlib stream, not raw deflate", packedRaw("[]", platform::Zlib::Format::Zlib), "cannot be read"},
        {"a stream cut short", compress(std::string(2000, 'x')).substr(0, 12), "cannot be read"},
        {"a bomb inflating past the bound", packedRaw("[" + longSpaces + "]"), "cannot be read"},
        {"packed text longer than any page", std::string(FriendRow::MAX_PACKED_CHARS + 4, 'A'), "characters long"},
        {"no JSON", compress("friends: none"), "not JSON"},
        {"invalid UTF-8", compress("[{\"user_id\":\"\xff\xfe\"}]"), "not JSON"},
        {"nested too deep", compress(std::string(1000, '[') + std::string(1000, ']')), "not JSON"},
        {"an object, not a list", compress(R"({"user_id":"1"})"), "not a list"},
        {"a row that is a number", compress("[1]"), "row 0"},
        {"a row without an id", compress(R"([{"user_id":"1"},{"name":"a"}])"), "row 1"},
        {"an id that is a number", compress(R"([{"user_id":12}])"), "user_id"},
        {"a name that is an object", compress(R"([{"user_id":"1","name":{"a":1}}])"), "name"},
        {"a picture that is a list", compress(R"([{"user_id":"1","profile_image_url":[]}])"), "profile_image_url"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            FriendRow::listFromData(c.data);
            ADD_FAILURE() << "read as a list";
        } catch (const platform::Error& e) {
            EXPECT_NE(e.message().find(c.said), std::string::npos) << e.message();
        }
    }
    // Just within the bound is a page like any other.
    const std::string within = "[" + std::string(FriendRow::MAX_INFLATED_BYTES - 2, ' ') + "]";
    EXPECT_TRUE(FriendRow::listFromData(packedRaw(within)).empty());
}
