// GameNodeDisplay: the button of a stage: its three stars, its stage number in pictures (with
// the EX mark) and the bubble of a friend who stands there.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scene/stagemap/NodeDisplay.h"

namespace rabbit {

class ProfileImageLoader;

class GameNodeDisplay : public NodeDisplay {
public:
    static constexpr const char* STAGE_SELECT_STAR = "STAGE_SELECT_STAR";
    static constexpr const char* STAGE_SELECT_STAR_UNFILLED = "STAGE_SELECT_STAR_UNFILLED";
    static constexpr const char* STAGE_SELECT_EX = "STAGE_SELECT_EX";
    static constexpr const char* NUMBER_PREFIX = "STAGE_SELECT_NUMBER_";
    static constexpr const char* DISABLED_SUFFIX = "_D";
    static constexpr const char* STAGE_SELECT_FUKIDASHI = "STAGE_SELECT_FUKIDASHI";
    static constexpr const char* BAD_NAME = "name属性の値が不適切です : ";
    static constexpr double NUMBER_SCALE = 1.65;
    static constexpr double FRIEND_NAME_WIDTH = 115;
    static constexpr double FRIEND_ICON_SCALE = 0.810810811;

    // friendRecord: the friends association's entry for this node, or null.
    GameNodeDisplay(std::shared_ptr<const Node> node, const StageTree& tree, UserData& userdata,
                    nlohmann::json friendRecord = nullptr);

    void refresh(const StageTree& tree, UserData& userdata) override;

    // The picture names of a stage number, in order; an error when the name has no number.
    static std::vector<std::string> numberPictures(const std::string& nodeName, bool selectable);

    const std::array<std::shared_ptr<platform::Image>, 3>& stars() const { return stars_; }
    const std::shared_ptr<platform::Sprite>& nodeNameDisplay() const { return nodeNameDisplay_; }
    const std::shared_ptr<ProfileImageLoader>& friendPicture() const { return friendPicture_; }

private:
    void addFriendBubble(UserData& userdata);

    nlohmann::json friend_;
    std::array<std::shared_ptr<platform::Image>, 3> stars_;
    std::shared_ptr<platform::Sprite> nodeNameDisplay_;
    std::shared_ptr<ProfileImageLoader> friendPicture_;
};

}  // namespace rabbit
