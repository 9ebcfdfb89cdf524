// AreaMenuBoard: one board of the title's area menu: the area's icon, its name and how much of it
// is cleared, pressed and chosen by a touch, and nodding when it has been chosen.
#pragma once

#include <memory>
#include <string>

#include "platform/display/Sprite3D.h"
#include "ui/design/DesignedSprite.h"

namespace rabbit {

class AreaMenuBoard : public platform::Sprite3D {
public:
    // The chosen area, bubbling to the menu and the scene; its data is a JSON object whose
    // PARAM_AREA_ID holds the area id.
    static constexpr const char* SELECT_WORLD = "select_world";
    static constexpr const char* PARAM_AREA_ID = "areaId";
    // The nod after a choice: pulled back to upright, slowly damped.
    static constexpr double Z_SWING_BACK_K = 0.04;
    static constexpr double Z_SWING_SLOWDOWN = 0.98;
    static constexpr double PRESSED_SCALE = 1.2;

    // progress: 0 to 1, shown as a whole percent, truncated.
    AreaMenuBoard(std::string areaId, double progress);

    const std::string& id() const { return areaId_; }
    // The whole percent a progress shows.
    static int percentOf(double progress);
    // Drops a press under way: a release then chooses nothing.
    void cancel();
    void setZSwing(double velocity) { zSwing_ = velocity; }
    double zSwing() const { return zSwing_; }
    bool pressed() const { return pressed_; }
    // One step of the nod.
    void update();

    const std::shared_ptr<DesignedSprite>& board() const { return board_; }
    const std::shared_ptr<platform::Sprite>& spriteBoard() const { return spriteBoard_; }
    const std::shared_ptr<platform::Sprite>& figure() const { return figure_; }

private:
    void onBoardTouch(platform::Event& event);

    std::string areaId_;
    std::shared_ptr<DesignedSprite> board_;
    std::shared_ptr<platform::Sprite> spriteBoard_;
    std::shared_ptr<platform::Sprite> figure_;
    bool pressed_ = false;
    double zSwing_ = 0;
};

}  // namespace rabbit
