// Level: the run-time level of one stage play. It builds its steps from the level file, shows
// and hides the step groups as they cross the screen, moves every step on one frame counter,
// shows the goal line when it comes near, and answers which step is under an actor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/level/Point.h"

namespace rabbit {

class GameNode;
class GameProgressSaveData;
class GoalData;
class IActor;
class IActorManager;
class IRabbitGameBody;
class LevelData;
class LevelMetadata;
class StepData;

class Level {
public:
    // The screen runs from y 0 at the top to this at the bottom.
    static constexpr double SCREEN_BOTTOM = 1280;

    // Takes the game body and its actor manager; nothing is read yet.
    explicit Level(IRabbitGameBody& gameBody);
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // The build: reads the level, sorts the groups, hands every step its game body, metadata
    // and configuration, places the sharks and, with a suspended-play record, restores the
    // saved step states and the frame counter. No group is shown before the first update.
    // A map without start or goal is an error naming the level and "map"; errors of the
    // reading pass on unchanged.
    void generateSequence(const nlohmann::json& levelObject, double targetTime,
                          const GameProgressSaveData* record = nullptr, const std::string& levelName = "level");
    // The same for a game node: its target time, and its id names the level in errors.
    void generateSequence(const nlohmann::json& levelObject, const GameNode& node,
                          const GameProgressSaveData* record = nullptr);

    // One fixed step: groups enter and leave the screen, every step moves and runs its
    // behaviour, the goal follows, the frame counter advances unless locked, the goal view
    // comes or goes.
    void update();
    // The camera moved by (vx, vy).
    void scroll(double vx, double vy);

    double targetTime() const;
    StepData* getBeginStep() const;
    // The first solid step, in group and step order, that contains the actor.
    StepData* getUnderStep(const IActor& actor) const;
    std::vector<StepData*> getGhostTouchingSteps(const IActor& actor) const;
    GoalData* getGoal() const;
    const LevelMetadata& getMetadata() const;
    StepData* getStepFromUniqueId(std::int32_t id) const;
    // The point less the start step's current position.
    Point getAbsoluteCoord(Point point) const;
    std::int32_t getFrame() const { return frame_; }
    // Every step, in the order of getUnderStep.
    const std::vector<StepData*>& getAllSteps() const { return allSteps_; }
    // The play is over: every behaviour's animations end and each step's behaviour becomes one
    // that does nothing (views still in the actor manager keep drawing and sorting), and the
    // level and its steps let go of the game body and its actor manager. Updates afterwards do
    // nothing. Safe before or after the actor manager's own disposal.
    void dispose();

    LevelData* levelData() const { return data_.get(); }
    // Whether the group at that place of the entry order is shown (its steps have views).
    bool isGroupShown(std::size_t index) const;
    std::size_t readHead() const { return readHead_; }
    std::size_t readTail() const { return readTail_; }
    const std::vector<std::size_t>& reverseSteps() const { return reverseSteps_; }

    bool lock = false;
    bool lockByIce = false;

private:
    void settleGroups();
    void showGroup(std::size_t index);
    void hideGroup(std::size_t index);
    void settleGoalView();

    // Null once the level is disposed: the play it belonged to has ended.
    IRabbitGameBody* gameBody_;
    IActorManager* actors_;
    std::unique_ptr<LevelData> data_;
    std::vector<std::size_t> reverseSteps_;
    std::size_t readHead_ = 0;
    std::size_t readTail_ = 0;
    std::int32_t frame_ = 0;
    std::vector<StepData*> allSteps_;
    std::unordered_map<std::int32_t, StepData*> byUniqueId_;
    // The goal-line lights stay until the play ends: one is enough however often the goal
    // view comes back.
    bool goalLightAdded_ = false;
};

}  // namespace rabbit
