/*
 * Keeps named byte values in one encrypted file, with no copy of the items held between calls.
 * load checks the header and MAC, decrypts, and has parse rebuild the item map; save runs the
 * reverse path through serialise. setItem and removeItem load the whole map, change it and save
 * it, so a file that fails its checks throws before anything is overwritten. The object itself
 * holds only the path and two keys.
 */
#include "platform/files/EncryptedLocalStore.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "platform/codec/Base64.h"
#include "platform/crypto/Aes256Cbc.h"
#include "platform/crypto/ConstantTime.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/HmacSha1.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/files/Directories.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"

namespace platform {
namespace {

// For development builds only: a release sets LOCAL_STORE_KEY to its own key.
constexpr const char* kDevelopmentKey = "cmFiYml0LWRldmVsb3BtZW50LXN0b3JlLWtleS0zMmI=";
constexpr char kMagic[4] = {'R', 'B', 'L', 'S'};
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = sizeof kMagic + 1;
// An empty store still encrypts its four-byte item count, which fills at least one cipher block: 5
// + 16 + 16 + 20 = 57 bytes. A shorter file cannot have come from a complete save.
constexpr std::size_t kMinFileSize = kHeaderSize + Aes256Cbc::kIvSize + Aes256Cbc::kBlockSize + Sha1::kDigestSize;
// Only the owner may read the identity.
constexpr mode_t kFileMode = 0600;
// The MAC key is derived from the cipher key, so one setting serves both without reusing a key.
constexpr std::string_view kMacKeyLabel = "rabbit local store integrity";

using Items = std::map<std::string, Bytes, std::less<>>;

[[noreturn]] void damaged(const std::filesystem::path& file, const std::string& why) {
    throw Error::named("CryptoError", "local store " + file.string() + " " + why);
}

// Writes four bytes, highest first: 258 becomes 0, 0, 1, 2. Reader::u32 depends on this order.
void putU32(Bytes& out, std::size_t v) {
    if (v > UINT32_MAX) throw Error::named("ArgumentError", "local store item too large");
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The layout is the item count, then for each item its name length, name, value length and value.
// One item "a" holding one byte takes 4 + 4 + 1 + 4 + 1 = 14 bytes.
Bytes serialise(const Items& items) {
    Bytes out;
    putU32(out, items.size());
    for (const auto& [name, value] : items) {
        putU32(out, name.size());
        out.insert(out.end(), name.begin(), name.end());
        putU32(out, value.size());
        out.insert(out.end(), value.begin(), value.end());
    }
    return out;
}

// Reads what serialise wrote; the MAC has already vouched for it, so a fault here means a bug or
// a file written by something else.
class Reader {
public:
    Reader(ByteView data, const std::filesystem::path& file) : data_(data), file_(file) {}
    std::uint32_t u32() {
        ByteView b = take(4);
        // The casts come before the shifts because a byte would otherwise be promoted to int,
        // where 0x80 or more shifted by 24 reaches the sign bit.
        return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    }
    ByteView take(std::size_t n) {
        // pos_ never passes the size, so this subtraction cannot wrap.
        if (data_.size() - pos_ < n) damaged(file_, "has a malformed item list");
        ByteView out = data_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    bool atEnd() const { return pos_ == data_.size(); }

private:
    ByteView data_;
    const std::filesystem::path& file_;
    std::size_t pos_ = 0;
};

Items parse(ByteView plain, const std::filesystem::path& file) {
    Reader r(plain, file);
    Items items;
    // A count too high for the data ends in take throwing, and one too low leaves bytes that the
    // atEnd check rejects.
    for (std::uint32_t count = r.u32(); count > 0; --count) {
        const ByteView name = r.take(r.u32());
        const ByteView value = r.take(r.u32());
        items.insert_or_assign(toString(name), Bytes(value.begin(), value.end()));
    }
    if (!r.atEnd()) damaged(file, "has a malformed item list");
    return items;
}

void checkName(std::string_view name) {
    if (name.empty()) throw Error::named("ArgumentError", "local store item names must not be empty");
}

Items load(const std::filesystem::path& file, ByteView cipherKey, ByteView macKey) {
    if (!Files::exists(file)) return {};
    const Bytes data = Files::read(file);
    // This check must come first: it keeps the header reads and the slices below inside the
    // buffer.
    if (data.size() < kMinFileSize) damaged(file, "is truncated (" + std::to_string(data.size()) + " bytes)");
    if (!std::equal(std::begin(kMagic), std::end(kMagic), data.begin())) damaged(file, "is not a local store file");
    if (data[sizeof kMagic] != kVersion)
        damaged(file, "has unknown format version " + std::to_string(data[sizeof kMagic]));
    const ByteView all(data);
    const ByteView signedPart = all.first(data.size() - Sha1::kDigestSize);
    // The MAC is checked before decryption, so a file that fails it never reaches decrypt. In a
    // 57-byte file it covers the header at bytes 0 to 4, the IV at 5 to 20 and the ciphertext at
    // 21 to 36; the MAC itself is 37 to 56.
    if (!HmacSha1::verify(macKey, signedPart, all.last(Sha1::kDigestSize)))
        damaged(file, "failed its integrity check (damaged, cut short, or written under another key)");
    const ByteView iv = signedPart.subspan(kHeaderSize, Aes256Cbc::kIvSize);
    const ByteView cipher = signedPart.subspan(kHeaderSize + Aes256Cbc::kIvSize);
    return parse(Aes256Cbc::decrypt(cipherKey, iv, cipher), file);
}

void save(const std::filesystem::path& file, ByteView cipherKey, ByteView macKey, const Items& items) {
    const Bytes iv = SecureRandom::bytes(Aes256Cbc::kIvSize);
    const Bytes cipher = Aes256Cbc::encrypt(cipherKey, iv, serialise(items));
    Bytes data(std::begin(kMagic), std::end(kMagic));
    data.push_back(kVersion);
    data.insert(data.end(), iv.begin(), iv.end());
    data.insert(data.end(), cipher.begin(), cipher.end());
    const Sha1::Digest mac = HmacSha1::mac(macKey, data);
    data.insert(data.end(), mac.begin(), mac.end());
    Files::write(file, data, kFileMode);
}

}  // namespace

Bytes EncryptedLocalStore::keyFromSettings() {
    // A config file that cannot be read is its own fault, passed on as it is: only a key that is
    // not Base64 is this setting's fault.
    const std::string text = Settings::get(kKeySetting, kDevelopmentKey);
    Bytes key;
    try {
        key = Base64::decode(text);
    } catch (const Error&) {
        // An empty key fails the size check below, so bad Base64 and a wrong length give the same
        // SettingsError.
        key.clear();
    }
    if (key.size() != Aes256Cbc::kKeySize)
        throw Error::named("SettingsError", std::string("setting ") + kKeySetting + " must be the Base64 text of 32 bytes");
    return key;
}

void EncryptedLocalStore::checkKeySetting() { keyFromSettings(); }

EncryptedLocalStore EncryptedLocalStore::open() {
    // The key is read first, so a bad setting throws before Directories::storage() can create a
    // folder.
    Bytes key = keyFromSettings();
    return EncryptedLocalStore(Directories::storage() / kFileName, std::move(key));
}

EncryptedLocalStore::EncryptedLocalStore(std::filesystem::path file, Bytes key)
    : file_(std::move(file)), cipherKey_(std::move(key)) {
    if (cipherKey_.size() != Aes256Cbc::kKeySize)
        CryptoError::raise("local store key must be 32 bytes, got " + std::to_string(cipherKey_.size()));
    // The parameter has been moved from, so the member is used. Another label would give another
    // MAC key, and existing files would then fail their check.
    const Sha1::Digest mac = HmacSha1::mac(cipherKey_, bytesOf(kMacKeyLabel));
    macKey_.assign(mac.begin(), mac.end());
}

std::optional<Bytes> EncryptedLocalStore::getItem(std::string_view name) const {
    checkName(name);
    const Items items = load(file_, cipherKey_, macKey_);
    auto it = items.find(name);
    if (it == items.end()) return std::nullopt;
    return it->second;
}

void EncryptedLocalStore::setItem(std::string_view name, ByteView value) {
    checkName(name);
    Items items = load(file_, cipherKey_, macKey_);
    items.insert_or_assign(std::string(name), Bytes(value.begin(), value.end()));
    save(file_, cipherKey_, macKey_, items);
}

void EncryptedLocalStore::removeItem(std::string_view name) {
    checkName(name);
    Items items = load(file_, cipherKey_, macKey_);
    auto it = items.find(name);
    // An absent name returns without rewriting the file.
    if (it == items.end()) return;
    items.erase(it);
    save(file_, cipherKey_, macKey_, items);
}

// The file is not loaded first, so this also works on one that fails its checks.
void EncryptedLocalStore::reset() { Files::remove(file_); }

}  // namespace platform
