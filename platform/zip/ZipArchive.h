// ZipArchive: a zip file held in memory, read entry by entry (3D model files, animation bundles).
//
// Nothing is ever written to disk: entries are looked up by name and returned as bytes, so an
// entry name such as "../x" is only a name. Every failure is a platform::Error named "ZipError"
// whose message names the archive (the asset) and, where it applies, the entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/codec/Bytes.h"

namespace platform {

class ZipArchive {
public:
    // Copies the bytes and reads the archive's directory; a corrupt or truncated zip throws.
    static ZipArchive open(ByteView bytes, std::string name);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    const std::string& name() const { return name_; }
    // Entry names in archive order (folders, which end in '/', are left out).
    const std::vector<std::string>& entries() const { return entries_; }
    bool contains(const std::string& entry) const;
    // The entry's uncompressed bytes; a missing or unreadable entry throws.
    Bytes read(const std::string& entry) const;

private:
    struct Impl;
    ZipArchive(std::unique_ptr<Impl> impl, std::string name);

    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::vector<std::string> entries_;
};

}  // namespace platform
