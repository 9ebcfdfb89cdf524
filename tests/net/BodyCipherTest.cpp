#include <gtest/gtest.h>

#include <random>

#include "platform/codec/Base64.h"
#include "platform/runtime/Error.h"
#include "utils/decryptResponse.h"
#include "utils/encryptPostData.h"

namespace rabbit {
namespace {

// The bytes 0..31 as the key.
constexpr const char* KEY = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

TEST(BodyCipher, DecryptsAMessageMadeByAnotherImplementation) {
    // IV bytes 100..115, then the ciphertext, from the openssl command line tool.
    EXPECT_EQ(decryptResponse("ZGVmZ2hpamtsbW5vcHFycyWljCnibU0pZIua2gzjIujhdmqYqvJK+HHybaLU8NW8", KEY),
              "{\"result_code\":0,\"名\":\"兎\"}");
}

TEST(BodyCipher, LengthIsIvPlusPaddedTextWithAWholeBlockForAFullOne) {
    const struct {
        std::size_t plain, base64;
    } cases[] = {{0, 44}, {1, 44}, {15, 44}, {16, 64}, {31, 64}, {32, 88}, {33, 88}, {4096, 5504}};
    for (const auto& c : cases) {
        const std::string cipher = encryptPostData(std::string(c.plain, 'x'), KEY);
        EXPECT_EQ(cipher.size(), c.base64) << c.plain;
        EXPECT_EQ(platform::Base64::decode(cipher).size(), 16 + (c.plain / 16 + 1) * 16) << c.plain;
    }
}

TEST(BodyCipher, TheSameTextEncryptsDifferentlyEachTimeAndDecryptsBack) {
    const std::string text = "{\"api\":\"zembrola\",\"名前\":\"うさぎ\"}";
    const std::string a = encryptPostData(text, KEY);
    const std::string b = encryptPostData(text, KEY);
    EXPECT_NE(a, b);
    // Different IVs, not merely different ciphertexts.
    const platform::Bytes ra = platform::Base64::decode(a), rb = platform::Base64::decode(b);
    EXPECT_FALSE(std::equal(ra.begin(), ra.begin() + 16, rb.begin()));
    EXPECT_EQ(decryptResponse(a, KEY), text);
    EXPECT_EQ(decryptResponse(b, KEY), text);
    EXPECT_EQ(decryptResponse(encryptPostData("", KEY), KEY), "");
}

TEST(BodyCipher, WhatIsNotAMessageIsAParseError) {
    // The fixed message holds 29 bytes, so its last byte is the padding 3; changing the byte of the
    // block before it turns that into 0x59, which no padding can be.
    const platform::Bytes fixed = platform::Base64::decode(
        "ZGVmZ2hpamtsbW5vcHFycyWljCnibU0pZIua2gzjIujhdmqYqvJK+HHybaLU8NW8");
    platform::Bytes bad = fixed;
    bad[16 + 15] ^= 0x5a;
    const std::string cases[] = {
        "not base64 at all",                        // not Base64
        platform::Base64::encode(platform::Bytes(16, 1)),  // an IV and nothing else
        platform::Base64::encode(platform::Bytes(40, 1)),  // not whole blocks
        platform::Base64::encode(bad),                     // padding broken
    };
    for (const auto& c : cases) {
        try {
            decryptResponse(c, KEY);
            ADD_FAILURE() << c << " decrypted";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.name(), "ParseError") << c;
        }
    }
}

TEST(BodyCipher, AKeyThatIsNot32BytesIsRefusedWithoutQuotingIt) {
    for (const char* key : {"", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==", "secret-not-base64"}) {
        try {
            encryptPostData("x", key);
            ADD_FAILURE() << "accepted a bad key";
        } catch (const std::invalid_argument& e) {
            if (*key) {
                EXPECT_EQ(std::string(e.what()).find(key), std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace rabbit

namespace rabbit {
namespace {

// Whatever arrives, decryptResponse gives a text or a "ParseError".
TEST(BodyCipher, RandomMessagesFailCleanly) {
    std::mt19937 random(7);
    const std::string sound = encryptPostData("{\"result_code\":0,\"result_message\":\"\"}", KEY);
    int parsed = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = sound;
        switch (i % 3) {
            case 0:
                text[random() % text.size()] = "ABCxyz019+/=!"[random() % 13];
                break;
            case 1:
                text.resize(random() % text.size());
                break;
            default:
                text = platform::Base64::encode(platform::Bytes(random() % 80, static_cast<std::uint8_t>(random())));
        }
        try {
            decryptResponse(text, KEY);
            ++parsed;
        } catch (const platform::Error& e) {
            ASSERT_EQ(e.name(), "ParseError") << text;
        }
    }
    EXPECT_LT(parsed, 3000);
}

}  // namespace
}  // namespace rabbit
