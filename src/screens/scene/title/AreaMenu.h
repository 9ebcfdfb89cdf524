// AreaMenu: the title's area select: one board per area the player may enter, hanging from a
// rope; the row is dragged sideways, runs on, springs back at its ends, and every board swings
// with the row's acceleration. A tap on a board chooses that area.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "input/TouchInput.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "scene/title/rabbit/TitleAnimationLogic.h"
#include "stage/StageTree.h"
#include "ui/utils/InertiaScroll.h"

namespace rabbit {

class AreaMenuBoard;
class NodeRecordSource;

class AreaMenu : public platform::Sprite {
public:
    static constexpr const char* LOCKED = "locked";
    static constexpr const char* AUTO_SCROLL = "autoScroll";
    static constexpr const char* SCROLLABLE = "scrollable";
    static constexpr const char* AREA_SELECTED = "areaSelected";
    // Raised to the title rabbit while the row is dragged: the notices it listens for.
    static constexpr const char* DRAG_BEGAN = TitleAnimationLogic::AREA_MENU_BEGAN;
    static constexpr const char* DRAG_MOVED = TitleAnimationLogic::AREA_MENU_MOVED;
    static constexpr const char* DRAG_ENDED = TitleAnimationLogic::AREA_MENU_ENDED;

    static constexpr double BOARD_MARGIN = 280;
    static constexpr double BOARD_SWING_ANGLE_MAX = 40;
    static constexpr double BOARD_SWING_BACK_K = 0.06;
    static constexpr double BOARD_SWING_SLOWDOWN = 0.85;
    static constexpr double BOARD_MOVING_SWING_RATE = 0.08;
    static constexpr double BOARD_Z_SWING = 0.1;
    static constexpr double CENTERIZE_RATE = 0.1;
    // A finger that travels farther than this drags the row instead of pressing a board.
    static constexpr double DRAG_START_DISTANCE = 20;
    // A drag moves only when the finger travelled more than this since the previous frame.
    static constexpr double DRAG_MOVE_DISTANCE = 1;
    // A flung row slows by this factor a frame; an overshoot closes by this part a frame.
    static constexpr double INERTIA_SLOWDOWN = InertiaScroll::SLOWDOWN;
    static constexpr double OVERSHOOT_RETURN = InertiaScroll::OVERSHOOT_RETURN;
    // The rope's sag and the boards' shrink along it.
    static constexpr double BOARD_Y = 40;
    static constexpr double SAG_RATE = 0.0005;
    static constexpr double SHRINK_DISTANCE = 1000;
    static constexpr double SCREEN_HEIGHT = 1280;

    AreaMenu();
    ~AreaMenu() override;

    // Builds a board for every area, in ascending index; until then update and updateView do
    // nothing.
    void init(std::vector<StageTree::AreaPtr> selectableAreas, const NodeRecordSource& player);
    // The state's work for one frame.
    void update();
    // Places, scales, turns and stacks the boards.
    void updateView();
    void changeState(const std::string& state);
    const std::string& state() const { return state_; }

    double scrollOffset() const { return s_; }
    // Leaves the previous frame's offset alone, so the swing feels the jump.
    void setScrollOffset(double value) { s_ = value; }
    void setScrollOffsetWithoutSwing(double value) { s_ = p_ = value; }
    static double getScrollOffsetForAreaId(int index) { return index * BOARD_MARGIN; }
    void setScrollByAreaId(int index) { setScrollOffsetWithoutSwing(getScrollOffsetForAreaId(index)); }
    double getMaxOffset() const;
    double scrollVelocity() const { return v_; }
    double swingAngle() const { return a_; }
    void setSwingAngle(double degrees) { a_ = degrees; }
    bool dragging() const { return dragging_; }
    int selectedIndex() const { return selectedIndex_; }

    const std::vector<StageTree::AreaPtr>& areas() const { return areas_; }
    const std::vector<std::shared_ptr<AreaMenuBoard>>& boards() const { return boards_; }
    const std::shared_ptr<platform::Sprite>& boardContainer() const { return boardContainer_; }

    void dispose() override;

private:
    void swing();
    void scrollByTouch();
    void centerize();
    void setBoardsTouchable(bool touchable);
    void onSelectWorld(platform::Event& event);

    std::vector<StageTree::AreaPtr> areas_;
    std::vector<std::shared_ptr<AreaMenuBoard>> boards_;
    std::shared_ptr<platform::Quad> dragSurface_;
    std::shared_ptr<platform::DisplayObject> rope_;
    std::shared_ptr<platform::Sprite> boardContainer_;
    std::unique_ptr<TouchInput> input_;
    // Offset now and at the previous frame, the previous frame's change, the velocity.
    double s_ = 0, p_ = 0, d_ = 0, v_ = 0;
    // Swing angle in degrees and its velocity.
    double a_ = 0, w_ = 0;
    std::string state_ = LOCKED;
    bool dragging_ = false;
    int selectedIndex_ = -1;
};

}  // namespace rabbit
