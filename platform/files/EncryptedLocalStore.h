// EncryptedLocalStore: a small persistent map of named byte values, encrypted and authenticated on
// disk (the account identity lives here).
//
// All items are kept in one file (mode 0600, in the storage directory for `open()`):
//   "RBLS", format version (1 byte), a fresh random IV (16 bytes), the AES-256-CBC ciphertext of the
//   items, and an HMAC-SHA1 (20 bytes) over everything before it.
// The cipher key is the setting LOCAL_STORE_KEY: the Base64 text of 32 bytes (a development key is
// the default; a release sets its own). The MAC key is derived from it. A file that was changed,
// cut short or written under another key fails its check and throws platform::Error named
// "CryptoError"; it is never read as garbage, nor silently emptied. The caller decides whether to
// `reset` it.
//
// Every operation reads the file, and every change rewrites it whole, atomically (Files::write):
// synchronously, on the calling thread, which suits the few small items the game keeps. A missing
// file is an empty store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codec/Bytes.h"

namespace platform {

class EncryptedLocalStore {
public:
    static constexpr const char* kKeySetting = "LOCAL_STORE_KEY";
    static constexpr const char* kFileName = "local-store.bin";

    // The store of the game: kFileName in Directories::storage(), keyed by the setting. Throws
    // "SettingsError" when the setting is not the Base64 text of 32 bytes.
    static EncryptedLocalStore open();
    // Throws as `open` does when the setting is not a key, without touching the storage folder.
    static void checkKeySetting();

    // A store in that file under a 32-byte key (tests; a wrong key size throws "CryptoError").
    EncryptedLocalStore(std::filesystem::path file, Bytes key);

    // The value stored under the name, or nothing.
    std::optional<Bytes> getItem(std::string_view name) const;
    // Stores the value under the name (non-empty), replacing what was there.
    void setItem(std::string_view name, ByteView value);
    // Drops the item; nothing happens when there is none.
    void removeItem(std::string_view name);
    // Drops every item (the file is removed).
    void reset();

    const std::filesystem::path& file() const { return file_; }

private:
    static Bytes keyFromSettings();

    std::filesystem::path file_;
    Bytes cipherKey_;
    Bytes macKey_;
};

}  // namespace platform
