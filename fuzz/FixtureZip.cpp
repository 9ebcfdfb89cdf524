/*
 * Unpacks an archive once, keeps the other entries in memory, and builds a fresh zip around new
 * content on each call.
 */
#include "FixtureZip.h"

#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipWriter.h"

namespace fuzzing {

FixtureZip::FixtureZip(platform::ByteView zip, std::string replaced) : replaced_(std::move(replaced)) {
    const platform::ZipArchive archive = platform::ZipArchive::open(zip, "fixture");
    for (const std::string& e : archive.entries())
        if (e != replaced_) kept_.emplace_back(e, archive.read(e));
}

platform::Bytes FixtureZip::with(platform::ByteView content) const {
    platform::ZipWriter w;
    for (const auto& [name, bytes] : kept_) w.add(name, bytes, true);
    // Added last, wherever it stood before, and even if the source zip had no such entry.
    w.add(replaced_, content, true);
    return w.finish();
}

}  // namespace fuzzing
