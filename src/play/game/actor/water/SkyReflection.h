// SkyReflection: the picture a stage's water mirrors: an open sky with an optional sun and up to
// three rows of drifting clouds, or the tiled ceiling of a cave that moves slowly with the world.
// A plain container that is never on a display tree: the water draws it into its own textures
// through a transform of its own, steps it once per fixed step and hands it the world's scroll.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "game/level/LevelMetadata.h"
#include "platform/display/Geometry.h"
#include "platform/display/Sprite.h"

namespace rabbit {

class TimeZone;

class SkyReflection : public platform::Sprite {
public:
    // Overlap of neighbouring cave tiles.
    static constexpr double PADDING = 3;
    static constexpr double SUN_X = 40, SUN_Y = 40;
    static constexpr double SUN_SCALE = 0.3;
    // Far, middle and near cloud rows: their y, leftward drift per step, the spacing of their
    // copies (also their wrap period) and the scale of their pictures.
    static constexpr std::array<double, 3> CLOUD_Y_LIST{20, 50, 120};
    static constexpr std::array<double, 3> CLOUD_VELOCITY_LIST{0.05, 0.1, 0.175};
    static constexpr std::array<double, 3> CLOUD_CYCLE_WIDTH_LIST{50, 65, 90};
    static constexpr std::array<double, 3> CLOUD_SCALE_LIST{0.2, 0.2, 0.2};
    // The cave follows the world at this share of its scroll.
    static constexpr double CAVE_PARALLAX = 0.1;

    static constexpr const char* SKY = "OBJ_BACK_01$";
    static constexpr const char* SUN = "OBJ_BACK_SUN_01$";
    static constexpr std::array<const char*, 3> CLOUDS{"OBJ_BACK_CLOUD_01$", "OBJ_BACK_CLOUD_02$", "OBJ_BACK_CLOUD_03$"};
    static constexpr const char* CAVE_GRADATION = "OBJ_BACK_GRADATION_01$";

    // Builds the open sky or the cave from the play's pictures, as the metadata's flags say.
    SkyReflection(std::string areaId, const TimeZone* timezone, const LevelMetadata& metadata);

    // The sky picture's rectangle (the cave's centre tile, at its current offset), in the
    // container's own coordinates.
    platform::Rectangle getBackgroundRectangle() const;
    // Once per fixed step: the clouds drift, the cave takes its place.
    void update();
    // The world's scroll of this step (the amounts every actor subtracts from its position).
    void scroll(double x, double y);

    const std::string& areaId() const { return areaId_; }
    const TimeZone* timezone() const { return timezone_; }
    const LevelMetadata& metadata() const { return metadata_; }
    // The parts of the layout, null where the layout has none.
    platform::DisplayObject* bg() const { return bg_.get(); }
    platform::DisplayObject* sun() const { return sun_.get(); }
    platform::Sprite* cloudRow(std::size_t row) const { return cloudRows_.at(row).get(); }
    platform::Sprite* caveBg() const { return caveBg_.get(); }
    platform::DisplayObject* mainCaveImage() const { return mainCaveImage_.get(); }
    platform::DisplayObject* caveGradation() const { return caveGradation_.get(); }
    const platform::Point& scrollOffset() const { return scrollOffset_; }

private:
    void buildSky();
    void buildCave();

    std::shared_ptr<platform::DisplayObject> bg_;
    std::shared_ptr<platform::DisplayObject> sun_;
    std::array<std::shared_ptr<platform::Sprite>, 3> cloudRows_;
    std::shared_ptr<platform::Sprite> caveBg_;
    std::shared_ptr<platform::DisplayObject> mainCaveImage_;
    std::shared_ptr<platform::DisplayObject> caveGradation_;
    platform::Point scrollOffset_;
    std::string areaId_;
    const TimeZone* timezone_;
    LevelMetadata metadata_;
};

}  // namespace rabbit
