/*
 * Checks the cryptographic helpers against published vectors and against their own inverses, and
 * checks that wrong sizes, bad padding and altered codes are refused. AES results are compared in
 * hex, with the NIST key and IV shared by most of the cipher cases; the vectors are extended by
 * the padding block that the cipher adds. Random values have no expected output, so those tests
 * look at length, range, form and repetition instead. Errors are matched by name and message
 * fragment through one helper.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/codec/Hex.h"
#include "platform/crypto/Aes256Cbc.h"
#include "platform/crypto/ConstantTime.h"
#include "platform/crypto/HmacSha1.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/Sha1.h"
#include "platform/crypto/Uuid.h"
#include "platform/runtime/Error.h"

namespace {

using namespace platform;

// Shorthand for the constants below. They are built before main runs, in the order they stand in,
// and an Error thrown here at that point would end the program before any test starts.
Bytes hex(std::string_view text) { return Hex::decode(text); }

// Expects `f` to throw a platform::Error with that name whose message contains `part`.
template <typename F>
void expectError(F&& f, const std::string& name, const std::string& part) {
    // Only a platform::Error is examined; another exception type passes through and fails the test
    // in the framework.
    try {
        f();
        ADD_FAILURE() << "no error; expected one mentioning \"" << part << "\"";
    } catch (const Error& e) {
        EXPECT_EQ(e.name(), name) << e.message();
        EXPECT_NE(e.message().find(part), std::string::npos) << e.message();
    }
}

// NIST SP 800-38A, F.2.5 CBC-AES256.Encrypt (four blocks, no padding).
const Bytes kNistKey = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes kNistIv = hex("000102030405060708090a0b0c0d0e0f");
const Bytes kNistPlain = hex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const std::string kNistCipher =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
// The PKCS#7 block (16 x 0x10) that follows a whole-block text, chained on the last NIST block.
const std::string kNistPaddingBlock = "3f461796d6b0d6b2e0c2a72b4d80e644";

TEST(Aes256CbcTest, NistVectorsBothWays) {
    // The 64-byte text is a whole number of blocks, yet PKCS#7 still adds a full block, so the
    // result is 80 bytes: the four NIST blocks and the padding block.
    const Bytes cipher = Aes256Cbc::encrypt(kNistKey, kNistIv, kNistPlain);
    EXPECT_EQ(Hex::encode(cipher), kNistCipher + kNistPaddingBlock);

    const Bytes full = hex(kNistCipher + kNistPaddingBlock);
    EXPECT_EQ(Aes256Cbc::decrypt(kNistKey, kNistIv, full), kNistPlain);
    Bytes inPlace = full;
    // The same buffer goes in with 80 bytes and comes out with 64, as the call also cuts off the
    // padding.
    Aes256Cbc::decryptInPlace(kNistKey, kNistIv, inPlace);
    EXPECT_EQ(inPlace, kNistPlain);
}

TEST(Aes256CbcTest, PaddingAddsOneToSixteenBytesAndRoundTrips) {
    // Lengths 0 to 48 cover every remainder modulo 16, and the whole-block lengths 0, 16, 32 and
    // 48 where a full padding block is added.
    for (std::size_t n = 0; n <= 48; ++n) {
        SCOPED_TRACE(n);
        const Bytes plain = SecureRandom::bytes(n);
        const Bytes cipher = Aes256Cbc::encrypt(kNistKey, kNistIv, plain);
        EXPECT_EQ(cipher.size(), Aes256Cbc::cipherSize(n));
        // The integer division gives the size: 15 bytes make 16, while 16 bytes make 32 because at
        // least one padding byte is required.
        EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16);
        EXPECT_EQ(Aes256Cbc::decrypt(kNistKey, kNistIv, cipher), plain);
        Bytes inPlace = cipher;
        Aes256Cbc::decryptInPlace(kNistKey, kNistIv, inPlace);
        EXPECT_EQ(inPlace, plain);
    }
}

TEST(Aes256CbcTest, BadPaddingIsRejected) {
    // Two blocks: 16 bytes of text, then a whole block of padding. Changing a byte of the first
    // ciphertext block changes the same byte of the decrypted padding block.
    const Bytes plain(16, 'x');
    // The result is 32 bytes, with the 16 padding bytes of 0x10 in the second block.
    const Bytes good = Aes256Cbc::encrypt(kNistKey, kNistIv, plain);
    // Position 15 spoils the byte that states the padding length, making it 17, more than a block.
    // Positions 0 and 7 leave that byte at 16 but spoil another byte of the run, so a check of the
    // last byte alone would not notice them.
    for (std::size_t at : {std::size_t(15), std::size_t(0), std::size_t(7)}) {
        SCOPED_TRACE(at);
        Bytes bad = good;
        bad[at] ^= 0x01;  // the padding byte there becomes 0x11
        expectError([&] { Aes256Cbc::decrypt(kNistKey, kNistIv, bad); }, "CryptoError", "bad padding");
        expectError([&] { Aes256Cbc::decryptInPlace(kNistKey, kNistIv, bad); }, "CryptoError", "bad padding");
    }
    // A last byte of 0 is not valid PKCS#7 either.
    Bytes zeroPad = good;
    // In CBC the first ciphertext block is XORed into the second decrypted block, so this turns
    // the last padding byte from 0x10 into 0x00.
    zeroPad[15] ^= 0x10;
    expectError([&] { Aes256Cbc::decrypt(kNistKey, kNistIv, zeroPad); }, "CryptoError", "bad padding");
}

TEST(Aes256CbcTest, WrongSizesAreRejected) {
    const Bytes block(16, 0);
    // 16 and 24 are proper AES key lengths too, but this cipher takes 32 bytes only. The block is
    // a valid ciphertext length, which leaves the key as the one thing wrong.
    for (std::size_t keySize : {0, 16, 24, 31, 33, 64}) {
        SCOPED_TRACE(keySize);
        const Bytes key(keySize, 1);
        expectError([&] { Aes256Cbc::encrypt(key, kNistIv, block); }, "CryptoError", "key must be 32 bytes");
        expectError([&] { Aes256Cbc::decrypt(key, kNistIv, block); }, "CryptoError", "key must be 32 bytes");
    }
    for (std::size_t ivSize : {0, 8, 15, 17, 32}) {
        SCOPED_TRACE(ivSize);
        const Bytes iv(ivSize, 1);
        expectError([&] { Aes256Cbc::encrypt(kNistKey, iv, block); }, "CryptoError", "IV must be 16 bytes");
        expectError([&] { Aes256Cbc::decrypt(kNistKey, iv, block); }, "CryptoError", "IV must be 16 bytes");
    }
    // Zero is a multiple of 16 but is refused as well: even an empty text encrypts to one block,
    // so no valid ciphertext is empty.
    for (std::size_t cipherSize : {0, 1, 15, 17, 31}) {
        SCOPED_TRACE(cipherSize);
        Bytes cipher(cipherSize, 0);
        expectError([&] { Aes256Cbc::decrypt(kNistKey, kNistIv, cipher); }, "CryptoError", "multiple of 16");
        expectError([&] { Aes256Cbc::decryptInPlace(kNistKey, kNistIv, cipher); }, "CryptoError", "multiple of 16");
    }
}

TEST(Aes256CbcTest, TheReusedContextStartsAfreshForEveryMessageAfterAFailureToo) {
    // Messages of two keys in turn, both ways, with failures between them: each call sets the
    // context up for itself, so nothing of the one before leaks into it.
    const Bytes keyA = SecureRandom::bytes(Aes256Cbc::kKeySize), keyB = SecureRandom::bytes(Aes256Cbc::kKeySize);
    const Bytes ivA = SecureRandom::bytes(Aes256Cbc::kIvSize), ivB = SecureRandom::bytes(Aes256Cbc::kIvSize);
    const Bytes plainA = toBytes("the first message, a little longer than one block"), plainB = toBytes("second");
    for (int round = 0; round < 3; ++round) {
        const Bytes a = Aes256Cbc::encrypt(keyA, ivA, plainA);
        const Bytes b = Aes256Cbc::encrypt(keyB, ivB, plainB);
        EXPECT_THROW(Aes256Cbc::decrypt(keyB, ivB, a), Error) << "a wrong key fails its padding";
        // The 49-byte text encrypts to 64 bytes; 63 are left here, and the call fails on the size.
        Bytes truncated(a.begin(), a.end() - 1);
        EXPECT_THROW(Aes256Cbc::decryptInPlace(keyA, ivA, truncated), Error);
        // Decrypting message a properly straight after the failed calls shows that the failures
        // left nothing behind.
        EXPECT_EQ(Aes256Cbc::decrypt(keyA, ivA, a), plainA);
        Bytes inPlace = b;
        Aes256Cbc::decryptInPlace(keyB, ivB, inPlace);
        EXPECT_EQ(inPlace, plainB);
        EXPECT_EQ(Aes256Cbc::encrypt(keyA, ivA, plainA), a) << "the same key and IV give the same ciphertext";
    }
}

TEST(Sha1Test, Fips180Vectors) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) {
        // Limits the trace to 20 characters, as one input is a million long.
        SCOPED_TRACE(c.input.substr(0, 20));
        // The text and the byte interfaces are both run and have to agree with the published
        // digest.
        EXPECT_EQ(Sha1::hexDigest(c.input), c.digest);
        EXPECT_EQ(Hex::encode(Sha1::digest(bytesOf(c.input))), c.digest);
    }
}

TEST(HmacSha1Test, Rfc2202Vectors) {
    struct Case {
        Bytes key;
        Bytes data;
        const char* mac;
    };
    // The 80-byte keys are longer than SHA-1's 64-byte block, so HMAC hashes them first; the
    // shorter keys are filled up with zeros.
    const Case cases[] = {
        {Bytes(20, 0x0b), toBytes("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {toBytes("Jefe"), toBytes("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Bytes(20, 0xaa), Bytes(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Bytes(50, 0xcd),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {Bytes(20, 0x0c), toBytes("Test With Truncation"), "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {Bytes(80, 0xaa), toBytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {Bytes(80, 0xaa), toBytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac);
        const Sha1::Digest mac = HmacSha1::mac(c.key, c.data);
        EXPECT_EQ(Hex::encode(mac), c.mac);
        EXPECT_TRUE(HmacSha1::verify(c.key, c.data, mac));
        Sha1::Digest wrong = mac;
        // Only the top bit of the last byte differs, so a comparison that left out the end of the
        // code would accept it.
        wrong[19] ^= 0x80;
        EXPECT_FALSE(HmacSha1::verify(c.key, c.data, wrong));
        // A correct prefix of 19 bytes is refused too: verify wants the full 20 and does not
        // accept a shortened code.
        EXPECT_FALSE(HmacSha1::verify(c.key, c.data, ByteView(mac).first(19)));
    }
    // An empty key is allowed (it is padded with zeros like any short key).
    EXPECT_EQ(Hex::encode(HmacSha1::mac({}, {})), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
}

TEST(ConstantTimeTest, ComparesContentAndLength) {
    const Bytes a = toBytes("digest-one"), b = toBytes("digest-one"), c = toBytes("digest-two");
    EXPECT_TRUE(ConstantTime::equals(a, b));
    EXPECT_FALSE(ConstantTime::equals(a, c));
    // The nine bytes match the start of a, so only the difference in length can make this false.
    EXPECT_FALSE(ConstantTime::equals(a, ByteView(b).first(9)));
    EXPECT_TRUE(ConstantTime::equals({}, {}));
    EXPECT_FALSE(ConstantTime::equals({}, a));
}

TEST(SecureRandomTest, BytesAndBoundedNumbers) {
    EXPECT_EQ(SecureRandom::bytes(0).size(), 0u);
    EXPECT_EQ(SecureRandom::bytes(33).size(), 33u);
    // Two equal draws of 32 bytes have a chance of 1 in 2^256, so a match means that the generator
    // repeats itself.
    EXPECT_NE(SecureRandom::bytes(32), SecureRandom::bytes(32));

    std::set<std::uint64_t> seen;
    for (int i = 0; i < 600; ++i) {
        const std::uint64_t v = SecureRandom::below(6);
        ASSERT_LT(v, 6u);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);  // missing one value in 600 draws: about 1 in 10^46
    // The bound itself is excluded: below(1) can only give 0, and below(0) has no value to give
    // and throws.
    EXPECT_EQ(SecureRandom::below(1), 0u);
    EXPECT_THROW(SecureRandom::below(0), Error);
    for (int i = 0; i < 1000; ++i) {
        // The range is half open: 0.0 may occur, 1.0 may not.
        const double u = SecureRandom::unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(UuidTest, VersionFourTextForm) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = Uuid::v4();
        ASSERT_TRUE(Uuid::isWellFormed(id)) << id;
        // Counting the hyphens, index 14 starts the third group and holds the version digit. Index
        // 19 starts the fourth group, whose two top bits are 10 in this variant, which leaves 8,
        // 9, a or b.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);

    // The form check accepts upper case and does not insist on version 4: the third group here
    // starts with 1.
    EXPECT_TRUE(Uuid::isWellFormed("123E4567-E89B-12D3-A456-426614174000"));
    // In turn: empty, no hyphens, a digit short, a digit too many, an underscore in place of a
    // hyphen, and a letter outside the hex digits.
    for (const char* bad : {"", "123e4567e89b12d3a456426614174000", "123e4567-e89b-12d3-a456-42661417400",
                            "123e4567-e89b-12d3-a456-4266141740000", "123e4567-e89b-12d3-a456_426614174000",
                            "g23e4567-e89b-12d3-a456-426614174000"}) {
        EXPECT_FALSE(Uuid::isWellFormed(bad)) << bad;
    }
}

}  // namespace
