/*
 * Works out where the application, cache and storage folders are, and joins relative paths below a
 * base folder. For each folder a setting wins over the default; cache and storage also create the
 * folder when needed, while application only reports a path. Nothing is remembered between calls.
 * resolve works on the text of the path alone and does not look at the disk.
 */
#include "platform/files/Directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"

namespace platform {
namespace {

constexpr const char* kAppFolder = "rabbit";
// The game's own files are nobody else's business.
constexpr mode_t kPrivateFolderMode = 0700;

Error ioError(const std::string& message, int code = 0) { return Error::named("IOError", message, code); }

std::filesystem::path xdg(const char* variable, const char* homeRelative) {
    // A relative value is ignored in favour of HOME: with HOME=/home/u, an XDG_CACHE_HOME of "tmp"
    // gives /home/u/.cache/rabbit, while "/tmp" gives /tmp/rabbit.
    if (const char* v = std::getenv(variable); v && *v && v[0] == '/') return std::filesystem::path(v) / kAppFolder;
    const char* home = std::getenv("HOME");
    if (!home || !*home) throw ioError(std::string("neither ") + variable + " nor HOME is set");
    return std::filesystem::path(home) / homeRelative / kAppFolder;
}

std::filesystem::path ensure(std::filesystem::path dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return dir;
    // Parents are made with the usual mode; only the game's own folder is private.
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    // EEXIST is let through because another process may have made the folder since the check
    // above; the next check catches a plain file of that name. A failure to make the parents
    // surfaces here too, since mkdir then fails.
    if (::mkdir(dir.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        throw ioError("cannot create folder " + dir.string() + ": " + std::strerror(errno), errno);
    if (!std::filesystem::is_directory(dir, ec)) throw ioError(dir.string() + " is not a folder");
    return dir;
}

std::filesystem::path fromSetting(const char* name) {
    auto v = Settings::find(name);
    if (!v) return {};
    // An empty path returned from here means the setting is absent, so a setting that is present
    // but empty has to throw instead.
    if (v->empty()) throw ioError(std::string("setting ") + name + " is empty");
    return std::filesystem::path(*v);
}

}  // namespace

std::filesystem::path Directories::application() {
    if (auto dir = fromSetting("APP_DIR"); !dir.empty()) return dir;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw ioError("cannot find the running executable: " + ec.message(), ec.value());
    return exe.parent_path();
}

std::filesystem::path Directories::cache() {
    if (auto dir = fromSetting("CACHE_DIR"); !dir.empty()) return ensure(dir);
    return ensure(xdg("XDG_CACHE_HOME", ".cache"));
}

std::filesystem::path Directories::storage() {
    if (auto dir = fromSetting("STORAGE_DIR"); !dir.empty()) return ensure(dir);
    return ensure(xdg("XDG_DATA_HOME", ".local/share"));
}

std::filesystem::path Directories::resolve(const std::filesystem::path& base, std::string_view relative) {
    const std::string shown(relative);
    if (relative.empty()) throw ioError("empty file path");
    // Appending an absolute path with /= would replace base altogether.
    if (relative.front() == '/') throw ioError("file path \"" + shown + "\" must be relative");
    if (relative.find('\0') != std::string_view::npos) throw ioError("file path contains a NUL character");
    std::filesystem::path out = base;
    bool any = false;
    for (const auto& part : std::filesystem::path(shown)) {
        // For "a//./b/" only a and b are appended; the trailing slash yields an empty part.
        if (part.empty() || part == ".") continue;
        if (part == "..") throw ioError("file path \"" + shown + "\" must not contain \"..\"");
        out /= part;
        any = true;
    }
    // Input such as "." would otherwise return base itself.
    if (!any) throw ioError("file path \"" + shown + "\" names no file");
    return out;
}

}  // namespace platform
