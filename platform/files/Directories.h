// Directories: the three folders the game's files live in, and safe paths below them.
//
//   application: read-only files that ship with the game ("local:/" paths): the setting APP_DIR,
//                else the folder of the running executable. Never created or written.
//   cache:       downloaded files that can be fetched again: the setting CACHE_DIR, else
//                $XDG_CACHE_HOME/rabbit (~/.cache/rabbit).
//   storage:     the game's private files that must persist (records, the encrypted store): the
//                setting STORAGE_DIR, else $XDG_DATA_HOME/rabbit (~/.local/share/rabbit).
//
// The settings are read on every call (RABBIT_APP_DIR, RABBIT_CACHE_DIR, RABBIT_STORAGE_DIR in the
// environment, or Settings::set in tests, which point them at temporary folders). cache() and
// storage() create their folder (mode 0700) when it is missing. Failures throw platform::Error named
// "IOError".
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

class Directories {
public:
    Directories() = delete;

    static std::filesystem::path application();
    static std::filesystem::path cache();
    static std::filesystem::path storage();

    // `relative` below `base`, for paths that come from outside (a downloaded catalogue, a record
    // name): throws "IOError" for an empty path, an absolute one, or one with a ".." component, so
    // no such path can reach outside `base`. "." components and repeated '/' are dropped.
    static std::filesystem::path resolve(const std::filesystem::path& base, std::string_view relative);
};

}  // namespace platform
