/*
 * Installs a write hook that refuses files under the storage folder, and removes it on
 * destruction.
 */
#include "support/ReadOnlyStorage.h"

#include <cerrno>
#include <cstring>

#include "platform/files/Directories.h"
#include "platform/files/Files.h"
#include "platform/runtime/Error.h"

namespace testsupport {

ReadOnlyStorage::ReadOnlyStorage() {
    const std::filesystem::path folder = std::filesystem::weakly_canonical(platform::Directories::storage());
    // The hook shares ownership of the counter instead of pointing at this object.
    auto refused = refused_;
    platform::Files::setWriteFaultForTests([folder, refused](const std::filesystem::path& temporaryFile) {
        const auto inside = std::filesystem::weakly_canonical(temporaryFile).lexically_relative(folder);
        // A file inside gives a path such as "a/b", one outside starts with "..", and an empty
        // result means no relative path exists.
        if (inside.empty() || *inside.begin() == "..") return;
        ++*refused;
        throw platform::Error::named("IOError", "cannot replace " + temporaryFile.string() + ": " + std::strerror(EROFS), EROFS);
    });
}

ReadOnlyStorage::~ReadOnlyStorage() { platform::Files::setWriteFaultForTests(nullptr); }

}  // namespace testsupport
