/*
 * Strings the parts of a designed layout into one list from top to bottom, where each link hangs
 * from the one before it. The constructor finds the shared point of each neighbouring pair from
 * the design's guide points, and update() then walks the same list, turning a link and re-hanging
 * the next one on it. That order matters: a follower can only be placed once its holder has moved.
 */
#include "scene/title/SettingButtonsGroup.h"

#include <string>

#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/TitleAssets.h"
#include "platform/runtime/Error.h"
#include "scene/title/titleDesign.h"
#include "ui/design/UIDesigner.h"

namespace rabbit {

SettingButtonsGroup::SettingButtonsGroup() {
    layout_ = UIDesigner::getComponent(COMPONENT, titleDesign("SettingButtonsGroup"), *TitleAssets::assets);
    addChild(layout_);

    links_.push_back(layout_->part("ropeRoot"));
    for (int i = 1; i <= SIGN_COUNT; ++i) {
        links_.push_back(layout_->part("spriteButton" + std::to_string(i)));
        if (i < SIGN_COUNT) links_.push_back(layout_->part("chain" + std::to_string(i)));
    }

    // The root turns about the group's origin.
    platform::DisplayObject& root = *links_[0];
    // Moving the pivot back by the position keeps the picture still for an unscaled, unrotated
    // root: at x 10 with pivot 0, it gets pivot -10 and x 0.
    root.setPivot(root.pivotX() - root.x(), root.pivotY() - root.y());
    root.setPosition(0, 0);
    for (int k = 1; k <= JOINT_COUNT; ++k) {
        const std::string name = "guideJoint" + std::to_string(k);
        const platform::Point* guide = layout_->getGuidePointByName(name);
        if (!guide) throw platform::Error(std::string("[SettingButtonsGroup] ") + COMPONENT + " has no guide point " + name);
        platform::DisplayObject& holder = *links_[k - 1];
        platform::DisplayObject& follower = *links_[k];
        // The follower turns about the joint: its pivot moves there, and so does its position.
        follower.setPivot(follower.pivotX() + (guide->x - follower.x()), follower.pivotY() + (guide->y - follower.y()));
        follower.setPosition(guide->x, guide->y);
        joints_.push_back({&holder, &follower, holder.transformationMatrix().inverted().transformPoint(*guide),
                           follower.transformationMatrix().inverted().transformPoint(*guide)});
    }
    // Made after the joints because a SwingController remembers its link's x at construction;
    // earlier, the move to the joint would count as motion.
    controllers_.reserve(links_.size());
    for (const auto& link : links_) controllers_.emplace_back(*link);
}

std::shared_ptr<platform::Sprite> SettingButtonsGroup::getButtonSpriteAt(int index) const {
    auto sign = std::dynamic_pointer_cast<platform::Sprite>(layout_->part("spriteButton" + std::to_string(index + 1)));
    if (!sign) throw platform::Error(std::string("[SettingButtonsGroup] ") + COMPONENT + "'s sign " + std::to_string(index + 1) + " is no sprite");
    return sign;
}

void SettingButtonsGroup::update() {
    const double dx = x() - prevX_;
    // Only the root is told of the group's motion; the links below feel it through their own
    // change of x.
    controllers_[0].update(dx);
    for (std::size_t k = 0; k < joints_.size(); ++k) {
        const JointData& joint = joints_[k];
        const platform::Point held = joint.holder->transformationMatrix().transformPoint(joint.holderLocal);
        const platform::Point hanging = joint.follower->transformationMatrix().transformPoint(joint.followerLocal);
        // Closes the gap the holder's turn opened: held at x 12 and hanging at x 10 moves the
        // follower by 2, which its controller then reads as speed.
        joint.follower->setPosition(joint.follower->x() + (held.x - hanging.x), joint.follower->y() + (held.y - hanging.y));
        controllers_[k + 1].update(0);
    }
    prevX_ = x();
}

}  // namespace rabbit
