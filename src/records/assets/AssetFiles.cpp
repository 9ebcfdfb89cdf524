/*
 * Reads an asset file whole into memory, then strips or deciphers it there. The signed and
 * enciphered readers both go through the plain one, so each opening is traced once.
 */
#include "assets/AssetFiles.h"

#include "assets/decryptAsset.h"
#include "core/AppInfo.h"
#include "platform/files/Files.h"
#include "platform/runtime/Log.h"

namespace rabbit {

namespace {

// The words of the file traces are padded so that their colons line up.
constexpr std::size_t TRACE_WORD_WIDTH = 27;

}  // namespace

void AssetFiles::trace(const std::string& words, const std::filesystem::path& file) {
    std::string w = words;
    // "FileStream open" has 15 characters and gets 12 spaces; longer words stay as they are, since
    // the unsigned subtraction would wrap.
    if (w.size() < TRACE_WORD_WIDTH) w.append(TRACE_WORD_WIDTH - w.size(), ' ');
    // Debug lines: a normal run would list the whole catalogue.
    platform::Log::debug("[AssetProvider] " + w + ": " + file.string());
}

platform::Bytes AssetFiles::readPlain(const std::filesystem::path& file) {
    trace("FileStream open", file);
    return platform::Files::read(file);
}

platform::Bytes AssetFiles::readSigned(const std::filesystem::path& file) {
    platform::Bytes bytes = readPlain(file);
    const auto skip = static_cast<std::size_t>(AppInfo::ASSET_SIGNATURE_LENGTH);
    // Checked before erasing, which would otherwise run past the end; a file of exactly the
    // signature's length yields empty bytes.
    if (bytes.size() < skip) throw error(file.filename().string() + " is shorter than its signature");
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(skip));
    return bytes;
}

platform::Bytes AssetFiles::readEnciphered(const std::filesystem::path& file, const std::string& name) {
    platform::Bytes bytes = readPlain(file);
    decryptAsset(bytes, name);
    return bytes;
}

// Only builds the error; the caller has to throw it.
platform::Error AssetFiles::error(const std::string& message, const char* name) {
    return platform::Error::named(name, "[AssetProvider] " + message);
}

}  // namespace rabbit
