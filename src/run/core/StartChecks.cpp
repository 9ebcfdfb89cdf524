#include "core/StartChecks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "core/AppInfo.h"
#include "net/URLDefines.h"
#include "platform/files/Directories.h"
#include "platform/files/EncryptedLocalStore.h"
#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

// Written and removed again to learn whether a folder takes files: permissions alone do not tell
// (a read-only mount, or a run as the superuser).
constexpr const char* PROBE_FILE = ".rabbit-write-probe";

platform::Error settingsError(const std::string& message) { return platform::Error::named("SettingsError", message); }

// Why `folder` takes no files, or "" when it does.
std::string unwritable(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / PROBE_FILE;
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    const bool wrote = ::write(fd, "x", 1) == 1;
    const int err = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return wrote ? "" : std::strerror(err);
}

}  // namespace

void StartChecks::settings() {
    platform::Settings::load();
    // Each reader throws naming its setting; the store key is checked by opening the store's
    // description, which reads no file.
    const std::function<void()> readers[] = {
        [] { AppInfo::API_SECRET_KEY(); }, [] { AppInfo::API_SHARED_KEY(); }, [] { AppInfo::ASSET_KEY(); },
        [] { AppInfo::ASSET_IV(); },       [] { AppInfo::ELS_KEY(); },        [] { AppInfo::GPSD_NAME(); },
        [] { AppInfo::DS_NAME(); },        [] { URLDefines::API(); },         [] { URLDefines::ASSETS(); },
        [] { URLDefines::PRODUCT(); },
    };
    for (const auto& read : readers) {
        try {
            read();
        } catch (const std::invalid_argument& e) {
            throw settingsError(e.what());
        }
    }
    platform::EncryptedLocalStore::checkKeySetting();
}

std::vector<std::string> StartChecks::folderFaults() {
    std::vector<std::string> faults;
    const std::pair<const char*, std::filesystem::path (*)()> folders[] = {
        {"cache", &platform::Directories::cache},
        {"storage", &platform::Directories::storage},
    };
    for (const auto& [what, locate] : folders) {
        try {
            const std::filesystem::path folder = locate();
            if (std::string why = unwritable(folder); !why.empty())
                faults.push_back(std::string("the ") + what + " folder " + folder.string() + " cannot be written: " + why);
        } catch (const platform::Error& e) {
            faults.push_back(std::string("the ") + what + " folder cannot be used: " + e.message());
        }
    }
    return faults;
}

}  // namespace rabbit
