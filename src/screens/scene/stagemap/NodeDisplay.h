// NodeDisplay: the base of the map's node buttons: the tile of the node's time of day, a tap
// polled from its own touch input every frame and reported as a bubbling "triggered" event that
// carries the button. Each node kind draws its own pictures over the tile in refresh().
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "input/TouchInput.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Promise.h"
#include "stage/Node.h"

namespace platform {
class Image;
class Tween;
}

namespace rabbit {

class StageTree;
class UserData;

class NodeDisplay : public platform::Sprite {
public:
    static constexpr const char* TRIGGERED = "triggered";
    static constexpr double PRESSED_SCALE = 1.2;

    static constexpr const char* STAGE_SELECT_UNEXPLORED = "STAGE_SELECT_UNEXPLORED";
    static constexpr const char* STAGE_SELECT_MORNING = "STAGE_SELECT_MORNING";
    static constexpr const char* STAGE_SELECT_NOON = "STAGE_SELECT_NOON";
    static constexpr const char* STAGE_SELECT_EVENING = "STAGE_SELECT_EVENING";
    static constexpr const char* STAGE_SELECT_NIGHT = "STAGE_SELECT_NIGHT";

    explicit NodeDisplay(std::shared_ptr<const Node> node);
    ~NodeDisplay() override;

    const std::shared_ptr<const Node>& node() const { return _node; }
    bool enabled = true;
    void setAlwaysDisabled(bool value) { _alwaysDisabled = value; }
    bool buttonPressed() const { return buttonPressed_; }
    // Forgets a pending press: a release then raises nothing.
    void cancel();
    // Rebuilds the children from the progress; the base draws nothing.
    virtual void refresh(const StageTree& tree, UserData& userdata);
    // One frame of the tap polling (the button's own frame listener calls it).
    void poll();
    void dispose() override;

    // The tile picture's name for a node: unexplored when it cannot be entered yet, else its
    // time of day.
    static std::string tileName(const Node& node, bool selectable);

protected:
    // Removes every child and adds the tile; answers whether the node is selectable.
    bool resetWithTile(const StageTree& tree, UserData& userdata);
    // The tile and one icon at (0, iconY); the button reacts only while the node is selectable.
    void refreshWithIcon(const StageTree& tree, UserData& userdata, const std::string& iconName, double iconY);
    // A picture of the system group, as a child at (x, y) by its recorded pivot.
    std::shared_ptr<platform::Image> addPicture(const std::string& name, double x, double y);

    // The opening of a gift or a lock: the icon squashes, jumps while it turns twice about its
    // vertical axis, falls back, ends with `lastStep`; then `atEnd` runs, a purple smoke bursts
    // from the button, and once it has gone the promise resolves with `result`.
    platform::Promise<nlohmann::json> playOpening(double restY, const std::function<platform::Tween()>& lastStep,
                                                  const std::function<void()>& atEnd, nlohmann::json result);
    // The icon's turn in radians: its horizontal scale follows the cosine.
    double iconRollsValue() const { return iconRolls_; }
    void setIconRollsValue(double value);

    std::shared_ptr<platform::DisplayObject> icon_;

private:
    std::shared_ptr<const Node> _node;
    bool _alwaysDisabled = false;
    bool buttonPressed_ = false;
    double iconRolls_ = 0;
    std::unique_ptr<TouchInput> input_;
};

}  // namespace rabbit
