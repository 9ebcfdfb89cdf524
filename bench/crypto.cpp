// Throughput of the crypto and codec wrappers, to compare with OpenSSL's own figures
// (`openssl speed -evp aes-256-cbc`, `openssl speed -evp sha1`): the wrappers should add little.
#include <benchmark/benchmark.h>

#include "platform/codec/Base64.h"
#include "platform/codec/Zlib.h"
#include "platform/crypto/Aes256Cbc.h"
#include "platform/crypto/HmacSha1.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/Sha1.h"

namespace {

using namespace platform;

// A small request body, a typical asset, a large asset.
constexpr std::int64_t kSmall = 1 << 10;
constexpr std::int64_t kMedium = 64 << 10;
constexpr std::int64_t kLarge = 4 << 20;

// Drawn once, on the first call, and then shared by the AES benchmarks and HmacSha1Mac, so a
// decrypt sees the same key its input was encrypted with. The value differs from one process to
// the next.
const Bytes& key() {
    static const Bytes k = SecureRandom::bytes(Aes256Cbc::kKeySize);
    return k;
}
const Bytes& iv() {
    static const Bytes v = SecureRandom::bytes(Aes256Cbc::kIvSize);
    return v;
}

void AesEncrypt(benchmark::State& state) {
    const Bytes plain = SecureRandom::bytes(static_cast<std::size_t>(state.range(0)));
    // The input is built before the loop, so only the encryption is timed; DoNotOptimize keeps the
    // unused result from being discarded.
    for (auto _ : state) benchmark::DoNotOptimize(Aes256Cbc::encrypt(key(), iv(), plain));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void AesDecrypt(benchmark::State& state) {
    const Bytes cipher = Aes256Cbc::encrypt(key(), iv(), SecureRandom::bytes(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(Aes256Cbc::decrypt(key(), iv(), cipher));
    // Counts the plaintext size, not cipher.size(), so the rate compares directly with AesEncrypt.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void AesDecryptInPlace(benchmark::State& state) {
    const Bytes cipher = Aes256Cbc::encrypt(key(), iv(), SecureRandom::bytes(static_cast<std::size_t>(state.range(0))));
    Bytes work;
    for (auto _ : state) {
        // Decryption overwrites its buffer, so each iteration needs a fresh copy of the
        // ciphertext; the copy is made with the clock stopped to keep it out of the figure.
        state.PauseTiming();
        work = cipher;
        state.ResumeTiming();
        Aes256Cbc::decryptInPlace(key(), iv(), work);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sha1Digest(benchmark::State& state) {
    const Bytes data = SecureRandom::bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Sha1::digest(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void HmacSha1Mac(benchmark::State& state) {
    const Bytes data = SecureRandom::bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(HmacSha1::mac(key(), data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Base64RoundTrip(benchmark::State& state) {
    const Bytes data = SecureRandom::bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Base64::decode(Base64::encode(data)));
    // Each input byte is counted once although it is both encoded and decoded, so the rate is that
    // of the pair together.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void ZlibInflate(benchmark::State& state) {
    // Text-like data: a few words repeated with random gaps.
    Bytes data(static_cast<std::size_t>(state.range(0)));
    const Bytes noise = SecureRandom::bytes(data.size());
    // About one byte in eight (32 of 256 values) stays random; the others take the phrase's
    // character for their position, e.g. i = 14 gives index 2, 'b'. The modulus 12 is the phrase's
    // length without its terminating null.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = noise[i] < 32 ? noise[i] : "rabbit step "[i % 12];
    const Bytes packed = Zlib::deflate(data);
    for (auto _ : state) benchmark::DoNotOptimize(Zlib::inflate(packed));
    // The rate is in inflated bytes, not in the packed bytes read.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(AesEncrypt)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge);
BENCHMARK(AesDecrypt)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge);
BENCHMARK(AesDecryptInPlace)->Arg(kMedium)->Arg(kLarge);
BENCHMARK(Sha1Digest)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge);
BENCHMARK(HmacSha1Mac)->Arg(kSmall);
BENCHMARK(Base64RoundTrip)->Arg(kMedium);
BENCHMARK(ZlibInflate)->Arg(kMedium);

}  // namespace

BENCHMARK_MAIN();
