// TimelineSource: what a timeline bundle is built from: loose pictures (packed into atlases by
// the builder), sound files, and the clips in the bundle's own JSON form (docs/timeline-bundle.md).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/codec/Bytes.h"
#include "platform/gpu/BitmapData.h"

namespace tools {

struct PictureSource {
    std::string name;
    platform::BitmapData picture;
    double pivotX = 0;
    double pivotY = 0;
};

struct SoundSource {
    std::string id;
    platform::Bytes data;        // an MP3 or OGG file
    std::string extension = "mp3";
};

struct TimelineSource {
    double frameRate = 60;
    std::string main;            // empty: the only clip
    std::vector<PictureSource> pictures;
    std::vector<SoundSource> sounds;
    nlohmann::json clips = nlohmann::json::object();

    // The JSON form: pictures as PNG files (relative to baseDir) or plain rectangles of a colour.
    // A wrong member throws std::runtime_error naming it.
    static TimelineSource fromJson(const nlohmann::json& j, const std::filesystem::path& baseDir);
};

}  // namespace tools
