// MailPrevSceneStatus: where the mail box's back button leads: the map of an area at a node, or
// the title's area select.
#pragma once

#include <optional>
#include <string>

namespace rabbit {

class MailPrevSceneStatus {
public:
    static constexpr const char* SCENE_STAGE_SELECT = "stageSelect";
    static constexpr const char* SCENE_TITLE = "title";

    struct Option {
        std::string areaId;
        std::string nodeId;
    };

    // A type that is neither of the two is an argument error naming it.
    explicit MailPrevSceneStatus(std::string sceneType, std::optional<Option> option = std::nullopt);

    const std::string& sceneType() const { return sceneType_; }
    const std::optional<Option>& option() const { return option_; }

private:
    std::string sceneType_;
    std::optional<Option> option_;
};

}  // namespace rabbit
