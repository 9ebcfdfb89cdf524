// Snapshot: draws a display object headless and writes the picture into the build folder
// (screenshots/<name>) for a person to look at; returns the pixels for the test to check. The
// object is drawn at its place in its parent, the parent taken as the logical frame (as the
// layers of the layer tree are), and given back to its parent afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/gpu/BitmapData.h"

namespace platform {
class DisplayObject;
class GpuContext;
}

namespace testsupport {

// Make it before the pictures it draws: textures go to the GPU context current when they are made.
class Snapshot {
public:
    // A picture of `area` (logical units; the 714 × 1280 frame by default) at `scale` pixels a unit.
    explicit Snapshot(platform::Rectangle area = {0, 0, 714, 1280}, double scale = 0.5, unsigned background = 0x507090);
    ~Snapshot();

    platform::BitmapData take(platform::DisplayObject& object, const std::string& name);
    // Several objects in one picture, the first at the bottom (a scene's background and
    // foreground roots: the play with what stands over it).
    platform::BitmapData take(const std::vector<platform::DisplayObject*>& objects, const std::string& name);
    // How many pixels of the picture are the missing-picture placeholder's pure red.
    static int placeholderPixels(const platform::BitmapData& picture);
    // The pixel under a logical point of the last picture, 0xRRGGBB.
    unsigned at(const platform::BitmapData& picture, double x, double y) const;

private:
    platform::Rectangle area_;
    double scale_;
    unsigned background_;
    std::unique_ptr<platform::GpuContext> gpu_;
};

}  // namespace testsupport
