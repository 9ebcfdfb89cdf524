/*
 * Wraps POSIX and filesystem calls for whole-file reads, replacement, removal and listing, and
 * turns their failures into IOError with the path and error code. write fills a temporary file
 * beside the target and renames it over the target, so anyone opening the path finds either the
 * old contents or the new, not a mixture. The folder is synced after a rename or removal to make
 * the change of name durable too.
 */
#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/runtime/Error.h"

namespace platform {
namespace {

// mkostemp requires the six X characters at the very end of its template and replaces them in
// place.
constexpr const char* kTempSuffix = ".tmp-XXXXXX";

Files::WriteFault& writeFault() {
    static Files::WriteFault fault;
    return fault;
}

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int err) {
    throw Error::named("IOError", what + " " + path.string() + ": " + std::strerror(err), err);
}

// Closes the descriptor when the scope is left with it still open.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

void writeAll(int fd, ByteView bytes, const std::filesystem::path& path) {
    // write may take fewer bytes than offered: if it takes 60 of 100, the next round offers the 40
    // from offset 60. EINTR means nothing was written, so the call is repeated.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void syncFolder(const std::filesystem::path& folder) {
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) fail("cannot open folder", folder, errno);
    // Some file systems cannot sync a folder (EINVAL); the rename itself has happened.
    if (::fsync(dir.fd) != 0 && errno != EINVAL) fail("cannot sync folder", folder, errno);
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

}  // namespace

bool Files::exists(const std::filesystem::path& path) {
    struct stat st;
    // lstat does not follow a final link, so a dangling symbolic link counts as existing.
    if (::lstat(path.c_str(), &st) == 0) return true;
    // Only a missing path answers false. Other errors, such as a refused permission, throw, so
    // EncryptedLocalStore does not take an unreachable file for an empty store.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    fail("cannot look at", path, errno);
}

Bytes Files::read(const std::filesystem::path& path) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) fail("cannot open", path, errno);
    struct stat st;
    if (::fstat(f.fd, &st) != 0) fail("cannot read", path, errno);
    if (S_ISDIR(st.st_mode)) fail("cannot read", path, EISDIR);
    Bytes out;
    // The reported size only sets the reservation; the loop below reads until end of file,
    // whatever the length turns out to be.
    out.reserve(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot read", path, errno);
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

std::string Files::readText(const std::filesystem::path& path) { return toString(read(path)); }

void Files::write(const std::filesystem::path& path, ByteView bytes, mode_t mode) {
    if (!path.has_filename()) fail("cannot write", path, EISDIR);
    const std::filesystem::path folder = folderOf(path);
    createDirectories(folder);

    // A hidden name beside the target, unique through mkostemp.
    std::string tempName = path.filename().string();
    tempName.insert(0, 1, '.');
    tempName.append(kTempSuffix);
    std::string temp = (folder / tempName).string();
    Fd f{::mkostemp(temp.data(), O_CLOEXEC)};
    if (f.fd < 0) fail("cannot create a temporary file in", folder, errno);
    const std::filesystem::path tempPath = temp;
    try {
        writeAll(f.fd, bytes, tempPath);
        if (::fchmod(f.fd, mode) != 0) fail("cannot set the mode of", tempPath, errno);
        // The contents must be on disk before the rename; otherwise a crash could leave the final
        // name pointing at incomplete data.
        if (::fsync(f.fd) != 0) fail("cannot sync", tempPath, errno);
        // release comes first so that the guard does not close the same descriptor number again,
        // even when close reports an error.
        if (::close(f.release()) != 0) fail("cannot close", tempPath, errno);
        if (writeFault()) writeFault()(tempPath);
        if (::rename(tempPath.c_str(), path.c_str()) != 0) fail("cannot replace", path, errno);
    } catch (...) {
        ::unlink(tempPath.c_str());
        throw;
    }
    // By now the new contents are in place, so a failure here throws although the target has
    // changed.
    syncFolder(folder);
}

bool Files::remove(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) return false;
        fail("cannot remove", path, errno);
    }
    syncFolder(folderOf(path));
    return true;
}

std::vector<std::string> Files::list(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) fail("cannot list", folder, ec.value());
    std::vector<std::string> names;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    // A failed increment turns the iterator into the end iterator, which looks like a normal
    // finish, so the error is checked after the loop.
    if (ec) fail("cannot list", folder, ec.value());
    std::sort(names.begin(), names.end());
    return names;
}

void Files::createDirectories(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) fail("cannot create folder", folder, ec.value());
}

void Files::setWriteFaultForTests(WriteFault fault) { writeFault() = std::move(fault); }

}  // namespace platform
