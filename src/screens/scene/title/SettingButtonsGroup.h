// SettingButtonsGroup: one hanging chain of the settings: a rope root, four signs and three
// chains between them, jointed so that each link turns about the point it hangs from and swings
// after the one that holds it when the column moves.
#pragma once

#include <memory>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/display/Sprite.h"
#include "scene/title/SwingController.h"
#include "ui/design/DesignedSprite.h"

namespace rabbit {

class SettingButtonsGroup : public platform::Sprite {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/SettingButtons";
    static constexpr int SIGN_COUNT = 4;
    static constexpr int JOINT_COUNT = 7;

    // Where two links meet: the same point in the holder's and in the follower's coordinates.
    struct JointData {
        platform::DisplayObject* holder;
        platform::DisplayObject* follower;
        platform::Point holderLocal;
        platform::Point followerLocal;
    };

    // Builds the chain from the title design and joints it.
    SettingButtonsGroup();

    // The sign "spriteButton" + (index + 1).
    std::shared_ptr<platform::Sprite> getButtonSpriteAt(int index) const;
    // One step of the chain's physics.
    void update();
    // The column's motion so far is forgotten: a jump of its x swings nothing.
    void resetPrevs() { prevX_ = x(); }

    // Root, sign 1, chain 1, sign 2, chain 2, sign 3, chain 3, sign 4.
    const std::vector<std::shared_ptr<platform::DisplayObject>>& links() const { return links_; }
    const std::vector<JointData>& joints() const { return joints_; }
    const std::vector<SwingController>& controllers() const { return controllers_; }

private:
    std::shared_ptr<DesignedSprite> layout_;
    std::vector<std::shared_ptr<platform::DisplayObject>> links_;
    std::vector<JointData> joints_;
    std::vector<SwingController> controllers_;
    double prevX_ = 0;
};

}  // namespace rabbit
