// TextureAtlas: one texture holding many pictures, described by XML:
//   <TextureAtlas imagePath="...">
//     <SubTexture name="..." x="" y="" width="" height=""
//                 [frameX="" frameY="" frameWidth="" frameHeight=""] [rotated="true"]
//                 [pivotX="" pivotY=""]/>
// Coordinates are pixels of the texture. A broken description throws an Error naming the
// atlas; asking for a picture it lacks is a reported miss (null, a trace and a count).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Geometry.h"

namespace platform {

class Texture;

class TextureAtlas {
public:
    // An empty description makes an atlas whose regions are added by code.
    explicit TextureAtlas(std::shared_ptr<Texture> texture, const std::string& xml = "",
                          const std::string& name = "atlas");

    const std::string& name() const { return name_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    // The picture of exactly that name, or null (a miss).
    std::shared_ptr<Texture> getTexture(const std::string& name) const;
    // Whether the atlas holds a picture of that name (no miss is counted).
    bool has(const std::string& name) const { return regions_.count(name) > 0; }
    // Pictures and names beginning with the prefix, in ascending name order.
    std::vector<std::shared_ptr<Texture>> getTextures(const std::string& prefix = "") const;
    std::vector<std::string> getNames(const std::string& prefix = "") const;
    // The description's pivotX / pivotY of a picture (absent attributes count 0), or none when
    // the atlas lacks the picture.
    std::optional<Point> getPivot(const std::string& name) const;
    std::optional<Rectangle> getRegion(const std::string& name) const;
    std::optional<Rectangle> getFrame(const std::string& name) const;

    void addRegion(const std::string& name, const Rectangle& region, std::optional<Rectangle> frame = std::nullopt,
                   bool rotated = false, Point pivot = {});
    void removeRegion(const std::string& name);
    // How many lookups found no picture.
    std::size_t misses() const { return misses_; }
    // Disposes the texture.
    void dispose();

private:
    struct Entry {
        Rectangle region;
        std::optional<Rectangle> frame;
        bool rotated = false;
        Point pivot;
        mutable std::shared_ptr<Texture> texture;
    };
    void parse(const std::string& xml);
    std::shared_ptr<Texture> texture_;
    std::string name_;
    std::map<std::string, Entry> regions_;
    mutable std::size_t misses_ = 0;
};

}  // namespace platform
