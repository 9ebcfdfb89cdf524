#include "support/kit/Snapshot.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "support/TestSupport.h"

namespace testsupport {

Snapshot::Snapshot(platform::Rectangle area, double scale, unsigned background)
    : area_(area), scale_(scale), background_(background),
      gpu_(platform::GpuContext::createHeadless(int(area.width * scale + 0.5), int(area.height * scale + 0.5))) {}

Snapshot::~Snapshot() = default;

platform::BitmapData Snapshot::take(platform::DisplayObject& object, const std::string& name) {
    auto holder = std::make_shared<platform::Sprite>();
    holder->setScale(scale_);
    holder->setPosition(-area_.x * scale_, -area_.y * scale_);
    auto backdrop = holder->addChild(std::make_shared<platform::Quad>(area_.width, area_.height, background_));
    backdrop->setPosition(area_.x, area_.y);
    // The object goes into the picture in its parent's place, then back where it was.
    auto self = object.shared_from_this();
    platform::DisplayObjectContainer* parent = object.parent();
    const int index = parent ? parent->getChildIndex(&object) : -1;
    auto inner = holder->addChild(std::make_shared<platform::Sprite>());
    inner->addChild(self);
    {
        platform::DisplayTree tree(gpu_.get(), holder, platform::Rectangle(0, 0, area_.width * scale_, area_.height * scale_));
        tree.start();
        gpu_->clear(0, 0, 0, 1);
        tree.render();
    }
    gpu_->screenshot(screenshotPath(name).string());
    platform::BitmapData picture = gpu_->readBackBuffer();
    inner->removeChild(&object);
    if (parent) parent->addChildAt(self, index);
    return picture;
}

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
