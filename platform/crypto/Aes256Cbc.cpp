#include "platform/crypto/Aes256Cbc.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>
#include <string>

#include "platform/crypto/CryptoError.h"

namespace platform {
namespace {

// OpenSSL takes lengths as int: large buffers go through in pieces of this many bytes (a whole
// number of blocks, so no piece leaves a partial block behind).
constexpr std::size_t kMaxPiece = std::size_t(1) << 30;

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Fetched once: an implicit fetch on every call costs more than a small message takes.
const EVP_CIPHER* cipher() {
    static EVP_CIPHER* c = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    if (!c) CryptoError::raise("AES-256-CBC is not available");
    return c;
}

void checkKeyAndIv(ByteView key, ByteView iv) {
    if (key.size() != Aes256Cbc::kKeySize)
        CryptoError::raise("AES-256 key must be 32 bytes, got " + std::to_string(key.size()));
    if (iv.size() != Aes256Cbc::kIvSize)
        CryptoError::raise("AES-CBC IV must be 16 bytes, got " + std::to_string(iv.size()));
}

// One context per thread, set up afresh for every message: making and freeing one per call
// costs more than a small message takes. (The local server ciphers on several threads.)
EVP_CIPHER_CTX* start(ByteView key, ByteView iv, bool encrypting) {
    checkKeyAndIv(key, iv);
    thread_local CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) CryptoError::raise("cannot create a cipher context");
    if (EVP_CipherInit_ex2(ctx.get(), cipher(), key.data(), iv.data(), encrypting ? 1 : 0, nullptr) != 1)
        CryptoError::raise("cannot start AES-256-CBC");
    return ctx.get();
}

// Runs `in` through the context into `out` (which may be `in` itself) and finishes; returns the
// number of bytes written.
std::size_t run(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::size_t size, std::uint8_t* out, bool encrypting) {
    std::size_t written = 0;
    for (std::size_t done = 0; done < size;) {
        const std::size_t piece = std::min(kMaxPiece, size - done);
        int n = 0;
        if (EVP_CipherUpdate(ctx, out + written, &n, in + done, static_cast<int>(piece)) != 1)
            CryptoError::raise(encrypting ? "AES-256-CBC encryption failed" : "AES-256-CBC decryption failed");
        written += static_cast<std::size_t>(n);
        done += piece;
    }
    int n = 0;
    if (EVP_CipherFinal_ex(ctx, out + written, &n) != 1) {
        if (encrypting) CryptoError::raise("AES-256-CBC encryption failed");
        CryptoError::raise("AES-256-CBC decryption failed: bad padding (wrong key or IV, or damaged data)");
    }
    return written + static_cast<std::size_t>(n);
}

void checkCipherSize(std::size_t size) {
    if (size == 0 || size % Aes256Cbc::kBlockSize != 0)
        CryptoError::raise("AES-256-CBC ciphertext must be a positive multiple of 16 bytes, got " +
                           std::to_string(size));
}

}  // namespace

Bytes Aes256Cbc::encrypt(ByteView key, ByteView iv, ByteView plain) {
    EVP_CIPHER_CTX* ctx = start(key, iv, true);
    Bytes out(cipherSize(plain.size()));
    out.resize(run(ctx, plain.data(), plain.size(), out.data(), true));
    return out;
}

Bytes Aes256Cbc::decrypt(ByteView key, ByteView iv, ByteView cipherText) {
    checkKeyAndIv(key, iv);
    checkCipherSize(cipherText.size());
    EVP_CIPHER_CTX* ctx = start(key, iv, false);
    // OpenSSL may write a whole block beyond the plain text before it removes the padding.
    Bytes out(cipherText.size() + kBlockSize);
    out.resize(run(ctx, cipherText.data(), cipherText.size(), out.data(), false));
    return out;
}

void Aes256Cbc::decryptInPlace(ByteView key, ByteView iv, Bytes& data) {
    checkKeyAndIv(key, iv);
    checkCipherSize(data.size());
    EVP_CIPHER_CTX* ctx = start(key, iv, false);
    // Decryption holds the last block back until it sees the end, so the output never runs ahead
    // of the input and the buffer can be its own destination.
    data.resize(run(ctx, data.data(), data.size(), data.data(), false));
}

}  // namespace platform
