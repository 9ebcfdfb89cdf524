#include "platform/codec/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

#include "platform/runtime/Error.h"

namespace platform {
namespace {

// EVP's block coder takes int lengths: long inputs go through in pieces of these many bytes
// (a whole number of 3-byte groups) and characters (a whole number of 4-character groups).
constexpr std::size_t kEncodePiece = 3 * (std::size_t(1) << 24);
constexpr std::size_t kDecodePiece = 4 * (std::size_t(1) << 24);

constexpr std::array<bool, 256> alphabet() {
    std::array<bool, 256> a{};
    for (char c = 'A'; c <= 'Z'; ++c) a[static_cast<unsigned char>(c)] = true;
    for (char c = 'a'; c <= 'z'; ++c) a[static_cast<unsigned char>(c)] = true;
    for (char c = '0'; c <= '9'; ++c) a[static_cast<unsigned char>(c)] = true;
    a['+'] = true;
    a['/'] = true;
    return a;
}
constexpr std::array<bool, 256> kAlphabet = alphabet();

[[noreturn]] void reject(const std::string& why) { throw Error::named("DecodeError", "invalid Base64: " + why); }

// Returns the number of '=' at the end after checking the text's shape.
std::size_t validate(std::string_view text) {
    if (text.size() % 4 != 0)
        reject("length " + std::to_string(text.size()) + " is not a multiple of 4 (truncated?)");
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t body = text.size() - padding;
    for (std::size_t i = 0; i < body; ++i)
        if (!kAlphabet[static_cast<unsigned char>(text[i])])
            reject(text[i] == '=' ? "'=' before the end at offset " + std::to_string(i)
                                  : "bad character at offset " + std::to_string(i));
    return padding;
}

}  // namespace

std::string Base64::encode(ByteView bytes) {
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');  // EVP writes a terminating NUL
    std::size_t written = 0;
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t piece = std::min(kEncodePiece, bytes.size() - done);
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                            bytes.data() + done, static_cast<int>(piece)));
        done += piece;
    }
    out.resize(written);
    return out;
}

Bytes Base64::decode(std::string_view text) {
    const std::size_t padding = validate(text);
    Bytes out(decodedSizeBound(text.size()));
    std::size_t written = 0;
    for (std::size_t done = 0; done < text.size();) {
        const std::size_t piece = std::min(kDecodePiece, text.size() - done);
        const int n = EVP_DecodeBlock(out.data() + written, reinterpret_cast<const unsigned char*>(text.data() + done),
                                      static_cast<int>(piece));
        if (n < 0) reject("undecodable text");
        written += static_cast<std::size_t>(n);
        done += piece;
    }
    // EVP_DecodeBlock counts the bytes that the '=' padding stands for as if they were data.
    out.resize(written - padding);
    return out;
}

}  // namespace platform
