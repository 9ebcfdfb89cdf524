/*
 * Reads zip entries through libzip from a private copy of the archive's bytes. open() copies the
 * bytes, opens them with consistency checks and lists the names once; contains() searches that
 * list, and read() asks it first, then unpacks the entry in 16 KB pieces. Failures reported by
 * libzip leave as a ZipError built by zipError().
 */
#include "platform/zip/ZipArchive.h"

#include <algorithm>

#include <zip.h>

#include "platform/runtime/Error.h"

namespace platform {

namespace {

Error zipError(const std::string& archive, const std::string& what) {
    return Error::named("ZipError", "[ZipArchive] '" + archive + "': " + what);
}

// The text belongs to the error object, so it is copied before the object is finished; err must
// not be used afterwards.
std::string describe(zip_error_t* err) {
    std::string s = zip_error_strerror(err);
    zip_error_fini(err);
    return s;
}

}  // namespace

// The destructor body runs before the members are destroyed, so the handle is discarded while
// bytes still exists.
struct ZipArchive::Impl {
    Bytes bytes;  // libzip reads from these for the archive's whole life
    zip_t* za = nullptr;
    ~Impl() {
        if (za) zip_discard(za);
    }
};

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl, std::string name) : impl_(std::move(impl)), name_(std::move(name)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::open(ByteView bytes, std::string name) {
    if (bytes.empty()) throw zipError(name, "empty file, not a zip archive");
    auto impl = std::make_unique<Impl>();
    impl->bytes.assign(bytes.begin(), bytes.end());
    zip_error_t err;
    zip_error_init(&err);
    // The 0 leaves ownership of the buffer with impl->bytes, which must not be resized from here
    // on.
    zip_source_t* src = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &err);
    if (!src) throw zipError(name, describe(&err));
    impl->za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!impl->za) {
        // libzip takes the source over only when opening succeeds, so a failure must free it here.
        zip_source_free(src);
        throw zipError(name, "not a readable zip archive (" + describe(&err) + ")");
    }
    zip_error_fini(&err);
    ZipArchive archive(std::move(impl), std::move(name));
    zip_int64_t n = zip_get_num_entries(archive.impl_->za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* entry = zip_get_name(archive.impl_->za, static_cast<zip_uint64_t>(i), 0);
        if (!entry) continue;
        std::string s = entry;
        if (!s.empty() && s.back() != '/') archive.entries_.push_back(std::move(s));
    }
    return archive;
}

bool ZipArchive::contains(const std::string& entry) const {
    return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
}

Bytes ZipArchive::read(const std::string& entry) const {
    zip_stat_t st;
    zip_stat_init(&st);
    // Going through contains() makes folder entries count as missing, as open() left them out.
    if (!contains(entry) || zip_stat(impl_->za, entry.c_str(), 0, &st) != 0)
        throw zipError(name_, "no entry '" + entry + "'");
    zip_file_t* f = zip_fopen(impl_->za, entry.c_str(), 0);
    if (!f) throw zipError(name_, "cannot open entry '" + entry + "': " + zip_strerror(impl_->za));
    Bytes out;
    if (st.valid & ZIP_STAT_SIZE) out.reserve(static_cast<std::size_t>(st.size));
    std::uint8_t buf[16384];
    for (;;) {
        zip_int64_t got = zip_fread(f, buf, sizeof buf);
        if (got < 0) {
            // The reason is copied before zip_fclose, which frees the file it belongs to.
            std::string why = zip_file_strerror(f);
            zip_fclose(f);
            throw zipError(name_, "cannot read entry '" + entry + "': " + why);
        }
        if (got == 0) break;
        out.insert(out.end(), buf, buf + got);
    }
    // A failed checksum shows up on close.
    if (zip_fclose(f) != 0) throw zipError(name_, "entry '" + entry + "' is corrupt");
    return out;
}

}  // namespace platform
