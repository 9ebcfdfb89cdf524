/*
 * Gives a fuzzing process its own temporary folder for storage and cache, removed at normal exit,
 * and ends the process when an invariant breaks.
 */
#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/files/Settings.h"

namespace fuzzing {

void FuzzInput::prepareProcess() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    // In memory where there is such a folder: the records are written with fsync for every input.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string pattern = (base / "rabbit-fuzz-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) fail("no temporary folder");
    // Static because the exit handler uses it after this function has returned; built before the
    // handler is registered, it is destroyed only after the handler has run.
    static std::filesystem::path folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    platform::Settings::set("STORAGE_DIR", pattern + "/storage");
    platform::Settings::set("CACHE_DIR", pattern + "/cache");
}

void FuzzInput::fail(const std::string& what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzzing
