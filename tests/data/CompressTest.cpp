/*
 * Pins down the packed text format from both ends. compress() must produce the Base64 form of a
 * headerless deflate stream and decompress() must undo it, which is checked by round trips and by
 * using the platform codecs directly in place of either function. Input that is not such a text
 * has to end in a platform::Error.
 */
#include "utils/compress.h"

#include <gtest/gtest.h>

#include "platform/codec/Base64.h"
#include "platform/codec/Zlib.h"
#include "platform/runtime/Error.h"
#include "utils/decompress.h"

namespace rabbit {
namespace {

TEST(Compress, RoundTripsAnyText) {
    std::string binary;
    // Covers each byte value, including NUL and bytes that are not valid UTF-8.
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    std::string ids;
    for (int i = 0; i < 500; ++i) ids += (i ? "," : "") + std::to_string(100000 + i * 7);
    for (const std::string& t : {std::string(), std::string("a"), std::string("うさぎ,かめ 🐢"), binary, ids})
        EXPECT_EQ(decompress(compress(t)), t);
}

// What the server does with a packed text: Base64, then raw inflate with no zlib header.
TEST(Compress, ThePackedTextIsStandardBase64OfARawDeflateStream) {
    const std::string ids = "1001,1002,1003,1004,1005";
    const std::string packed = compress(ids);
    // isalnum is undefined for negative values, hence the cast to unsigned char.
    for (char c : packed) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=');
    const platform::Bytes raw = platform::Base64::decode(packed);
    EXPECT_EQ(platform::toString(platform::Zlib::inflate(raw, platform::Zlib::Format::Raw)), ids);
    // The same bytes must fail as a zlib stream, which proves that no header was written.
    EXPECT_THROW(platform::Zlib::inflate(raw, platform::Zlib::Format::Zlib), platform::Error);

    // And the other way round: a text the server packed.
    const std::string fromServer =
        platform::Base64::encode(platform::Zlib::deflate(platform::bytesOf("[{\"user_id\":\"7\"}]"), platform::Zlib::Format::Raw, 9));
    EXPECT_EQ(decompress(fromServer), "[{\"user_id\":\"7\"}]");
}

TEST(Compress, DecompressRejectsWhatIsNotAPackedText) {
    for (const char* bad : {"not base64!", "AAAA", "eJzLSM3JyQcABiwCFQ=="})
        EXPECT_THROW(decompress(bad), platform::Error) << bad;
}

}  // namespace
}  // namespace rabbit
