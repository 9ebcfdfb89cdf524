/*
 * Turns the bytes of a zipped bundle into a shared Timeline. The JSON entry is read first because
 * it names the atlas images and sounds to fetch; these are decoded here and handed with the JSON
 * to Timeline::fromJson, which builds the frames. A missing entry or a malformed image or sound
 * record ends the parse with a TimelineError naming the asset. The promise version runs the same
 * parse inside a handler.
 */
#include "platform/timeline/TimelineBundle.h"

#include "platform/codec/JsonReader.h"
#include "platform/runtime/Error.h"
#include "platform/zip/ZipArchive.h"

namespace platform {

namespace {
[[noreturn]] void fail(const std::string& asset, const std::string& what) {
    throw Error::named("TimelineError", "[Timeline] '" + asset + "': " + what);
}
}  // namespace

std::shared_ptr<const Timeline> TimelineBundle::parse(ByteView zipBytes, const std::string& assetName) {
    ZipArchive zip = ZipArchive::open(zipBytes, assetName);
    if (!zip.contains(DESCRIPTION_ENTRY)) fail(assetName, std::string("the bundle holds no ") + DESCRIPTION_ENTRY);
    nlohmann::json description;
    try {
        // JSON exceptions become a TimelineError so that the message carries the asset's name;
        // exceptions of other types pass through unchanged.
        description = JsonReader::parse(toString(zip.read(DESCRIPTION_ENTRY)));
    } catch (const nlohmann::json::exception& e) {
        fail(assetName, std::string(DESCRIPTION_ENTRY) + " does not parse: " + e.what());
    }
    if (!description.is_object()) fail(assetName, std::string(DESCRIPTION_ENTRY) + " must hold an object");

    std::vector<BitmapData> atlases;
    if (auto it = description.find("atlases"); it != description.end() && it->is_array()) {
        for (const auto& a : *it) {
            if (!a.is_object() || !a.contains("image") || !a["image"].is_string()) fail(assetName, "an atlas needs an 'image'");
            std::string entry = a["image"].get<std::string>();
            if (!zip.contains(entry)) fail(assetName, "the atlas image '" + entry + "' is missing from the bundle");
            Bytes png = zip.read(entry);
            // Images are appended in listed order, since fromJson matches them to the description
            // by position.
            atlases.push_back(BitmapData::decodePng(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                                    assetName + ":" + entry));
        }
    }
    std::map<std::string, std::shared_ptr<const SoundClip>> sounds;
    // A missing or null list means no sounds; any other value that is not a list is refused.
    if (auto it = description.find("sounds"); it != description.end() && !it->is_null()) {
        if (!it->is_array()) fail(assetName, "'sounds' must be a list");
        for (const auto& s : *it) {
            if (!s.is_object() || !s.contains("id") || !s["id"].is_string() || !s.contains("file") || !s["file"].is_string())
                fail(assetName, "a sound needs an 'id' and a 'file'");
            std::string id = s["id"].get<std::string>(), entry = s["file"].get<std::string>();
            if (!zip.contains(entry)) fail(assetName, "the sound file '" + entry + "' is missing from the bundle");
            // When an id is listed twice, the later sound replaces the earlier one.
            sounds[id] = SoundClip::decode(zip.read(entry), assetName + ":" + id);
        }
    }
    return Timeline::fromJson(description, assetName, std::move(atlases), std::move(sounds));
}

Promise<std::shared_ptr<const Timeline>> TimelineBundle::load(Bytes zipBytes, std::string assetName) {
    // A handler runs on a later turn, and what it throws rejects the promise.
    auto bytes = std::make_shared<Bytes>(std::move(zipBytes));
    return Promise<void>::resolved().then([bytes, assetName] { return parse(*bytes, assetName); });
}

}  // namespace platform
