// TitleScene: one scene with three screens side by side on the title's scrolling scenery: the
// title (logo and "TAP TO START"), the area select (the hanging area menu and the status bar) and
// the settings (the sign buttons). Ten states move between them with tweened transitions; the
// title rabbit lives across all three. The scene runs the start-up exchange with the game server,
// hangs its failure panel over the area select when it fails, and leaves for the chosen area's
// map once a board is chosen.
//
// Opened from the splash while the run command names a stage, it goes on into that stage instead
// of running the exchange itself (DeveloperStageStart).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/BackKeyListener.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"
#include "platform/tween/Tween.h"
#include "scene/AbstractScene.h"

#include <nlohmann/json.hpp>

namespace rabbit {

class ApplicationInitializer;
class AreaMenu;
class CurtainWithRunningUsagi;
class DeveloperStageStart;
class EconomyOperations;
class ImageButton;
class InitializationFailedPanel;
class Others;
class SettingMenu;
class TextureButton;
class TitleAnimationLogic;
class TitleBackground;
class TitleLayout;
class UserData;
class UserPanel;

class TitleScene : public AbstractScene {
public:
    // States.
    static constexpr const char* TITLE_INTRO = "titleIntro";
    static constexpr const char* TITLE = "title";
    static constexpr const char* TITLE_TAPPED = "titleTapped";
    static constexpr const char* SELECT_AREA_INTRO = "selectAreaIntro";
    static constexpr const char* SELECT_AREA = "selectArea";
    static constexpr const char* SELECT_AREA_TAPPED = "selectAreaDone";
    static constexpr const char* SETTING_INTRO = "settingIntro";
    static constexpr const char* SETTING = "setting";
    static constexpr const char* BACK_TO_TITLE = "backToTitle";
    static constexpr const char* BACK_TO_SELECT_AREA = "backToSelectArea";

    // The start-up exchange.
    static constexpr const char* INIT_NOT_YET = "initNotYet";
    static constexpr const char* INIT_DONE = "initDone";
    static constexpr const char* INIT_FAILED = "initFailed";

    static constexpr double TITLE_BACK_MOVE_RATE = 1.1;
    static constexpr double FROM_SETTING_BACK_BUTTON_BASE_X = 2800;
    static constexpr double SETTING_BASE_OFFSET = 1600;
    static constexpr double MENU_SCROLL_OFFSET_FIRST = -600;
    static constexpr int SELECT_AREA_TAPPED_DELAY = 95;
    static constexpr int IGNORING_FRAMES = 10;
    static constexpr double SETTING_BUTTON_OFFSET_X = 290;
    static constexpr double SETTING_BUTTON_OFFSET_Y = -50;
    // The white the title fades in from and fades out to when it leaves for the map.
    static constexpr double WHITE_FADE_TIME = 0.8;
    // Where the area menu hangs before it drops, and where it hangs once dropped.
    static constexpr double AREA_MENU_X = 360;
    static constexpr double AREA_MENU_START_Y = -500;
    static constexpr double AREA_MENU_Y = 200;
    static constexpr double AREA_MENU_OVERSHOOT_Y = 260;
    static constexpr double AREA_MENU_OUT_Y = -400;
    // The loading mark: its distance from the bottom and its pulse step in degrees a frame.
    static constexpr double LOADING_MARK_BOTTOM = 20;
    static constexpr double LOADING_PULSE_STEP = 3;
    // The failure panel hangs at this height, dropping from above.
    static constexpr double PANEL_Y = 80;
    static constexpr double PANEL_OVERSHOOT_Y = 110;
    static constexpr double PANEL_START_Y = -300;

    // initialState: "title", "selectArea" or "setting"; areaId: the caller's area or none (the
    // menu starts at board 0 in every case); fromSplashScene: the title group is loaded already.
    TitleScene(std::shared_ptr<UserData> userdata, std::string initialState, std::optional<std::string> areaId = std::nullopt,
               bool fromSplashScene = false);
    ~TitleScene() override;

    // The others panel over the title, the scenery hidden while it is up.
    void showOthers();
    // The takeover screens (from: 0 the title, 1 the settings), unless the exchange is running.
    void showMigrationWindow(int from);

    const std::shared_ptr<UserData>& userdata() const { return userdata_; }
    const std::string& initialState() const { return initialState_; }
    const std::optional<std::string>& areaId() const { return areaIdArgument_; }
    bool fromSplashScene() const { return fromSplashScene_; }
    const std::string& currentState() const { return currentState_; }
    const std::string& initializeState() const { return initializeState_; }
    int count() const { return count_; }
    bool built() const { return sceneBackground_ != nullptr; }
    bool transitionRunning() const { return transitionStateTween_.isActive(); }
    bool hasKanbanDropped() const { return hasKanbanDropped_; }
    bool retryInitializePanelDropped() const { return retryInitializePanelDropped_; }
    const std::optional<std::string>& selectedAreaId() const { return selectedAreaId_; }

