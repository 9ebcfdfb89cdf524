// SettingMenu: the settings stop's eight signs hanging in two chains, and what each opens: the
// sound window, the store page, the contact form, the terms, the takeover screens, the help,
// the news and the others panel.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Sprite.h"

namespace rabbit {

class SceneHost;
class SettingButtonsGroup;
class SettingMenuButtonController;
class UserData;

class SettingMenu : public platform::Sprite {
public:
    static constexpr double BUTTONS_1_BASE_X = 180;
    static constexpr double BUTTONS_2_BASE_X = 540;
    static constexpr int SIGN_COUNT = 8;
    static constexpr const char* TAP_SOUND = "SE_SYS_TOUCH_1";
    static constexpr const char* CONTACT_WINDOW = "COMPONENTS/DG_DECIDE_N_L";

    // The scene's roads the signs take: the takeover screens (1: opened from the settings) and
    // the others panel.
    struct Roads {
        std::function<void(int from)> showMigrationWindow;
        std::function<void()> showOthers;
    };

    // The entry and the icon of sign `index` (0 to 7).
    static const char* entryAt(int index);
    static std::string iconAt(int index);
    // The contact form with its query, every value encoded.
    static std::string contactPage(const std::optional<std::string>& userID);

    SettingMenu(SceneHost& scene, std::shared_ptr<UserData> userdata, Roads roads);
    ~SettingMenu() override;

    double offset() const { return offset_; }
    void setOffset(double value);
    // Both columns forget their motion so far.
    void resetPrevs();
    // Steps both chains, then polls every sign.
    void update();
    // Runs the action of an entry, as a tap on its sign does.
    void select(const std::string& entry);

    const std::shared_ptr<SettingButtonsGroup>& column(int i) const { return columns_[i]; }
    const std::vector<std::shared_ptr<platform::Sprite>>& signs() const { return signs_; }
    const std::vector<std::unique_ptr<SettingMenuButtonController>>& controllers() const { return controllers_; }

    void dispose() override;

private:
    void openSoundWindow();
    void confirmContact();
    void openNews();

    SceneHost* scene_;
    std::shared_ptr<UserData> userdata_;
    Roads roads_;
    std::shared_ptr<SettingButtonsGroup> columns_[2];
    std::vector<std::shared_ptr<platform::Sprite>> signs_;
    std::vector<std::unique_ptr<SettingMenuButtonController>> controllers_;
    double offset_ = 0;
};

}  // namespace rabbit
