/*
 * Reads the JSON form of a timeline source and loads the files it names, so that the builder works
 * from memory alone. fromJson walks the pictures and sounds and passes each member through small
 * typed readers. These fall back when a member is missing and throw through fail when it has the
 * wrong type, naming its place in the source.
 */
#include "tools/timelinebundle/TimelineSource.h"

#include <stdexcept>

#include "platform/files/Files.h"

namespace tools {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("timeline source: " + where + ": " + what);
}


// "#RRGGBB", "#AARRGGBB" or a number 0xAARRGGBB.
std::uint32_t colour(const json& j, const std::string& where) {
    // The parser marks only non-negative whole numbers as unsigned, so -1 and 1.5 end in the error
    // below. A number keeps its alpha as it stands, and without high bits it is fully transparent.
    if (j.is_number_unsigned()) return j.get<std::uint32_t>();
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            auto v = static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16));
            // Six digits carry no alpha and become opaque: "#336699" gives 0xFF336699, while
            // "#80336699" stays 0x80336699.
            return s.size() == 7 ? 0xFF000000u | v : v;
        }
    }
    fail(where, "a colour is \"#RRGGBB\", \"#AARRGGBB\" or a number 0xAARRGGBB");
}

double number(const json& j, const char* key, double fallback, const std::string& where) {
    // Must come before j[key], which on a const json requires the key to exist.
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) fail(where + "." + key, "must be a number");
    return j[key].get<double>();
}

// A missing member and an empty text look the same to the caller, which decides whether that is an
// error.
std::string text(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) return {};
    if (!j[key].is_string()) fail(where + "." + key, "must be a text");
    return j[key].get<std::string>();
}

}  // namespace

TimelineSource TimelineSource::fromJson(const json& j, const std::filesystem::path& baseDir) {
    if (!j.is_object()) fail("source", "must be an object");
    TimelineSource s;
    s.frameRate = number(j, "frameRate", 60, "source");
    s.main = text(j, "main", "source");
    for (const json& jp : j.value("pictures", json::array())) {
        std::string name = text(jp, "name", "pictures");
        std::string where = "pictures[" + name + "]";
        if (name.empty()) fail(where, "needs a name");
        PictureSource p{name, {}, number(jp, "pivotX", 0, where), number(jp, "pivotY", 0, where)};
        std::string file = text(jp, "file", where);
        if (!file.empty()) {
            p.picture = platform::BitmapData::decodePng(platform::Files::readText(baseDir / file), file);
        } else {
            int w = static_cast<int>(number(jp, "width", 0, where)), h = static_cast<int>(number(jp, "height", 0, where));
            // Sizes are cut to whole numbers first, so a width of 0.5 becomes 0 and is refused.
            if (w <= 0 || h <= 0) fail(where, "needs a 'file' or a positive 'width' and 'height'");
            // Without a colour the rectangle is opaque white.
            p.picture = platform::BitmapData(w, h, jp.contains("color") ? colour(jp["color"], where + ".color") : 0xFFFFFFFF);
        }
        s.pictures.push_back(std::move(p));
    }
    for (const json& js : j.value("sounds", json::array())) {
        std::string id = text(js, "id", "sounds");
        std::string where = "sounds[" + id + "]";
        std::string file = text(js, "file", where);
        if (id.empty() || file.empty()) fail(where, "needs an 'id' and a 'file'");
        // Keeps the extension without its dot, "hit.ogg" giving "ogg"; the builder uses it in the
        // entry's name.
        std::string ext = std::filesystem::path(file).extension().string();
        s.sounds.push_back({id, platform::Files::read(baseDir / file), ext.empty() ? "mp3" : ext.substr(1)});
    }
    // Clips are the one required member. Only the outer object is checked, not the clips within
    // it.
    if (!j.contains("clips") || !j["clips"].is_object()) fail("source.clips", "must map clip names to clips");
    s.clips = j["clips"];
    return s;
}

}  // namespace tools
