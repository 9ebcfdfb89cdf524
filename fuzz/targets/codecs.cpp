// The codecs every downloaded or stored file passes through: Base64, hex, zlib and raw inflation,
// the server's packed texts and the record stream. Bad input is a platform::Error; what decodes
// must survive the way back (Base64 and inflation exactly, hex up to letter case).
#include <algorithm>
#include <cctype>

#include "FuzzInput.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Hex.h"
#include "platform/codec/Zlib.h"
#include "platform/runtime/Error.h"
#include "utils/compress.h"
#include "utils/decompress.h"
#include "utils/uncompressZLIB.h"

using fuzzing::FuzzInput;
using namespace platform;

namespace {

// Small enough that a bomb in the input fails fast, large enough for every seed.
constexpr std::size_t MAX_INFLATED = std::size_t(1) << 20;

void base64(std::string_view text) {
    const Bytes bytes = Base64::decode(text);
    const std::string again = Base64::encode(bytes);
    // The unused low bits of the last character may differ; the bytes may not.
    if (again.size() != text.size() || Base64::decode(again) != bytes) FuzzInput::fail("Base64 round trip");
}

void hex(std::string_view text) {
    const Bytes bytes = Hex::decode(text);
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (Hex::encode(bytes) != lower) FuzzInput::fail("hex round trip");
}

void inflate(ByteView data, Zlib::Format format) {
    const Bytes plain = Zlib::inflate(data, format, MAX_INFLATED);
    if (Zlib::inflate(Zlib::deflate(plain, format), format, MAX_INFLATED) != plain) FuzzInput::fail("zlib round trip");
}

void packedText(std::string_view text) {
    const std::string plain = rabbit::decompress(text);
    if (rabbit::decompress(rabbit::compress(plain)) != plain) FuzzInput::fail("packed text round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    const FuzzInput body = in.rest();
    try {
        switch (in.mode() % 6) {
            case 0: base64(body.text()); break;
            case 1: hex(body.text()); break;
            case 2: inflate(body.bytes(), Zlib::Format::Zlib); break;
            case 3: inflate(body.bytes(), Zlib::Format::Raw); break;
            case 4: packedText(body.text()); break;
            default: (void)rabbit::uncompressZLIB(body.bytes()); break;
        }
    } catch (const Error&) {
        // Refused with an error: what a bad input must get.
    }
    return 0;
}
