/*
 * Stacks step groups upwards from a cursor at y 960, with y growing down the screen. Steps go in
 * between beginGroup and endGroup, and the goal only while no group is open; a call out of turn
 * throws before anything changes.
 */
#include "game/level/LevelData.h"

#include "platform/runtime/Error.h"

namespace rabbit {

void LevelData::begin() {
    beginGroup();
    nlohmann::json data = {{"motion", StepData::MOVE_STOP}};
    addStep(StepData::TYPE_BEGIN, 0, 0, data);
    endGroup();
    px_ = 0;
    py_ = AFTER_START_Y;
    margin_ = AFTER_START_MARGIN;
}

void LevelData::beginGroup() {
    if (currentGroup_) throw platform::Error("beginGroupが多重に呼ばれました");
    py_ -= margin_;
    currentGroup_.emplace();
}

StepData& LevelData::addStep(const std::string& type, double offsetX, double offsetY, nlohmann::json& data) {
    if (!currentGroup_) throw platform::Error("beginGroupを呼ばずにaddStepが呼ばれました");
    data["px"] = px_ + offsetX;
    data["py"] = py_ + offsetY;
    data["uniqueId"] = uniqueIdCounter_;
    auto step = std::make_unique<StepData>(type, data);
    // The id is taken only by a step that could be built.
    ++uniqueIdCounter_;
    StepData& added = *step;
    currentGroup_->add(std::move(step));
    return added;
}

void LevelData::endGroup() {
    if (!currentGroup_) throw platform::Error("beginGroupを呼ばすにendGroupが呼ばれました");
    // A step of height 40 placed at cursor y 900 spans 880 to 920; scrolling by 20 puts its bottom
    // on 900, and the cursor goes to 860.
    const double h = currentGroup_->getGroupRect().height;
    currentGroup_->scroll(0, h / 2);
    py_ -= h;
    sequence_.push_back(std::move(*currentGroup_));
    // A moved-from optional still holds a value, so without the reset the next beginGroup would
    // throw.
    currentGroup_.reset();
}

void LevelData::setGoal(double offsetY, nlohmann::json& data) {
    if (currentGroup_) throw platform::Error("endGroupを呼ばずにsetGoalが呼ばれました");
    py_ -= margin_;
    data["px"] = px_;
    data["py"] = py_ + offsetY;
    goal_ = std::make_unique<GoalData>(data);
}

void LevelData::offset(double vx, double vy) {
    px_ += vx;
    py_ += vy;
}

void LevelData::overlap() {
    if (!sequence_.empty()) py_ += sequence_.back().getGroupRect().height;
}

}  // namespace rabbit