    const std::shared_ptr<TitleBackground>& sceneBackground() const { return sceneBackground_; }
    const std::shared_ptr<AreaMenu>& areaMenu() const { return areaMenu_; }
    const std::shared_ptr<SettingMenu>& settingMenu() const { return settingMenu_; }
    // The status bar's place (shown or hidden as the state says) and the bar once it is made.
    const std::shared_ptr<platform::Sprite>& statusBar() const { return statusBar_; }
    const std::shared_ptr<UserPanel>& userPanel() const { return userPanel_; }
    const std::shared_ptr<TitleLayout>& titleView() const { return titleView_; }
    const std::shared_ptr<InitializationFailedPanel>& retryInitializePanel() const { return retryInitializePanel_; }
    const std::shared_ptr<ImageButton>& fromAreaSelectToTitleButton() const { return fromAreaSelectToTitleButton_; }
    const std::shared_ptr<ImageButton>& fromSettingToAreaSelectButton() const { return fromSettingToAreaSelectButton_; }
    const std::shared_ptr<TextureButton>& fromAreaSelectToSettingButton() const { return fromAreaSelectToSettingButton_; }
    const std::shared_ptr<platform::Quad>& transitionSkipper() const { return transitionSkipper_; }
    const std::shared_ptr<platform::Image>& loadingMark() const { return loadingMark_; }
    const std::shared_ptr<Others>& others() const { return others_; }
    TitleAnimationLogic* animationLogic() const { return animationLogic_.get(); }
    const std::shared_ptr<CurtainWithRunningUsagi>& curtain() const { return curtain_; }

protected:
    void onUpdate() override;
    void changeScene(std::unique_ptr<AbstractScene> next) override;
    void dispose() override;
    void lockScreen(bool value, double brightness = LOCK_BRIGHTNESS) override;

private:
    void loadTitleGroup();
    void buildScreen();
    void buildParts();
    void dropParts();
    void createRabbit();
    void changeState(const std::string& state);
    bool hasBackKeyHandler(const std::string& state) const;
    void leaveState(const std::string& old);
    void enterState(const std::string& state, const std::string& old);
    void startTransition(const std::string& target, platform::Tween motion);
    void onTransitionComplete();
    void skipTransition();
    void onSkipperTouch(platform::Event& event);
    void onBackKey();
    void onStart();
    void onSelectWorld(platform::Event& event);
    void leaveForMap();

    // The motions of the transitions and of the hanging things.
    platform::Tween slideTo(double movingValue, double areaBackX, double settingBackX);
    platform::Tween menuUp();
    void dropAreaMenuFirst();
    void setKanbanMenuTween(platform::Tween tween);
    void showUserPanel(bool shown);
    std::shared_ptr<TitleLayout> newTitleLayout();
    void removeTitleLayout();

    // The start-up exchange and its failure panel.
    void startInitialize();
    void initializeSucceeded();
    void initializeFailed(const platform::Error& error);
    void fillAreaMenu();
    void dropRetryPanel();
    void hideRetryPanel();
    void retryInitialize();
    void resumeGame();
    void abortGame();
    platform::Promise<void> sendAbort(std::string nodeId, std::shared_ptr<std::map<std::string, std::int32_t>> spent,
                                      nlohmann::json log);
    void initializeData();
    void showLoadingMark();
    void removeLoadingMark();

    double viewLeft() const;
    // The small OK popup with the text, not closed by the back key; the text goes to the log.
    platform::Promise<void> say(const std::string& text);

    std::shared_ptr<UserData> userdata_;
    std::string initialState_;
    std::optional<std::string> areaIdArgument_;
    bool fromSplashScene_;
    std::unique_ptr<EconomyOperations> economy_;
    std::unique_ptr<ApplicationInitializer> initializer_;

    std::string currentState_;
    std::string initializeState_;
    int count_ = 0;
    int areaId_ = 0;

    std::shared_ptr<CurtainWithRunningUsagi> curtain_;
    // The title group's load, again after each failure the player confirmed.
    std::shared_ptr<std::function<void()>> loadAgain_;
    platform::EventLoop::FrameListenerId curtainFrame_ = 0;
    std::shared_ptr<TitleBackground> sceneBackground_;
    std::shared_ptr<platform::Sprite> menuContainer_;
    std::shared_ptr<AreaMenu> areaMenu_;
    std::unique_ptr<TitleAnimationLogic> animationLogic_;
    std::shared_ptr<platform::Sprite> rabbitImageContainer_;
    std::shared_ptr<ImageButton> fromAreaSelectToTitleButton_;
    std::shared_ptr<ImageButton> fromSettingToAreaSelectButton_;
    std::shared_ptr<TextureButton> fromAreaSelectToSettingButton_;
    std::shared_ptr<SettingMenu> settingMenu_;
    std::shared_ptr<platform::Sprite> statusBar_;
    std::shared_ptr<UserPanel> userPanel_;
    std::shared_ptr<InitializationFailedPanel> retryInitializePanel_;
    bool retryInitializePanelDropped_ = false;
    std::shared_ptr<platform::Quad> transitionSkipper_;
    std::shared_ptr<TitleLayout> titleView_;
    std::shared_ptr<Others> others_;
    std::shared_ptr<platform::Image> loadingMark_;
    platform::EventLoop::FrameListenerId loadingFrame_ = 0;
    double loadingCounter_ = 0;

    platform::Tween transitionStateTween_;
    std::string nextStateOfTransition_;
    platform::Tween kanbanMenuTween_;
    platform::Tween whiteFade_;
    bool hasKanbanDropped_ = false;
    std::optional<std::string> selectedAreaId_;
    int areaSelectAnimationWaitCount_ = 0;
    bool leaving_ = false;
    bool gotoMigrationScene_ = false;

    platform::EventDispatcher::ListenerId startListener_ = 0;
    platform::EventDispatcher::ListenerId settingButtonListener_ = 0;
    platform::EventDispatcher::ListenerId areaBackListener_ = 0;
    platform::EventDispatcher::ListenerId settingBackListener_ = 0;
    BackKeyListenerRef preventBackKey_;
    BackKeyListenerRef backKey_;

    // The developer's road into one stage (the run command's --stage), when asked for.
    std::unique_ptr<DeveloperStageStart> developerStage_;
};

}  // namespace rabbit
