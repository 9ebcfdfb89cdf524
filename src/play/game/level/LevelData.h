// LevelData: a level as read from its file: target time, metadata, configuration list, step
// groups and goal, filled through a build cursor that gives every step its place and unique id.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/level/GoalData.h"
#include "game/level/LevelConfigData.h"
#include "game/level/LevelMetadata.h"
#include "game/level/StepGroup.h"

namespace rabbit {

class LevelData {
public:
    // A group added at offset 0 comes to lie with its bottom on this line.
    static constexpr double START_Y = 960;
    // Where the cursor stands after the start group, and the margin it then takes.
    static constexpr double AFTER_START_Y = 900;
    static constexpr double AFTER_START_MARGIN = 120;

    LevelData() = default;
    LevelData(const LevelData&) = delete;
    LevelData& operator=(const LevelData&) = delete;

    double targetTime = 0;
    LevelMetadata metadata;
    std::vector<LevelConfigData> configs;

    // The groups in the order they were closed, until the run-time level sorts them.
    std::vector<StepGroup>& sequence() { return sequence_; }
    const std::vector<StepGroup>& sequence() const { return sequence_; }
    GoalData* goal() const { return goal_.get(); }

    // The start group: one "begin" step at offset 0, closed; then the cursor at (0, 900) with a
    // margin of 120.
    void begin();
    // Opens a group ("beginGroupが多重に呼ばれました" when one is open).
    void beginGroup();
    // Adds a step to the open group; data receives "px", "py" and "uniqueId" and keeps them.
    StepData& addStep(const std::string& type, double offsetX, double offsetY, nlohmann::json& data);
    // Closes the group: it moves up by half its height and the cursor by its height.
    void endGroup();
    // Makes the goal at the cursor ("endGroupを呼ばずにsetGoalが呼ばれました" with a group open).
    void setGoal(double offsetY, nlohmann::json& data);
    void offset(double vx, double vy = 0);
    void m(double value) { margin_ = value; }
    // Adds the height of the last closed group to the cursor y.
    void overlap();

    double cursorX() const { return px_; }
    double cursorY() const { return py_; }
    bool hasOpenGroup() const { return currentGroup_.has_value(); }

private:
    std::vector<StepGroup> sequence_;
    std::unique_ptr<GoalData> goal_;
    double px_ = 0;
    double py_ = START_Y;
    double margin_ = 0;
    std::int32_t uniqueIdCounter_ = 0;
    std::optional<StepGroup> currentGroup_;
};

}  // namespace rabbit
