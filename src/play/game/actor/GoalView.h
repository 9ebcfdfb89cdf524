// GoalView: the endless goal line: two copies of the goal picture side by side that stay round
// the screen's centre line and shift sideways with the world, repeating with the picture's width.
#pragma once

#include <memory>

#include "game/actor/Actor.h"
#include "game/actor/IGoalView.h"

namespace rabbit {

class GoalData;
class IPicture;

class GoalView : public Actor, public IGoalView {
public:
    static constexpr const char* PICTURE = "OBJ_GOAL_01$";
    // How far the two copies overlap.
    static constexpr double MARGIN = 4;

    explicit GoalView(GoalData& data);

    void initialize() override;
    void main() override;
    // The default placement, then shown exactly while the goal's view rectangle meets the view.
    void draw() override;

    // The goal picture's width (0 for pictures that draw nothing).
    double pictureWidth() const { return width_; }
    IPicture* image() const { return image_.get(); }
    IPicture* copyImage() const { return copyImage_.get(); }

private:
    GoalData* data_;
    std::shared_ptr<IPicture> image_, copyImage_;
    double width_ = 0;
};

}  // namespace rabbit
