/*
 * Checks that three codecs carry bytes to text or packed form and back without loss, and that
 * malformed input is refused with an error that says why. The Base64 and hex cases compare with
 * fixed strings as well as with the codec's own inverse. The zlib cases cover a headed and a raw
 * format, and the caller has to name the same format on both sides. Failures go through one helper
 * that matches the error's name and a fragment of its message, so the fragments quoted here are
 * wording the codecs have to keep.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/codec/Base64.h"
#include "platform/codec/Hex.h"
#include "platform/codec/Zlib.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/runtime/Error.h"

namespace {

using namespace platform;

// Runs f and passes only if it throws an Error named DecodeError whose message contains part. An
// exception of another type is not caught here and reaches the test framework, which fails the
// test. The checks are non-fatal, so a table of cases runs on after a mismatch.
template <typename F>
void expectDecodeError(F&& f, const std::string& part) {
    try {
        f();
        ADD_FAILURE() << "no error; expected one mentioning \"" << part << "\"";
    } catch (const Error& e) {
        EXPECT_EQ(e.name(), "DecodeError") << e.message();
        EXPECT_NE(e.message().find(part), std::string::npos) << e.message();
    }
}

TEST(Base64Test, Rfc4648Vectors) {
    // The inputs grow by one byte, so each padding length occurs. For "fo", the bits of 0x66 0x6f
    // split into 25, 38 and 60 (the last filled up with two zero bits), which gives "Zm8" and one
    // '='.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, coded] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64::encode(bytesOf(plain)), coded);
        EXPECT_EQ(toString(Base64::decode(coded)), plain);
    }
}

TEST(Base64Test, BinaryRoundTripUsesStandardAlphabetWithoutLineBreaks) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    const std::string coded = Base64::encode(all);
    // 256 bytes make 85 full groups of three and one byte over, so 86 groups of four characters:
    // 344. A line break anywhere would raise the count.
    EXPECT_EQ(coded.size(), 344u);
    EXPECT_EQ(coded.find_first_of("\n\r-_ "), std::string::npos);
    EXPECT_NE(coded.find('+'), std::string::npos);
    EXPECT_NE(coded.find('/'), std::string::npos);
    EXPECT_EQ(Base64::decode(coded), all);

    // These sizes leave every remainder modulo 3: 3 leaves 0, while 1, 100 and 1000 leave 1, and 2
    // and 65537 leave 2.
    for (std::size_t n : {1, 2, 3, 100, 1000, 65537}) {
        const Bytes data = SecureRandom::bytes(n);
        EXPECT_EQ(Base64::decode(Base64::encode(data)), data) << n;
    }
    // 16-byte IV + 48 bytes of ciphertext, as a 32-byte message is sent: 88 characters.
    EXPECT_EQ(Base64::encode(Bytes(64)).size(), 88u);
}

TEST(Base64Test, BadOrTruncatedTextIsRejected) {
    // The length is judged before the characters: "Zm9v" plus a newline has five characters and
    // fails on its length, while the eight-character text with a newline inside gets as far as the
    // alphabet check. The URL-style '-' and '_' are refused, not mapped to '+' and '/'.
    const std::pair<const char*, const char*> cases[] = {
        {"Zg=", "not a multiple of 4"},     {"Zg", "not a multiple of 4"},    {"Zm9vY", "not a multiple of 4"},
        {"Zm9v\n", "not a multiple of 4"},  {"Zm9v\nZm9", "bad character"}, {" Zm9", "bad character"},
        {"Zm9-", "bad character"},          {"Zm9_", "bad character"},        {"Zm9\x80", "bad character"},
        {"Z===", "'=' before the end"},     {"====", "'=' before the end"},   {"Zm=v", "'=' before the end"},
        {"Zg==Zm9v", "'=' before the end"}, {"Zg=a", "'=' before the end"},
    };
    for (auto [text, why] : cases) {
        SCOPED_TRACE(text);
        expectDecodeError([&] { Base64::decode(text); }, why);
    }
    // A Base64 text cut short on a group boundary still decodes (to fewer bytes): only the
    // cipher or the parser above can tell that; but a cut inside a group is caught here.
    const std::string coded = Base64::encode(SecureRandom::bytes(40));
    // 40 bytes encode to 56 characters, so the cuts leave 55, 54 and 53, none of them a multiple
    // of 4.
    for (std::size_t cut = 1; cut < 4; ++cut)
        expectDecodeError([&] { Base64::decode(std::string_view(coded).substr(0, coded.size() - cut)); }, "multiple of 4");
}

TEST(HexTest, LowerCaseOutEitherCaseIn) {
    const Bytes data = {0x00, 0x01, 0xab, 0xCD, 0xef, 0xff};
    EXPECT_EQ(Hex::encode(data), "0001abcdefff");
    EXPECT_EQ(Hex::decode("0001abcdefff"), data);
    EXPECT_EQ(Hex::decode("0001ABCDEFFF"), data);
    EXPECT_EQ(Hex::decode("0001aBcDeFfF"), data);
    EXPECT_TRUE(Hex::decode("").empty());
    // The offset in a message counts from zero and points at the first character that is not a hex
    // digit. A "0x" prefix therefore fails at offset 1, and a leading space is not skipped but
    // fails at offset 0.
    expectDecodeError([] { Hex::decode("abc"); }, "odd length");
    expectDecodeError([] { Hex::decode("0g"); }, "offset 1");
    expectDecodeError([] { Hex::decode("0x12"); }, "offset 1");
    expectDecodeError([] { Hex::decode(" 012"); }, "offset 0");
}

TEST(ZlibTest, RoundTripsInBothFormats) {
    for (Zlib::Format format : {Zlib::Format::Zlib, Zlib::Format::Raw}) {
        for (std::size_t n : {0, 1, 100, 70000}) {
            SCOPED_TRACE(n);
            Bytes data = SecureRandom::bytes(n);
            for (std::size_t i = 0; i < n / 2; ++i) data[i] = 'a';  // part compressible, part not
            // Level -1 asks zlib for its default and 0 stores without compressing. At level 0 the
            // 70000-byte input needs more than one block, since a stored block holds at most 65535
            // bytes.
            for (int level : {-1, 0, 1, 9}) {
                const Bytes packed = Zlib::deflate(data, format, level);
                EXPECT_EQ(Zlib::inflate(packed, format), data);
            }
        }
    }
    const Bytes text = toBytes(std::string(10000, 'z'));
    const Bytes zlib = Zlib::deflate(text);
    EXPECT_EQ(zlib[0], 0x78);  // zlib header: deflate, 32 KiB window
    EXPECT_LT(zlib.size(), 100u);
    EXPECT_NE(Zlib::deflate(text, Zlib::Format::Raw)[0], 0x78);
    // Levels run from -1 to 9, so 10 and -2 are the nearest values outside on either side.
    EXPECT_THROW(Zlib::deflate(text, Zlib::Format::Zlib, 10), Error);
    EXPECT_THROW(Zlib::deflate(text, Zlib::Format::Zlib, -2), Error);
}

TEST(ZlibTest, InflatesHandMadeStoredStreams) {
    // One final stored block holding "hello": BFINAL=1/BTYPE=00, LEN=5, NLEN=~5, the bytes.
    const Bytes raw = {0x01, 0x05, 0x00, 0xfa, 0xff, 'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(toString(Zlib::inflate(raw, Zlib::Format::Raw)), "hello");
    // The same wrapped as a zlib stream: header 78 01, then the Adler-32 of "hello" (062c0215).
    Bytes zlib = {0x78, 0x01};
    zlib.insert(zlib.end(), raw.begin(), raw.end());
    // The checksum is stored high byte first. Its low half is 1 plus the byte values, 533 or
    // 0x0215; its high half adds up the running sums 105, 206, 314, 422 and 533, giving 1580 or
    // 0x062c.
    zlib.insert(zlib.end(), {0x06, 0x2c, 0x02, 0x15});
    EXPECT_EQ(toString(Zlib::inflate(zlib)), "hello");

    Bytes badSum = zlib;
    // Only the checksum changes here, so the text still unpacks in full and the error can come
    // from the final comparison alone.
    badSum.back() ^= 1;
    expectDecodeError([&] { Zlib::inflate(badSum); }, "damaged");
    // Each format refuses the other.
    expectDecodeError([&] { Zlib::inflate(raw, Zlib::Format::Zlib); }, "damaged");
    // Read as raw deflate, 0x78 opens a stored block whose length field is 01 01. The next two
    // bytes, 05 00, are not its complement, so the block is refused.
    expectDecodeError([&] { Zlib::inflate(zlib, Zlib::Format::Raw); }, "raw deflate data");
}

TEST(ZlibTest, DamagedTruncatedAndTrailingDataAreRejected) {
    const Bytes data = toBytes(std::string(5000, 'q') + "tail of the text");
    for (Zlib::Format format : {Zlib::Format::Zlib, Zlib::Format::Raw}) {
        const Bytes packed = Zlib::deflate(data, format);
        // Each value is the number of bytes taken off the end; the last leaves a single byte. The
        // explicit std::size_t casts give the braced list one element type, without which the loop
        // does not compile.
        for (std::size_t cut : {std::size_t(1), std::size_t(3), packed.size() / 2, packed.size() - 1}) {
            SCOPED_TRACE(cut);
            const ByteView shortened = ByteView(packed).first(packed.size() - cut);
            expectDecodeError([&] { Zlib::inflate(shortened, format); }, "truncated");
        }
        // Empty input counts as a stream that ended too early, not as an empty result.
        expectDecodeError([&] { Zlib::inflate({}, format); }, "truncated");
        Bytes trailing = packed;
        trailing.push_back('x');
        expectDecodeError([&] { Zlib::inflate(trailing, format); }, "followed by unexpected bytes");
    }
    Bytes badHeader = Zlib::deflate(data);
    // The low four bits of the first byte name the compression method, which is 8 for deflate, so
    // zero fails on the header.
    badHeader[0] = 0x00;
    expectDecodeError([&] { Zlib::inflate(badHeader); }, "damaged");
    Bytes badBody = Zlib::deflate(data);
    badBody[badBody.size() / 2] ^= 0xff;
    // Which check trips depends on what the flipped byte encodes, so any Error will do and no
    // message is asked for.
    EXPECT_THROW(Zlib::inflate(badBody), Error);
}

TEST(ZlibTest, InflationStopsAtTheLimit) {
    const Bytes zeros(100000, 0);
    for (Zlib::Format format : {Zlib::Format::Zlib, Zlib::Format::Raw}) {
        const Bytes packed = Zlib::deflate(zeros, format, 9);
        EXPECT_EQ(Zlib::inflate(packed, format, zeros.size()).size(), zeros.size());  // exactly at the limit
        // One byte less than the output needs is already too little, and the message quotes the
        // limit that was passed in. The next line shows that a limit of 0 means no output at all,
        // not an unlimited one.
        expectDecodeError([&] { Zlib::inflate(packed, format, zeros.size() - 1); }, "more than the limit of 99999");
        expectDecodeError([&] { Zlib::inflate(packed, format, 0); }, "limit");
    }
    // A bomb: 65 KiB of input standing for 80 MiB, more than the default limit.
    const Bytes bomb = Zlib::deflate(Bytes(80u << 20, 0), Zlib::Format::Zlib, 9);
    EXPECT_LT(bomb.size(), 100000u);
    expectDecodeError([&] { Zlib::inflate(bomb); }, "limit");
}

}  // namespace
