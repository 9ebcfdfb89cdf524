/*
 * Draws live display objects into an off-screen GPU context and hands back the pixels. The
 * constructor fixes the picture's size from area and scale. take() borrows the objects from their
 * parents into a temporary holder that shifts and scales the area to the picture's corner, renders
 * one frame, saves it, reads it back and returns the objects. at() repeats the same mapping for a
 * single point.
 */
#include "support/kit/Snapshot.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "support/TestSupport.h"

namespace testsupport {

// Adding 0.5 before the cut to int rounds to the nearest pixel: 714 x 1280 at scale 0.5 gives 357
// x 640.
Snapshot::Snapshot(platform::Rectangle area, double scale, unsigned background)
    : area_(area), scale_(scale), background_(background),
      gpu_(platform::GpuContext::createHeadless(int(area.width * scale + 0.5), int(area.height * scale + 0.5))) {}

Snapshot::~Snapshot() = default;

platform::BitmapData Snapshot::take(platform::DisplayObject& object, const std::string& name) { return take({&object}, name); }

platform::BitmapData Snapshot::take(const std::vector<platform::DisplayObject*>& objects, const std::string& name) {
    auto holder = std::make_shared<platform::Sprite>();
    holder->setScale(scale_);
    holder->setPosition(-area_.x * scale_, -area_.y * scale_);
    auto backdrop = holder->addChild(std::make_shared<platform::Quad>(area_.width, area_.height, background_));
    backdrop->setPosition(area_.x, area_.y);
    // Each object goes into the picture in its parent's place, then back where it was.
    struct Borrowed {
        std::shared_ptr<platform::DisplayObject> self;
        platform::DisplayObjectContainer* parent;
        int index;
    };
    std::vector<Borrowed> borrowed;
    for (platform::DisplayObject* object : objects) {
        platform::DisplayObjectContainer* parent = object->parent();
        // The index must be read before the next line moves the object out; -1 marks an object
        // without a parent.
        borrowed.push_back({object->shared_from_this(), parent, parent ? parent->getChildIndex(object) : -1});
        holder->addChild(std::make_shared<platform::Sprite>())->addChild(borrowed.back().self);
    }
    {
        platform::DisplayTree tree(gpu_.get(), holder, platform::Rectangle(0, 0, area_.width * scale_, area_.height * scale_));
        tree.start();
        gpu_->clear(0, 0, 0, 1);
        tree.render();
    }
    gpu_->screenshot(screenshotPath(name).string());
    platform::BitmapData picture = gpu_->readBackBuffer();
    // Goes backwards because each index was read with the earlier objects already gone. Siblings A
    // and B both record 0; putting back B, then A, restores A, B, while the forward order would
    // swap them.
    for (auto it = borrowed.rbegin(); it != borrowed.rend(); ++it) {
        it->self->removeFromParent();
        if (it->parent) it->parent->addChildAt(it->self, it->index);
    }
    return picture;
}

// The picture must come from this Snapshot, whose area and scale are used. With the default ones,
// (357, 640) reads pixel (178, 320).
unsigned Snapshot::at(const platform::BitmapData& picture, double x, double y) const {
    return picture.getPixel32(int((x - area_.x) * scale_), int((y - area_.y) * scale_)) & 0xFFFFFF;
}

int Snapshot::placeholderPixels(const platform::BitmapData& picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) n += (picture.getPixel32(x, y) & 0xFFFFFF) == 0xFF0000;
    return n;
}

}  // namespace testsupport
