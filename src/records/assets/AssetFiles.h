// AssetFiles: how decoders read a catalogue entry's local files (plain, signed or enciphered) and
// trace each file they open, under the provider's name so a run's log reads as one pipeline.
#pragma once

#include <filesystem>
#include <string>

#include "platform/codec/Bytes.h"
#include "platform/runtime/Error.h"

namespace rabbit {

class AssetFiles {
public:
    AssetFiles() = delete;

    // A debug line: the words padded so that the colons of consecutive lines line up, then the file.
    static void trace(const std::string& words, const std::filesystem::path& file);

    static platform::Bytes readPlain(const std::filesystem::path& file);
    // The file without the signature every signed asset file begins with; a file shorter than
    // the signature is an error naming it.
    static platform::Bytes readSigned(const std::filesystem::path& file);
    // The file deciphered with the entry's name.
    static platform::Bytes readEnciphered(const std::filesystem::path& file, const std::string& name);

    // An error of the asset pipeline, its message led by "[AssetProvider] ".
    static platform::Error error(const std::string& message, const char* name = "AssetError");
};

}  // namespace rabbit
