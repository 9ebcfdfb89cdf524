// GoalData: the goal line: its position and height, the rectangle in which its view must
// exist, and the goal effect of a clear.
#pragma once

#include <nlohmann/json.hpp>

#include "game/level/Rect.h"

namespace rabbit {

class IGoalView;

class GoalData {
public:
    // The depth beyond the goal line within which a rabbit coming down makes one more hop.
    static constexpr double ONE_MORE_JUMP_BORDER = 90;
    // How far below the line the view rectangle reaches.
    static constexpr double VIEW_BOTTOM_MARGIN = 30;
    // How far above the goal view the goal effect is placed.
    static constexpr double EFFECT_OFFSET_Y = 60;
    static constexpr double SCREEN_HEIGHT = 1280;
    static constexpr double AREA_WIDTH = 960;

    // Copies "px", "py", "x", "y", "z" and "height" from the data; a value that is not a
    // number is an error naming the key.
    explicit GoalData(const nlohmann::json* data = nullptr);
    explicit GoalData(const nlohmann::json& data) : GoalData(&data) {}

    double top() const { return z - height; }
    void update(int frame);
    void scroll(double vx, double vy);
    void bind(IGoalView& view) { view_ = &view; }
    // The bound view vanishes and is forgotten.
    void unbind();
    bool isVisible() const { return view_ != nullptr; }
    IGoalView* view() const { return view_; }

    Rect getAreaRect() const;
    Rect getViewRect() const;
    Rect getScreenViewSize() const { return getViewRect(); }
    // The goal ground effect at the effect x, added through the goal view (which must be shown).
    void playEffect(double effectX);

    double px = 0;
    double py = 0;
    double x = 0;
    double y = 0;
    double z = 0;
    double height = 10;

private:
    IGoalView* view_ = nullptr;
};

}  // namespace rabbit
