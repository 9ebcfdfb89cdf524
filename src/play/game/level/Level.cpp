#include "game/level/Level.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "data/GameProgressSaveData.h"
#include "game/IRabbitGameBody.h"
#include "game/actor/IActorManager.h"
#include "game/actor/IGoalView.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/actor/IStepView.h"
#include "game/level/JsonConvert.h"
#include "game/level/LevelBuilder.h"
#include "game/level/LevelData.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "platform/runtime/Error.h"
#include "stage/GameNode.h"

namespace rabbit {

namespace {

// A rectangle made of numbers beyond range (a step of infinite size) has no place: it sorts
// last, where the cursors never reach it, instead of breaking the sort.
double sortKey(double v) { return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v; }

}  // namespace

Level::Level(IRabbitGameBody& gameBody) : gameBody_(&gameBody), actors_(&gameBody.actors()) {}

Level::~Level() = default;

void Level::generateSequence(const nlohmann::json& levelObject, double targetTime, const GameProgressSaveData* record,
                             const std::string& levelName) {
    data_ = LevelBuilder::getLevelFromMapData(levelObject, JsonConvert::toInt(targetTime), levelName);
    if (!data_) {
        throw platform::Error("level " + levelName + ": map: no start (\"begin\") or no goal (\"goal\") record");
    }
    auto& groups = data_->sequence();

    // Entry order: the group reaching lowest on the screen first. Stable, so equal bottoms keep
    // the file order and a build is the same every time.
    std::stable_sort(groups.begin(), groups.end(), [](const StepGroup& a, const StepGroup& b) {
        return sortKey(a.getGroupViewRect().bottom()) > sortKey(b.getGroupViewRect().bottom());
    });
    // Exit order: by whole-number view tops, the largest first.
    reverseSteps_.resize(groups.size());
    std::iota(reverseSteps_.begin(), reverseSteps_.end(), std::size_t{0});
    std::stable_sort(reverseSteps_.begin(), reverseSteps_.end(), [&groups](std::size_t a, std::size_t b) {
        return sortKey(std::trunc(groups[a].getGroupViewRect().top())) >
               sortKey(std::trunc(groups[b].getGroupViewRect().top()));
    });

    allSteps_.clear();
    byUniqueId_.clear();
    for (auto& g : groups) {
        for (const auto& s : g.steps()) {
            allSteps_.push_back(s.get());
            byUniqueId_.emplace(s->uniqueId, s.get());
        }
    }

    for (StepData* step : allSteps_) {
        step->gameBody = gameBody_;
        IStepBehavior& b = step->behavior();
        b.setMetadata(data_->metadata);
        b.setConfigs(data_->configs);
        b.assosiateWithOthers(*data_);
        if (step->type() == StepData::TYPE_SHARK) {
            auto shark = gameBody_->actorFactory().newShark();
            shark->setX(step->px);
            shark->setY(step->py);
            actors_->addObject(std::move(shark));
        }
        if (record && record->hasStepStatus(step->uniqueId)) b.setDataOnLoad(record->getStepStatus(step->uniqueId));
    }
    if (record) frame_ = record->frame;
}

void Level::generateSequence(const nlohmann::json& levelObject, const GameNode& node,
                             const GameProgressSaveData* record) {
    generateSequence(levelObject, node.targetTime, record, node.nodeId);
}

void Level::update() {
    if (!gameBody_ || !data_) return;
    settleGroups();
    for (auto& g : data_->sequence()) g.update(frame_);
    GoalData* goal = data_->goal();
    goal->update(frame_);
    if (!lock && !lockByIce) ++frame_;
    settleGoalView();
}

void Level::settleGroups() {
    auto& groups = data_->sequence();
    const std::size_t n = groups.size();
    // One group moves per rule; entering is tried before leaving, so a group that one camera
    // move carries across the whole screen is shown and hidden again in this same update.
    for (;;) {
        if (readHead_ < n && groups[readHead_].getGroupViewRect().bottom() >= 0) {
            showGroup(readHead_);
            ++readHead_;
        } else if (readTail_ > 0 && groups[reverseSteps_[readTail_ - 1]].getGroupViewRect().top() < SCREEN_BOTTOM) {
            showGroup(reverseSteps_[readTail_ - 1]);
            --readTail_;
        } else if (readHead_ > 0 && groups[readHead_ - 1].getGroupViewRect().bottom() < 0) {
            hideGroup(readHead_ - 1);
            --readHead_;
        } else if (readTail_ < n && groups[reverseSteps_[readTail_]].getGroupViewRect().top() > SCREEN_BOTTOM) {
            hideGroup(reverseSteps_[readTail_]);
            ++readTail_;
        } else {
            break;
        }
    }
}

bool Level::isGroupShown(std::size_t index) const {
    if (index < readHead_) {
        for (std::size_t i = readTail_; i < reverseSteps_.size(); ++i) {
            if (reverseSteps_[i] == index) return true;
        }
    }
    return false;
}

void Level::showGroup(std::size_t index) {
    for (const auto& s : data_->sequence()[index].steps()) {
        // The view binds itself to the step as it is made, and builds its picture when added.
        actors_->addObject(gameBody_->actorFactory().newStepView(*s));
    }
}

void Level::hideGroup(std::size_t index) {
    for (const auto& s : data_->sequence()[index].steps()) s->unbind();
}

void Level::settleGoalView() {
    GoalData* goal = data_->goal();
    if (!goal->isVisible()) {
        if (goal->getViewRect().bottom() >= 0) {
            actors_->addObject(gameBody_->actorFactory().newGoalView(*goal));
            if (!goalLightAdded_) {
                actors_->addObject(gameBody_->actorFactory().newGoalLineLight(goal->y));
                goalLightAdded_ = true;
            }
        }
    } else if (goal->getViewRect().top() > SCREEN_BOTTOM) {
        goal->unbind();
    }
}

void Level::scroll(double vx, double vy) {
    if (!data_) return;
    for (auto& g : data_->sequence()) g.scroll(vx, vy);
    data_->goal()->scroll(vx, vy);
}

double Level::targetTime() const { return data_ ? data_->targetTime : 0; }

StepData* Level::getBeginStep() const {
    if (!data_) return nullptr;
    for (const auto& g : data_->sequence()) {
        if (!g.steps().empty() && g.steps().front()->type() == StepData::TYPE_BEGIN) return g.steps().front().get();
    }
    return nullptr;
}

StepData* Level::getUnderStep(const IActor& actor) const {
    for (StepData* s : allSteps_) {
        if (!s->ghost && s->containsActor(actor)) return s;
    }
    return nullptr;
}

std::vector<StepData*> Level::getGhostTouchingSteps(const IActor& actor) const {
    std::vector<StepData*> out;
    for (StepData* s : allSteps_) {
        if (s->behavior().isTouchingGhost(actor)) out.push_back(s);
    }
    return out;
}

GoalData* Level::getGoal() const { return data_ ? data_->goal() : nullptr; }

const LevelMetadata& Level::getMetadata() const {
    static const LevelMetadata none;
    return data_ ? data_->metadata : none;
}

StepData* Level::getStepFromUniqueId(std::int32_t id) const {
    auto it = byUniqueId_.find(id);
    return it == byUniqueId_.end() ? nullptr : it->second;
}

Point Level::getAbsoluteCoord(Point point) const {
    StepData* begin = getBeginStep();
    if (!begin) return point;
    return {point.x - begin->x, point.y - begin->y};
}

void Level::dispose() {
    if (!gameBody_) return;
    // Nothing of the play may be touched by an animation or a late hook once the play is torn
    // down; views still in the actor manager find do-nothing behaviours.
    for (StepData* s : allSteps_) s->disposeBehavior();
    gameBody_ = nullptr;
    actors_ = nullptr;
}

}  // namespace rabbit
