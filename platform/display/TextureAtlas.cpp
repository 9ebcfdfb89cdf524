/*
 * Reads an XML description into a name-sorted map of rectangles on one shared texture, and cuts
 * sub-textures from it on demand. The texture must be set before parsing, because parsing divides
 * the rectangles by its scale. Parsing and addRegion store plain data; the first getTexture for a
 * name builds the picture and keeps it in the entry. The other queries read the same map without
 * touching the miss count.
 */
#include "platform/display/TextureAtlas.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"

namespace platform {

TextureAtlas::TextureAtlas(std::shared_ptr<Texture> texture, const std::string& xml, const std::string& name)
    : texture_(std::move(texture)), name_(name) {
    if (!texture_) throw Error::named("ArgumentError", "[TextureAtlas] '" + name_ + "' needs a texture");
    if (!xml.empty()) parse(xml);
}

void TextureAtlas::parse(const std::string& xml) {
    auto fail = [&](const std::string& why) {
        throw Error::named("ParseError", "[TextureAtlas] '" + name_ + "': " + why);
    };
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    if (!result) fail(std::string("XML does not parse: ") + result.description() + " at offset " + std::to_string(result.offset));
    pugi::xml_node root = doc.document_element();
    if (!root) fail("no root element");
    double scale = texture_->scale();
    for (pugi::xml_node e : root.children()) {
        // Text and other non-element nodes are passed over. Element names are not checked, so
        // whatever element sits directly under the root counts as a picture.
        if (e.type() != pugi::node_element) continue;
        std::string name = e.attribute("name").as_string();
        if (name.empty()) fail(std::string("a <") + e.name() + "> element has no name");
        auto number = [&](const char* attr, bool required) {
            pugi::xml_attribute a = e.attribute(attr);
            if (!a) {
                if (required) fail("sub-texture '" + name + "' lacks the attribute " + attr);
                return 0.0;
            }
            const char* text = a.value();
            char* end = nullptr;
            double v = std::strtod(text, &end);
            // The whole text must be used up: an empty value leaves end at text, and "12px" leaves
            // it at the p, so both are refused.
            if (end == text || *end != '\0')
                fail("sub-texture '" + name + "': " + attr + " is not a number ('" + text + "')");
            // strtod also reads "nan", "inf" and numbers beyond a double (as infinities).
            if (!std::isfinite(v)) fail("sub-texture '" + name + "': " + attr + " is not a finite number ('" + text + "')");
            return v;
        };
        Entry entry;
        // With a scale of 2, x="64" is stored as 32. The pivot further down is kept as written,
        // without this division.
        entry.region = Rectangle(number("x", true) / scale, number("y", true) / scale, number("width", true) / scale,
                                 number("height", true) / scale);
        if (entry.region.width < 0 || entry.region.height < 0) fail("sub-texture '" + name + "' has a negative size");
        double fw = number("frameWidth", false), fh = number("frameHeight", false);
        // A frame needs both sizes above zero; otherwise it stays unset, and frameX and frameY are
        // not even read.
        if (fw > 0 && fh > 0)
            entry.frame = Rectangle(number("frameX", false) / scale, number("frameY", false) / scale, fw / scale, fh / scale);
        std::string rotated = e.attribute("rotated").as_string();
        entry.rotated = rotated == "true" || rotated == "1";
        entry.pivot = Point(number("pivotX", false), number("pivotY", false));
        // A repeated name overwrites the earlier entry, so the last one in the XML wins.
        regions_[name] = entry;
    }
}

std::shared_ptr<Texture> TextureAtlas::getTexture(const std::string& name) const {
    auto it = regions_.find(name);
    if (it == regions_.end()) {
        ++misses_;
        Log::warning("[TextureAtlas] '" + name_ + "' has no sub-texture '" + name + "'");
        return nullptr;
    }
    const Entry& e = it->second;
    // The texture field is mutable, so this const method can fill it on first use; later calls
    // return the same object.
    if (!e.texture) e.texture = Texture::fromTexture(texture_, e.region, e.frame, e.rotated);
    return e.texture;
}

std::vector<std::string> TextureAtlas::getNames(const std::string& prefix) const {
    std::vector<std::string> out;
    // Names sharing a prefix are adjacent in the sorted map. For "walk" among run1, walk1, walk10,
    // walk2 and wave, the scan starts at walk1 and stops at wave; walk10 precedes walk2 because
    // names compare character by character. An empty prefix matches every name.
    for (auto it = regions_.lower_bound(prefix); it != regions_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        out.push_back(it->first);
    }
    return out;
}

std::vector<std::shared_ptr<Texture>> TextureAtlas::getTextures(const std::string& prefix) const {
    std::vector<std::shared_ptr<Texture>> out;
    for (auto& n : getNames(prefix)) out.push_back(getTexture(n));
    return out;
}

std::optional<Point> TextureAtlas::getPivot(const std::string& name) const {
    auto it = regions_.find(name);
    if (it == regions_.end()) return std::nullopt;
    return it->second.pivot;
}

std::optional<Rectangle> TextureAtlas::getRegion(const std::string& name) const {
    auto it = regions_.find(name);
    if (it == regions_.end()) return std::nullopt;
    return it->second.region;
}

// No value has two meanings here: the name is unknown, or the picture has no frame. has() tells
// them apart.
std::optional<Rectangle> TextureAtlas::getFrame(const std::string& name) const {
    auto it = regions_.find(name);
    if (it == regions_.end()) return std::nullopt;
    return it->second.frame;
}

void TextureAtlas::addRegion(const std::string& name, const Rectangle& region, std::optional<Rectangle> frame,
                             bool rotated, Point pivot) {
    Entry e;
    e.region = region;
    e.frame = frame;
    e.rotated = rotated;
    e.pivot = pivot;
    // Replacing an existing name also drops its cached sub-texture, so the next getTexture cuts a
    // new one from the new region.
    regions_[name] = e;
}

void TextureAtlas::removeRegion(const std::string& name) { regions_.erase(name); }

void TextureAtlas::dispose() {
    if (texture_) texture_->dispose();
}

}  // namespace platform
