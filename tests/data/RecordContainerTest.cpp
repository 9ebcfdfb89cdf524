/*
 * Checks the save container, which is six magic bytes followed by a zlib stream of a four-byte
 * version and JSON text. RecordContainer::write makes it, and read steps over the magic, inflates
 * the rest, parses the text and then compares the version. Several tests build their bytes by hand
 * through container() or truncatedVersion(), so that one layer can be wrong while the others are
 * sound. Failures are expected as platform::Error, whose name, code and message tell which step
 * refused the input.
 */
#include "data/RecordContainer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/codec/Zlib.h"
#include "platform/runtime/Error.h"
#include "utils/compressZLIB.h"
#include "utils/uncompressZLIB.h"

namespace rabbit {
namespace {

// A container made by hand: magic, then a zlib stream of version and text.
platform::Bytes container(const std::string& magic, std::uint32_t version, const std::string& text) {
    // The highest byte goes first, and each cast keeps the low eight bits of the shifted value, so
    // version 2 becomes 0, 0, 0, 2.
    platform::Bytes plain = {static_cast<std::uint8_t>(version >> 24), static_cast<std::uint8_t>(version >> 16),
                             static_cast<std::uint8_t>(version >> 8), static_cast<std::uint8_t>(version)};
    plain.insert(plain.end(), text.begin(), text.end());
    platform::Bytes out(magic.begin(), magic.end());
    const platform::Bytes z = platform::Zlib::deflate(plain);
    out.insert(out.end(), z.begin(), z.end());
    return out;
}

// A valid stream that inflates to two bytes: too short for the version.
platform::Bytes truncatedVersion() {
    platform::Bytes out = platform::toBytes("DAT_ZM");
    const platform::Bytes z = platform::Zlib::deflate(platform::Bytes{0, 1});
    out.insert(out.end(), z.begin(), z.end());
    return out;
}

// Reads the bytes and returns the error's message, or an empty text if they were read. The code is
// written only on failure and only when the caller passed a place for it.
std::string errorText(const platform::Bytes& bytes, int* code = nullptr) {
    try {
        RecordContainer::read(bytes);
    } catch (const platform::Error& e) {
        if (code) *code = e.code();
        return e.message();
    }
    return "";
}

TEST(RecordContainer, TheLayoutIsMagicThenAZlibStreamOfBigEndianVersionAndJson) {
    const nlohmann::json record = {{"userID", "12"}, {"uuid", nullptr}};
    const platform::Bytes bytes = RecordContainer::write(record);
    // More than eight bytes must be there before the checks below index bytes 6 and 7.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "DAT_ZM");
    // A zlib header: CMF 0x78, and (CMF * 256 + FLG) divisible by 31.
    EXPECT_EQ(bytes[6], 0x78);
    // For example, 0x78 followed by 0x9C gives 30720 + 156 = 30876, which is 31 * 996.
    EXPECT_EQ((bytes[6] * 256 + bytes[7]) % 31, 0);
    // The stream is inflated directly instead of through RecordContainer::read, so a mistake
    // shared by writer and reader would still show.
    const platform::Bytes plain = platform::Zlib::inflate(platform::ByteView(bytes).subspan(6));
    ASSERT_GE(plain.size(), 4u);
    // The bytes are unsigned, so their sum is 0 only if all three are 0.
    EXPECT_EQ(plain[0] + plain[1] + plain[2], 0);
    EXPECT_EQ(plain[3], 1);
    EXPECT_EQ(nlohmann::json::parse(plain.begin() + 4, plain.end()), record);
}

TEST(RecordContainer, RoundTripKeepsNullsAndTextsOutsideAscii) {
    const nlohmann::json record = {{"a", nullptr}, {"b", "セーブ 🐇"}, {"c", {{"d", {1, 2.5, nullptr}}}}};
    EXPECT_EQ(RecordContainer::read(RecordContainer::write(record)), record);
}

TEST(RecordContainer, AnySixBytesInFrontOfAValidStreamAreAccepted) {
    // The magic is not compared, only its length counts. The text of zero bytes is built with a
    // count because a literal would end at the first zero.
    for (const std::string& magic : {std::string("DAT_ZM"), std::string("XXXXXX"), std::string(6, '\0'), std::string("dat_zm")})
        EXPECT_EQ(RecordContainer::read(container(magic, 1, R"({"k":1})")), nlohmann::json({{"k", 1}}));
}

TEST(RecordContainer, AnotherVersionIsTheError60000WithTheVersionInTheMessage) {
    int code = 0;
    EXPECT_EQ(errorText(container("DAT_ZM", 2, "{}"), &code), "セーブデータ破損 バージョン : 2");
    EXPECT_EQ(code, 60000);
    EXPECT_EQ(errorText(container("DAT_ZM", 0, "{}"), &code), "セーブデータ破損 バージョン : 0");
    // The largest 32-bit value shows that the version is unsigned: read as signed it would appear
    // as -1.
    EXPECT_EQ(errorText(container("DAT_ZM", 4294967295u, "{}"), &code), "セーブデータ破損 バージョン : 4294967295");
}

TEST(RecordContainer, DamageFailsWithTheErrorOfItsKind) {
    // The error tells how far reading got: missing bytes give EOFError, a bad or empty stream
    // DecodeError, and unusable text SyntaxError.
    const struct {
        const char* name;
        platform::Bytes bytes;
        const char* errorName;
    } cases[] = {
        {"shorter than the magic", platform::Bytes{'D', 'A', 'T'}, "EOFError"},
        {"magic only", platform::toBytes("DAT_ZM"), "DecodeError"},
        {"not a zlib stream", platform::toBytes("DAT_ZMgarbage-garbage"), "DecodeError"},
        {"no version", truncatedVersion(), "EOFError"},
        {"text that is not JSON", container("DAT_ZM", 1, "{nope"), "SyntaxError"},
        // The text is read before the version is compared.
        {"version 2 and not JSON", container("DAT_ZM", 2, "nope"), "SyntaxError"},
        // Read, it would overflow the stack when the record is copied or written again.
        {"nested twenty thousand deep", container("DAT_ZM", 1, std::string(20000, '[') + std::string(20000, ']')), "SyntaxError"},
    };
    for (const auto& c : cases) {
        try {
            RecordContainer::read(c.bytes);
            // This does not end the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << " was read";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.name(), c.errorName) << c.name << ": " << e.message();
            // Code 60000 belongs to a version mismatch, so no other damage may report it.
            EXPECT_NE(e.code(), 60000) << c.name;
        }
    }
}

TEST(RecordContainer, CompressZlibLeavesItsInputAlone) {
    // The length is passed because the text starts with a zero byte; without it the string would
    // be empty.
    const platform::Bytes input = platform::toBytes(std::string("\x00\x00\x00\x01{}", 6));
    const platform::Bytes copy = input;
    const platform::Bytes out = compressZLIB(input);
    EXPECT_EQ(input, copy);
    EXPECT_EQ(uncompressZLIB(out), input);
}

}  // namespace
}  // namespace rabbit

