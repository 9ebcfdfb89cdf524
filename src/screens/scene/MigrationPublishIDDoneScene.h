// MigrationPublishIDDoneScene: shows a takeover code once, with the local date and time until
// which it can be used; OK returns to the title the takeover screens were entered from. The code
// is not kept on the device.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/display/Image.h"
#include "scene/MigrationScreen.h"

namespace rabbit {

class MigrationPublishIDDoneScene : public MigrationScreen {
public:
    static constexpr const char* LAYOUT = "COMPONENTS/MIG_PUB_0";
    static constexpr double LAYOUT_OFFSET_X = -9;

    MigrationPublishIDDoneScene(std::shared_ptr<UserData> userdata, std::string relationCode,
                                std::chrono::system_clock::time_point expiry);

    // "mig_b2_text" with the expiry's month, day, hour, minute and second in local time, plain
    // numbers without leading zeros.
    static std::string expiryText(std::chrono::system_clock::time_point expiry);

    const std::string& relationCode() const { return relationCode_; }
    const std::shared_ptr<platform::Image>& codeImage() const { return codeImage_; }

private:
    std::string relationCode_;
    std::shared_ptr<platform::Image> codeImage_;
};

}  // namespace rabbit
