/*
 * Collects entries in memory and packs them through libzip into a buffer source. add() copies the
 * data; finish() builds the archive, then reads the finished bytes back from that same source. It
 * leaves the entries alone, so more can be added and finish() called again.
 */
#include "platform/zip/ZipWriter.h"

#include <algorithm>

#include <zip.h>

#include "platform/runtime/Error.h"

namespace platform {

namespace {
Error writeError(const std::string& what) { return Error::named("ZipError", "[ZipWriter] " + what); }
}  // namespace

void ZipWriter::add(const std::string& entry, ByteView data, bool store) {
    // A replaced entry moves to the end of the archive order.
    std::erase_if(entries_, [&](const Entry& e) { return e.name == entry; });
    entries_.push_back(Entry{entry, Bytes(data.begin(), data.end()), store});
}

Bytes ZipWriter::finish() const {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!target) throw writeError(zip_error_strerror(&err));
    zip_source_keep(target);  // survives zip_close so the result can be read back
    zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &err);
    if (!za) {
        zip_source_free(target);
        throw writeError(zip_error_strerror(&err));
    }
    for (const Entry& e : entries_) {
        // The data is not copied here: libzip reads e.data when zip_close writes, so the entries
        // must stay unchanged until then.
        zip_source_t* s = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        zip_int64_t index = s ? zip_file_add(za, e.name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A source that was added belongs to the archive; one that was refused must still be
            // freed here.
            if (s) zip_source_free(s);
            std::string why = zip_strerror(za);
            zip_discard(za);
            zip_source_free(target);
            throw writeError("cannot add '" + e.name + "': " + why);
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(za) != 0) {
        std::string why = zip_strerror(za);
        // A failed zip_close leaves the archive open, so it must be discarded.
        zip_discard(za);
        zip_source_free(target);
        throw writeError(why);
    }
    Bytes out;
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        out.resize(static_cast<std::size_t>(std::max<zip_int64_t>(0, size)));
        // A short read empties the result, so it ends in the same error as a failed open.
        if (size > 0 && zip_source_read(target, out.data(), static_cast<zip_uint64_t>(size)) != size) out.clear();
        zip_source_close(target);
    }
    zip_source_free(target);
    if (out.empty()) throw writeError("cannot read back the archive");
    return out;
}

}  // namespace platform
