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
    std::string pattern = (std::filesystem::temp_directory_path() / "rabbit-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("no temporary folder");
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
