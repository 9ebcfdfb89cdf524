// Files: whole-file operations on native paths, all synchronous (the game's files are small).
//
// Every write is atomic: the bytes go to a new temporary file in the same folder, which is synced,
// renamed over the target and the folder synced, so after a crash or a failed write the target holds
// either its old content or the new one, never a mix, and no temporary file is left behind.
//
// Failures throw platform::Error named "IOError" whose message names the path and the reason and
// whose code is the system's errno (0 when there is none).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/codec/Bytes.h"

namespace platform {

class Files {
public:
    // Mode of newly written files unless the caller asks for another.
    static constexpr mode_t kDefaultMode = 0644;

    Files() = delete;

    // Whether anything (file, folder, ...) stands at the path.
    static bool exists(const std::filesystem::path& path);
    static Bytes read(const std::filesystem::path& path);
    static std::string readText(const std::filesystem::path& path);
    // Creates or replaces the file atomically with exactly these bytes and this mode; missing
    // parent folders are created.
    static void write(const std::filesystem::path& path, ByteView bytes, mode_t mode = kDefaultMode);
    // Removes the file; false when there was none. A folder is not removed (IOError).
    static bool remove(const std::filesystem::path& path);
    // The names of the entries of a folder, sorted; a missing folder is an IOError.
    static std::vector<std::string> list(const std::filesystem::path& folder);
    static void createDirectories(const std::filesystem::path& folder);

    // Test hook: called by every write after the temporary file has been written and synced and
    // before it is renamed, with the temporary file's path. Whatever it throws aborts that write as
    // a real failure would (the temporary file is removed, the target left as it was) and reaches
    // the caller. Pass nullptr to remove it.
    using WriteFault = std::function<void(const std::filesystem::path& temporaryFile)>;
    static void setWriteFaultForTests(WriteFault fault);
};

}  // namespace platform
