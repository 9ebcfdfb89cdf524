/*
 * Draws a curtain with a round window by stretching one hole texture over a view-sized mask image.
 * The setters only store a number and call update(), which recomputes the mask's texture
 * coordinates and the shadow from all three values, so they may be called in any order. The mask
 * image itself stays put at view size.
 */
#include "scene/TransitionHole.h"

#include <algorithm>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/PixelMaskDisplayObject.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"
#include "display/Curtain.h"

namespace rabbit {

TransitionHole::TransitionHole() {
    if (!SystemAssets::assets) throw platform::Error::named("IllegalOperationError", "[TransitionHole] the iris needs the system group");
    const AppInfo::View view = AppInfo::view();
    container_ = std::make_shared<platform::PixelMaskDisplayObject>(MASK_SCALE);
    pattern_ = std::make_shared<Curtain>();
    circle_ = std::make_shared<platform::Image>(SystemAssets::assets->getTexture(SystemAssets::TEXTURE_HOLE));
    circle_->setSize(view.width, view.height);
    container_->setPixelMask(circle_);
    pattern_->setX(0);
    container_->addChild(pattern_);
    container_->setX(view.x);
    shadow_ = SystemAssets::assets->getImage(SHADOW);
    addChild(shadow_);
    addChild(container_);
    addEventListener(platform::DisplayEvents::REMOVED_FROM_STAGE, [this](platform::Event& e) {
        // Only the removal of the hole itself disposes it, not an event whose target is another
        // object.
        if (e.target() == this) dispose();
    });
    // The size is still 0 here, so the iris starts closed.
    update();
}

void TransitionHole::setPosX(double v) {
    _posX = v;
    update();
}

void TransitionHole::setPosY(double v) {
    _posY = v;
    update();
}

void TransitionHole::setSize(double v) {
    _size = v;
    update();
}

void TransitionHole::update() {
    const AppInfo::View view = AppInfo::view();
    const double w = view.width, h = view.height;
    if (_size > 0) {
        // The texture's unit square spans a square of side `size` around the hole's centre; the
        // texture is not repeated, so its opaque edges go on outside that square.
        const double left = -(_posX + w / 2 - _size / 2) / _size;
        // With a view 640 wide, posX 0 and size 320, left is -0.5 and right 1.5, so the texture
        // spans x 160 to 480.
        const double top = -(_posY - _size / 2) / _size;
        const double right = left + w / _size, bottom = top + h / _size;
        circle_->setTexCoords(0, left, top);
        circle_->setTexCoords(1, right, top);
        circle_->setTexCoords(2, left, bottom);
        circle_->setTexCoords(3, right, bottom);
    } else {
        // Closed: every corner samples the opaque corner texel, and nothing divides by 0.
        for (int i = 0; i < 4; ++i) circle_->setTexCoords(i, 0, 0);
    }
    // The shadow's shift grows with the hole up to size 50, then stays at 10; size 20 gives 4.
    const double d = std::min(_size / 5, SHADOW_OFFSET);
    shadow_->setPosition(view.x + view.width / 2 + _posX + d, _posY + d);
    shadow_->setScale(_size / 100);
}

}  // namespace rabbit
