/*
 * Builds a backdrop of display objects once, in the constructor, and afterwards only moves parts
 * of it. The metadata's cave flag picks one of two layouts and is tested again in the later calls,
 * because the other layout's members stay null. In the open sky update() drifts the cloud rows. In
 * the cave scroll() gathers the world's movement in scrollOffset_ and update() puts the tiles
 * there, so a scroll made after update() shows one step later.
 */
#include "game/actor/water/SkyReflection.h"

#include "display/CustomBlendMode.h"
#include "game/level/LevelMedia.h"

namespace rabbit {

namespace {

// The play's pictures are display objects; the media's blank stand-in (no asset group at all)
// is not, and then a transparent quad of no size keeps the layout whole.
std::shared_ptr<platform::DisplayObject> displayed(const std::shared_ptr<IPicture>& picture) {
    // Both branches return an object, even for a null picture, so the builders can use the result
    // without a null test.
    if (auto object = std::dynamic_pointer_cast<platform::DisplayObject>(picture)) return object;
    return std::make_shared<platform::Sprite>();
}

std::shared_ptr<platform::DisplayObject> clip(const std::string& name) { return displayed(LevelMedia::get().getClip(name)); }
std::shared_ptr<platform::DisplayObject> image(const std::string& name) {
    return displayed(LevelMedia::get().getImage(name, 0));
}

// The picture's own size, whatever its pivot.
platform::Rectangle ownBounds(const platform::DisplayObject& object) { return object.getBounds(&object); }

}  // namespace

SkyReflection::SkyReflection(std::string areaId, const TimeZone* timezone, const LevelMetadata& metadata)
    : areaId_(std::move(areaId)), timezone_(timezone), metadata_(metadata) {
    setTouchable(false);
    if (metadata_.bgIsCave)
        buildCave();
    else
        buildSky();
}

void SkyReflection::buildSky() {
    bg_ = clip(SKY);
    bg_->setPivot(0, 0);
    bg_->setPosition(0, 0);
    addChild(bg_);
    if (metadata_.bgHasSun) {
        sun_ = clip(SUN);
        sun_->setPosition(SUN_X, SUN_Y);
        sun_->setScale(SUN_SCALE);
        addChild(sun_);
    }
    if (metadata_.bgHasClouds) {
        for (std::size_t row = 0; row < cloudRows_.size(); ++row) {
            auto container = std::make_shared<platform::Sprite>();
            // Copies one period apart keep the row filled while it slides left by up to a period:
            // in the first row they stand at 0, 50 and 100.
            for (int copy = 0; copy < 3; ++copy) {
                auto cloud = clip(CLOUDS[row]);
                cloud->setX(CLOUD_CYCLE_WIDTH_LIST[row] * copy);
                cloud->setScale(CLOUD_SCALE_LIST[row]);
                container->addChild(cloud);
            }
            container->setPosition(0, CLOUD_Y_LIST[row]);
            cloudRows_[row] = container;
            addChild(container);
        }
    }
}

void SkyReflection::buildCave() {
    scrollOffset_ = {0, 0};
    caveBg_ = std::make_shared<platform::Sprite>();
    for (int k = 0; k < 9; ++k) {
        auto tile = image(SKY);
        const platform::Rectangle size = ownBounds(*tile);
        const int column = k % 3, row = k / 3;
        // k = 4 gives column 1 and row 1, so the centre tile lies at (0, 0) with eight tiles
        // around it. For a tile 100 wide the columns stand at -97, 0 and 97.
        tile->setPosition((size.width - PADDING) * (column - 1), (size.height - PADDING) * (row - 1));
        caveBg_->addChild(tile);
        if (k == 4) mainCaveImage_ = tile;
    }
    addChild(caveBg_);
    const platform::Rectangle centre = ownBounds(*mainCaveImage_);
    caveGradation_ = image(CAVE_GRADATION);
    caveGradation_->setBlendMode(CustomBlendMode::CUSTOM_MULTIPLY);
    caveGradation_->setPivot(0, 0);
    caveGradation_->setPosition(0, 0);
    caveGradation_->setWidth(centre.width);
    caveGradation_->setHeight(centre.height);
    addChild(caveGradation_);
}

platform::Rectangle SkyReflection::getBackgroundRectangle() const {
    const platform::DisplayObject* picture = metadata_.bgIsCave ? mainCaveImage_.get() : bg_.get();
    return picture ? picture->getBounds(this) : platform::Rectangle();
}

void SkyReflection::update() {
    if (metadata_.bgIsCave) {
        caveBg_->setPosition(scrollOffset_.x, scrollOffset_.y);
        return;
    }
    if (!metadata_.bgHasClouds) return;
    for (std::size_t row = 0; row < cloudRows_.size(); ++row) {
        platform::Sprite& container = *cloudRows_[row];
        container.setX(container.x() - CLOUD_VELOCITY_LIST[row]);
        // Going back one period puts each copy where its neighbour stood, which hides the jump.
        // The first row, at 0.05 per step, passes -50 after about 1000 steps and returns close to
        // 0.
        if (container.x() < -CLOUD_CYCLE_WIDTH_LIST[row]) container.setX(container.x() + CLOUD_CYCLE_WIDTH_LIST[row]);
    }
}

void SkyReflection::scroll(double x, double y) {
    // The open sky stands still: only its clouds move, by their drift.
    if (!metadata_.bgIsCave) return;
    scrollOffset_.x -= CAVE_PARALLAX * x;
    scrollOffset_.y -= CAVE_PARALLAX * y;
    // One correction per axis keeps the offset within half a tile of zero, provided a step moves
    // it by no more than a whole tile: at width 100, -51 becomes 49.
    const platform::Rectangle tile = ownBounds(*mainCaveImage_);
    // The wrap period is the whole tile, not the spacing of the overlapping tiles.
    if (scrollOffset_.x < -tile.width / 2)
        scrollOffset_.x += tile.width;
    else if (scrollOffset_.x > tile.width / 2)
        scrollOffset_.x -= tile.width;
    if (scrollOffset_.y < -tile.height / 2)
        scrollOffset_.y += tile.height;
    else if (scrollOffset_.y > tile.height / 2)
        scrollOffset_.y -= tile.height;
}

}  // namespace rabbit
