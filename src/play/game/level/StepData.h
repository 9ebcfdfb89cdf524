// StepData: one step of a level: its type and behaviour, rest position and motion path, current
// position, disc and height, tilt, item, ids, ghost flag and a small deferred state machine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/level/Point.h"
#include "game/level/Rect.h"

namespace rabbit {

class IActor;
class IItemView;
class IRabbitGameBody;
class IStepBehavior;
class IStepView;

class StepData {
public:
    static constexpr const char* TYPE_BEGIN = "begin";
    static constexpr const char* TYPE_NORMAL = "normal";
    static constexpr const char* TYPE_DIRT = "dirt";
    static constexpr const char* TYPE_CLOUD = "cloud";
    static constexpr const char* TYPE_SHARK = "shark";
    static constexpr const char* TYPE_SWITCH = "switch";
    static constexpr const char* TYPE_LIGHT = "light";
    static constexpr const char* TYPE_ROTATOR = "rotator";
    static constexpr const char* TYPE_WARP = "warp";
    static constexpr const char* TYPE_BREAKABLE = "breakable";
    static constexpr const char* TYPE_BREAKABLE_ICE = "breakableIce";
    static constexpr const char* TYPE_ICE = "ice";
    static constexpr const char* TYPE_TRAMPOLINE = "trampoline";
    static constexpr const char* TYPE_UPDRAFT = "updraft";
    static constexpr const char* TYPE_FLOWER = "flower";
    static constexpr const char* TYPE_SUMMON_FROG = "summonFrog";
    static constexpr const char* TYPE_SUMMON_JELLYFISH = "summonJellyfish";
    static constexpr const char* TYPE_SUMMON_SEAL = "summonSeal";
    static constexpr const char* TYPE_COLOR_SWITCH = "colorSwitch";
    static constexpr const char* TYPE_POLE = "pole";
    static constexpr const char* TYPE_MUSCIPULA = "muscipula";
    static constexpr const char* TYPE_DECORATION = "decoration";
    static constexpr const char* TYPE_GOAL = "goal";

    static constexpr const char* DECO_SMALL = "SMALL";
    static constexpr const char* DECO_MEDIUM = "MEDIUM";
    static constexpr const char* DECO_LARGE = "LARGE";

    static constexpr const char* ITEM_SKIM = "skim";
    static constexpr const char* ITEM_SKATE = "skate";
    static constexpr const char* ITEM_PESTLE = "pestle";
    static constexpr const char* ITEM_BALLOON = "balloon";
    static constexpr const char* ITEM_CLOUD = "cloud";

    static constexpr const char* MOVE_STOP = "stop";
    static constexpr const char* MOVE_VERTICAL = "vertical";
    static constexpr const char* MOVE_HORIZONTAL = "horizontal";
    static constexpr const char* MOVE_CIRCLE = "circle";
    static constexpr const char* MOVE_ARCH = "arch";
    static constexpr const char* MOVE_CRESCENT = "crescent";
    static constexpr const char* MOVE_FLEX_LINE = "flexLine";
    static constexpr const char* MOVE_FLEX_ARCH = "flexArch";
    static constexpr const char* MOVE_FREE_PATH = "freePath";

    // Half the design width: screen x of the play's x 0.
    static constexpr double SCREEN_CENTER_X = 357;
    // How much higher a step's view rectangle reaches for its floating item.
    static constexpr double ITEM_VIEW_MARGIN = 160;
    // How much higher the start step's view rectangle reaches.
    static constexpr double BEGIN_VIEW_MARGIN = 30;

    // Builds the step of that type; with data, every key naming a field is copied (converted to
    // the field's kind), then the behaviour reads its own keys. A type outside the step types
    // is the error "無効なtype(<type>)が指定されました"; a value that cannot stand for its field's
    // kind (an object for a number, a text for a list) is an error naming the key.
    explicit StepData(const std::string& type, const nlohmann::json* data = nullptr);
    StepData(const std::string& type, const nlohmann::json& data) : StepData(type, &data) {}
    ~StepData();
    StepData(const StepData&) = delete;
    StepData& operator=(const StepData&) = delete;

    // One fixed step: previous position, path position for the frame, the behaviour's onUpdate,
    // then a pending state change.
    void update(std::int32_t frame);
    // Deferred by default: the last request before the next update wins. A request for the
    // current state does nothing (unless canChangeToSameState) and leaves a pending one alone.
    void changeState(const std::string& state, bool immediately = false, bool canChangeToSameState = false);
    const std::optional<std::string>& currentState() const { return currentState_; }
    const std::optional<std::string>& pendingState() const { return pendingState_; }

    double top() const;
    bool isRespawnable() const;
    IItemView* itemView() const;
    IStepView* view() const { return view_; }
    void bind(IStepView& view);
    // The bound view vanishes and is forgotten.
    void unbind();
    // The appearance of a hidden step: opening effect, ghost off, spawn animation. Needs a view.
    void spawn();
    // The camera moved by (vx, vy).
    void scroll(double vx, double vy);

    double getAreaWidth() const;
    double getAreaHeight() const;
    Rect getAreaRect() const;
    Rect getViewRect() const;
    Rect getScreenViewSize() const;
    // Ground distance (y counts 1.5 times) from the current centre.
    double distance(double x, double y) const;
    bool contains(double x, double y) const;
    bool containsActor(const IActor& actor) const;
    double intersectActor(const IActor& actor) const;

    IStepBehavior& behavior() const { return *behavior_; }
    // The play is over: the behaviour's animations end and, from here on, behavior() is a
    // DisposedStepBehavior that does nothing; the step lets go of its game body. The disposed
    // behaviour itself is kept until the step goes, in case one of its own calls is running.
    void disposeBehavior();
    bool isBehaviorDisposed() const { return retiredBehavior_ != nullptr; }
    const std::string& type() const { return type_; }
    // The path position for a frame (without moving the step).
    Point positionAt(std::int32_t frame) const;

    std::int32_t uniqueId = -1;
    IRabbitGameBody* gameBody = nullptr;
    std::optional<std::string> item;
    double px = 0;
    double py = 0;
    double radius = 0;
    std::optional<std::string> motion;
    double moveRadius = 0;
    double moveSpeed = 0;
    double offset = 0;
    double pathRotation = 0;
    double minDegree = 0;
    double maxDegree = 0;
    std::int32_t freeFrameOffset = 0;
    bool pathLoop = false;
    std::vector<double> freeXArray{0.0};
    std::vector<double> freeYArray{0.0};
    double x = 0;
    double y = 0;
    double z = 0;
    double height;
    double rotation = 0;
    double preX;
    double preY;
    bool ghost = false;
    bool itemIsAvailable = false;
    std::int32_t id = 0;

private:
    void copyFields(const nlohmann::json& data);
    void takeFreePathExtents();
    void tellView();
    Rect enlargeForView(Rect r) const;

    std::string type_;
    std::unique_ptr<IStepBehavior> behavior_;
    std::unique_ptr<IStepBehavior> retiredBehavior_;
    IStepView* view_ = nullptr;
    std::optional<std::string> pendingState_;
    std::optional<std::string> currentState_;
    std::size_t freeFrames_ = 0;
    double freeMinX_ = 0, freeMaxX_ = 0, freeMinY_ = 0, freeMaxY_ = 0;
};

}  // namespace rabbit
