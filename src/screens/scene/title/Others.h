// Others: the full-screen "others" panel of the settings: achievements, the two legal notices,
// the ruby breakdown, credits, rights and the gift code, each a row, with a back button. Going
// back raises "close"; while it is up the back key is its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ApplicationInitializer.h"
#include "core/BackKeyListener.h"
#include "platform/display/Sprite.h"

namespace rabbit {

class ImageButton;
class SButton;
class SceneHost;
class UserData;

class Others : public platform::Sprite {
public:
    static constexpr const char* CLOSE = "close";
    static constexpr double FIRST_ROW_Y = 50;
    static constexpr double ROW_SPACING = 160;
    static constexpr double LABEL_SIZE = 38;

    // One row: its label's locale label and what a tap does.
    struct Entry {
        std::string label;
        int index;
    };

    // The gift-code row shows unless the start-up answer turned gift codes off.
    Others(SceneHost& scene, std::shared_ptr<UserData> userdata, bool showGiftCode = !ApplicationInitializer::disableGiftCode());
    ~Others() override;

    // The gift-code page with its query, values as they are.
    static std::string giftCodePage(const std::optional<std::string>& userID);

    // The rows, in index order (the gift code only while gift codes are enabled).
    const std::vector<std::shared_ptr<SButton>>& entries() const { return entries_; }
    // The index (0 to 6) of each row, in the same order.
    const std::vector<int>& entryIndices() const { return indices_; }
    const std::shared_ptr<ImageButton>& backButton() const { return back_; }

    void dispose() override;

private:
    void act(int index);
    void goBack();

    SceneHost* scene_;
    std::shared_ptr<UserData> userdata_;
    std::vector<std::shared_ptr<SButton>> entries_;
    std::vector<int> indices_;
    std::shared_ptr<ImageButton> back_;
    BackKeyListenerRef backKey_;
};

}  // namespace rabbit
