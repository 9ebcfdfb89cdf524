/*
 * Arranges loose pictures on as few shelves as a simple greedy pass gives, draws them into atlas
 * images and zips those with the sounds and a JSON description. pack decides only positions and
 * atlas sizes; buildZip then creates the images, copies the pixels and records where each picture
 * went. The atlas number links it all: sizes, images and the JSON atlases share one index, which
 * is also part of the PNG's name.
 */
#include "tools/timelinebundle/TimelineBundleBuilder.h"

#include <algorithm>
#include <stdexcept>

#include "platform/zip/ZipWriter.h"

namespace tools {

namespace {

using nlohmann::json;

// x and y are the corner of the picture itself, inside its padding. The pointer refers into the
// source's list, which must outlive this.
struct Placed {
    const PictureSource* picture;
    int atlas, x, y;
};

// Shelf packing, tallest pictures first.
std::vector<Placed> pack(const std::vector<PictureSource>& pictures, std::vector<std::pair<int, int>>& sizes) {
    std::vector<const PictureSource*> order;
    for (const auto& p : pictures) {
        // With 2 pixels of padding on each side, a picture may be at most 2044 wide or high. This
        // check guarantees that every picture fits a fresh atlas.
        if (p.picture.width() + 2 * TimelineBundleBuilder::PADDING > TimelineBundleBuilder::ATLAS_SIZE ||
            p.picture.height() + 2 * TimelineBundleBuilder::PADDING > TimelineBundleBuilder::ATLAS_SIZE)
            throw std::runtime_error("picture '" + p.name + "' is larger than an atlas");
        if (p.picture.empty()) throw std::runtime_error("picture '" + p.name + "' is empty");
        order.push_back(&p);
    }
    // Equal heights keep their source order, so the same source gives the same layout.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->picture.height() > b->picture.height(); });
    std::vector<Placed> out;
    int atlas = 0, x = 0, y = 0, shelf = 0, usedW = 0;
    const int pad = TimelineBundleBuilder::PADDING, size = TimelineBundleBuilder::ATLAS_SIZE;
    // Crops the atlas to the area in use. The minimum of 1 covers a source without pictures, which
    // still gets one atlas of 1 by 1.
    auto close = [&] { sizes.emplace_back(std::max(usedW, 1), std::max(y + shelf, 1)); };
    for (const PictureSource* p : order) {
        int w = p->picture.width() + 2 * pad, h = p->picture.height() + 2 * pad;
        // Cells of 1004, 1004 and 104 pixels would need 2112, so the third starts a new shelf.
        // This must precede the height test, which needs the new y.
        if (x + w > size) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (y + h > size) {
            close();
            ++atlas;
            x = y = shelf = usedW = 0;
        }
        out.push_back({p, atlas, x + pad, y + pad});
        x += w;
        usedW = std::max(usedW, x);
        shelf = std::max(shelf, h);
    }
    close();
    return out;
}

}  // namespace

// The atlases start fully transparent, so the padding that no picture covers stays so. The clips
// go into timeline.json unchanged.
platform::Bytes TimelineBundleBuilder::buildZip(const TimelineSource& src) {
    std::vector<std::pair<int, int>> sizes;
    std::vector<Placed> placed = pack(src.pictures, sizes);
    std::vector<platform::BitmapData> images;
    for (auto [w, h] : sizes) images.emplace_back(w, h, 0x00000000);
    json atlases = json::array();
    for (std::size_t i = 0; i < images.size(); ++i)
        atlases.push_back({{"image", "atlas" + std::to_string(i) + ".png"}, {"pictures", json::array()}});
    for (const Placed& p : placed) {
        const platform::BitmapData& pic = p.picture->picture;
        platform::BitmapData& atlas = images[static_cast<std::size_t>(p.atlas)];
        for (int yy = 0; yy < pic.height(); ++yy)
            for (int xx = 0; xx < pic.width(); ++xx) atlas.setPixel32(p.x + xx, p.y + yy, pic.getPixel32(xx, yy));
        atlases[static_cast<std::size_t>(p.atlas)]["pictures"].push_back(
            {{"name", p.picture->name}, {"x", p.x}, {"y", p.y}, {"width", pic.width()}, {"height", pic.height()},
             {"pivotX", p.picture->pivotX}, {"pivotY", p.picture->pivotY}});
    }
    platform::ZipWriter zip;
    json sounds = json::array();
    for (const SoundSource& s : src.sounds) {
        std::string file = "sounds/" + s.id + "." + s.extension;
        zip.add(file, s.data, true);
        sounds.push_back({{"id", s.id}, {"file", file}});
    }
    for (std::size_t i = 0; i < images.size(); ++i) zip.add("atlas" + std::to_string(i) + ".png", platform::bytesOf(images[i].encodePng()), true);
    json description{{"format", "rabbit-timeline"}, {"version", 1}, {"frameRate", src.frameRate},
                     {"atlases", atlases}, {"sounds", sounds}, {"clips", src.clips}};
    if (!src.main.empty()) description["main"] = src.main;
    zip.add("timeline.json", platform::bytesOf(description.dump(1)));
    return zip.finish();
}

}  // namespace tools