namespace rabbit {
namespace {

// Damaged records of every shape either read or fail with a platform::Error: nothing else
// escapes and nothing crashes.
TEST(RecordContainer, RandomDamageFailsCleanly) {
    const platform::Bytes sound = RecordContainer::write({{"userID", "1"}, {"uuid", "u"}, {"certNum", nullptr}});
    // A fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(20261227);
    int failed = 0;
    for (int i = 0; i < 3000; ++i) {
        platform::Bytes bytes = sound;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 3) {
                case 0:
                    // The mask lies between 1 and 255, never 0, so the chosen byte always changes.
                    bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
                    break;
                case 1:
                    // The new size is at most one less than the old and may be 0.
                    bytes.resize(random() % bytes.size());
                    break;
                default:
                    // The position may equal the size, which appends the new byte at the end.
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(random() % (bytes.size() + 1)),
                                 static_cast<std::uint8_t>(random()));
            }
            // Leaves the edit loop, since a further edit would take a remainder by a size of 0.
            if (bytes.empty()) break;
        }
        try {
            RecordContainer::read(bytes);
        } catch (const platform::Error&) {
            ++failed;
        }
    }
    // Most damage is noticed (the stream's checksum); what is not, still read as a record.
    EXPECT_GT(failed, 2500);
}

}  // namespace
}  // namespace rabbit
