// RabbitGameScene: the screen of one play of a game node: it loads the node's assets behind the
// loading curtain, builds the game body new or restored from the suspended-play record, lays the
// HUD over it, drives it in fixed steps every frame, answers the body's events (item slot, lives,
// pause, tutorials, autosave, failure and clear) and closes the play with the server.
//
// Three roads lead in: a new play from the map, a retry of a cleared node (the previous play's
// game assets stay), and the resumption of an interrupted play from the title. Every road out
// goes through changeScene, which clears the suspended-play record.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BackKeyListener.h"
#include "core/Terminal.h"
#include "data/GameNodeRecordData.h"
#include "data/UserData.h"
#include "data/GameLog.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"
#include "platform/tween/Tween.h"
#include "scene/AbstractScene.h"
#include "scene/stage/FixedStepDrive.h"

namespace platform {
class Image;
class TextField;
}

namespace rabbit {

class ClipButton;
class Commodity;
class GameStageFailedWindow;
class ImageButton;
class ItemWindow;
class PauseWindow;
class ResultWindow;
class ShopItemWindow;
class StageClosingCall;
class CurtainWithRunningUsagi;
class Dimmer;
class GameNode;
class IceGauge;
class LevelProgressMeter;
class Lives;
class RabbitGameBody;
class SimpleButtonController;
class TutorialCursor;
class UserPanel;
class UserData;

class RabbitGameScene : public AbstractScene {
public:
    // Both game containers stand at half the minimum view's width: x 0 of the play is its middle.
    static constexpr double GAME_ORIGIN_X = 357;
    // HUD places, from the current view's left, right and bottom edges.
    static constexpr double LIVES_LEFT = 60, LIVES_BOTTOM = 50;
    static constexpr double METER_RIGHT = 70, METER_Y = 190;
    static constexpr double TIMER_PANEL_LEFT = 20, TIMER_PANEL_Y = 20;
    static constexpr double TIMER_TEXT_LEFT = 190, TIMER_TEXT_Y = 35;
    static constexpr double TIMER_TEXT_WIDTH = 256, TIMER_TEXT_HEIGHT = 64, TIMER_TEXT_SIZE = 30;
    static constexpr unsigned TIMER_TEXT_COLOR = 0x5D4C37;
    static constexpr double ITEM_SLOT_RIGHT = 90, ITEM_SLOT_BOTTOM = 90;
    static constexpr double PAUSE_RIGHT = 80, PAUSE_Y = 70;
    static constexpr int MAX_LIVES = 3;
    // The stage name that grows in, holds and blows away.
    static constexpr double STAGE_NAME_SIZE = 96, STAGE_NAME_FIELD = 300, STAGE_NAME_Y = 540;
    static constexpr double STAGE_NAME_GROW_SECONDS = 0.4, STAGE_NAME_HOLD_SECONDS = 0.6;
    static constexpr double STAGE_NAME_BLOW_SECONDS = 0.5, STAGE_NAME_BLOW_SCALE = 1.4;
    static constexpr double HUD_APPEAR_SECONDS = 0.3;
    // The tutorial hand of the tree's first node.
    static constexpr double TUTORIAL_CURSOR_X = 357, TUTORIAL_CURSOR_Y = 950;
    // Pause: the music's volume factor and the dimmer's brightness.
    static constexpr double PAUSED_MUSIC_VOLUME = 0.5;
    static constexpr double PAUSE_DIMMER_SECONDS = 0.2;
    // The failure: the music fades, a second later the HUD fades, then the window.
    static constexpr double FAIL_MUSIC_FADE_SECONDS = 1.5, FAIL_WAIT_SECONDS = 1, FAIL_HUD_FADE_SECONDS = 0.6;

    static constexpr const char* BTN_ITEM_USE = "BTN_ITEM_USE";
    static constexpr const char* BTN_PAUSE = "BTN_PAUSE";
    static constexpr const char* FORBIDDEN = "FORBIDDEN";
    static constexpr const char* GG_TIMER = "GG_TIMER";

    // A new play of `node` (from the map), a retry of it (`retry`: the game assets of the
    // previous play stay), or, with `suspended`, the play of the suspended-play record.
    RabbitGameScene(std::shared_ptr<UserData> userdata, std::shared_ptr<const GameNode> node = nullptr,
                    bool retry = false, bool suspended = false);
    ~RabbitGameScene() override;

    // The scene's phases as far as tests and the run's log see them.
    bool isLoading() const { return !gameBody; }
    bool isPaused() const { return _isPaused; }
    bool tutorialMode() const { return _tutorialMode; }
    bool isItemFromMenu() const { return _isItemFromMenu; }
    RabbitGameBody* body() const { return gameBody.get(); }
    const std::shared_ptr<const GameNode>& playedNode() const { return node; }
    const GameNodeRecordData& previousRecord() const { return prevRecord; }
    double preTimer() const { return drive.preTimer(); }
    // The fixed steps the last frame ran.
    int lastFrameSteps() const { return lastFrameSteps_; }
    // How many loads of the level map were started (the first and each repeat).
    int loadAttempts() const { return loadAttempts_; }

    const std::shared_ptr<platform::Sprite>& gameBackground() const { return gameScreenBackground; }
    const std::shared_ptr<platform::Sprite>& gameForeground() const { return gameScreenForeground; }
    const std::shared_ptr<platform::Sprite>& hud() const { return hudLayer; }
    const std::shared_ptr<platform::Sprite>& windows() const { return gameWindowLayer; }
    const std::shared_ptr<platform::Sprite>& transitions() const { return transitionLayer; }
    const std::shared_ptr<Lives>& livesGauge() const { return lives; }
    const std::shared_ptr<LevelProgressMeter>& meter() const { return levelProgressMeter; }
    const std::shared_ptr<platform::TextField>& timerText() const { return playStatusText; }
    const std::shared_ptr<platform::Sprite>& itemSlot() const { return itemButtonContainer; }
    const std::shared_ptr<ClipButton>& itemButton() const { return btn_item; }
    const std::shared_ptr<ClipButton>& pauseButton() const { return btn_pause; }
    const std::shared_ptr<platform::Image>& forbiddenMark() const { return forbidden; }
    const std::shared_ptr<platform::DisplayObject>& itemIcon() const { return itemOperationIcon; }
    const std::shared_ptr<IceGauge>& iceGauge() const { return itemGauge; }
    const std::shared_ptr<SimpleButtonController>& itemIconController() const { return itemOffButtonController; }
    const std::shared_ptr<TutorialCursor>& tutorialHand() const { return tutorialCursor; }
    const std::shared_ptr<CurtainWithRunningUsagi>& curtain() const { return transitionBG; }
    const std::shared_ptr<platform::TextField>& stageName() const { return stageNameText; }
    const std::shared_ptr<Dimmer>& pauseDimmer() const { return gameDimmer; }
    const std::shared_ptr<UserPanel>& statusBar() const { return userPanel; }

    // The stage name's text for a node: "STAGE " + the area digit + "-" + the node's name.
    static std::string stageNameOf(const GameNode& node);

    // Pause and resume of the play (public for the windows that pause it).
    void pause(bool hideUserPanel = false);
    void resume();
    // The pause window (the pause button, the back key, and again after a declined abort).
    void openPauseWindow(bool callAgainByConfirmCancel = false);
    // The item window (the item button), while the play runs.
    void openItemWindow();
    const std::shared_ptr<ItemWindow>& itemWindowOpen() const { return itemWindow; }
    // The item shop over the paused play, from the item window's shop button: the menu call
    // reports the items spent so far (the body counts anew from zero once it went through), the
    // item window steps aside while the shop is up and comes back when it closes.
    void openItemShop();
    // Opens the shop window on an item-shop menu answer (an open one is replaced); resolves with
    // "BUTTON_CLOSE" once the player has closed it with its back button or the back key.
    platform::Promise<std::string> setupShopItemWindow(std::shared_ptr<UserData> userdata, const nlohmann::json& result);
    const std::shared_ptr<ShopItemWindow>& shopItemWindowOpen() const { return shopItemWindow; }
    // The dimmer over the screen while the shop's first menu is asked for (then faded), or null.
    const std::shared_ptr<Dimmer>& shopDimmer() const { return shopDimmer_; }
    // The roads out: the map after a clear, a new play of the node, the map after giving up.
    void gotoNextStage();
    void playAgain();
    void gotoHome();
    bool isLeaving() const { return leaving_; }
    const std::shared_ptr<ResultWindow>& resultWindowOpen() const { return resultWindow; }
    const std::shared_ptr<GameStageFailedWindow>& failedWindowOpen() const { return failedWindow; }
    // The last closing call made (finish, again, cancel or abort), if any.
    const std::shared_ptr<StageClosingCall>& lastClosingCall() const { return closingCall_; }

protected:
    void onUpdate() override;
    void dispose() override;
    void changeScene(std::unique_ptr<AbstractScene> nextScene) override;

    // Where the roads out of the screen lead: the map of the area (until it exists, the title's
    // area select of that area).
    virtual void openStageSelect(const std::string& areaId, const std::string& nodeId,
                                 const std::optional<std::string>& nextNodeId = std::nullopt,
                                 const std::optional<std::string>& message = std::nullopt);

private:
    // Loading and set-up.
    platform::Promise<void> loadAssets();
    platform::Promise<void> loadOnce();
    void initialize();
    void setUpFailed(const platform::Error& error);
    void leaveUnbuiltPlay();
    // The suspended-play record holds a play that had begun: the body is restored from it.
    bool resumesBegunPlay() const;
    void buildHud();
    void removePlay();
    void removeStatusBarListeners();
    void listenToBody();
    void showStageName();

    // The frame.
    void updateTimerText();
    void updateProgressMeter();
    void updateItemSlot();
    void updateTutorialHand();

    // The item slot.
    void showItemIcon(const std::string& itemId);
    void resetItemIcon();
    void setItemIcon(std::shared_ptr<platform::DisplayObject> icon, std::function<void()> onTap);
    void askCancelItem();
    void landBalloon();

    // The body's events.
    void onRespawned();
    void onUseItem(const std::string& itemId);
    void onGoal();
    void onCutsceneIn();
    void onCutsceneOut();
    void onAutosave(const std::any& data);
    void onMiss();
    void onGameStart();
    void onItemTutorial(const std::any& data);
    void showTutorial(const nlohmann::json& entry, bool imagesReady);
    void openStageFailedWindow();
    void revive();
    void openResultWindow();

    // The in-game item shop.
    void onTouchShopItemWindow(const std::any& data);
    void onShopBackButton();
    void forgetShopItemWindow();
    platform::Promise<void> buyCommodity(std::shared_ptr<const Commodity> commodity);
    platform::Promise<void> reloadShopItemMenu();
    platform::Promise<void> sayInShop(const std::string& text, bool dimForeground = false);
    // The item window and what belongs to it on other layers (its back button, its popup).
    std::vector<std::shared_ptr<platform::DisplayObject>> itemWindowViews() const;

    // The counts of menu items spent so far, as the closing calls send them.
    UserData::ItemCounts spentCounts() const;
    std::shared_ptr<StageClosingCall> closingCall(int kind);
    // Counts the menu item the rabbit marked spent for now (or, when `itemInHand`, the one it
    // holds) among the spent items, once in the play however many closing calls follow.
    void settleMenuItem(bool itemInHand);

    void attachBackKey(const BackKeyListenerRef& listener);
    void detachBackKey(const BackKeyListenerRef& listener);
    double wallClock() const;
    platform::Promise<void> later();

    std::shared_ptr<UserData> userdata;
    std::shared_ptr<const GameNode> node;
    GameNodeRecordData prevRecord;
    bool retry_;
    std::unique_ptr<RabbitGameBody> gameBody;
    std::shared_ptr<platform::Sprite> gameScreenBackground;
    std::shared_ptr<platform::Sprite> gameScreenForeground;
    std::shared_ptr<platform::Sprite> gameWindowLayer;
    std::shared_ptr<platform::Sprite> transitionLayer;
    std::shared_ptr<platform::Sprite> hudLayer;
    std::shared_ptr<ClipButton> btn_item;
    std::shared_ptr<platform::Image> forbidden;
    std::shared_ptr<ClipButton> btn_pause;
    std::shared_ptr<Dimmer> gameDimmer;
    platform::Tween gameDimmerTween;
    bool _isPaused = false;
    std::shared_ptr<Lives> lives;
    std::shared_ptr<LevelProgressMeter> levelProgressMeter;
    std::shared_ptr<platform::Image> playStatusPanel;
    std::shared_ptr<platform::TextField> playStatusText;
    FixedStepDrive drive;
    std::shared_ptr<CurtainWithRunningUsagi> transitionBG;
    platform::EventLoop::FrameListenerId curtainFrame_ = 0;
    std::shared_ptr<TutorialCursor> tutorialCursor;
    bool _tutorialMode = false;
    std::shared_ptr<platform::Sprite> itemButtonContainer;
    std::shared_ptr<platform::DisplayObject> itemOperationIcon;
    std::shared_ptr<IceGauge> itemGauge;
    std::shared_ptr<SimpleButtonController> itemOffButtonController;
    bool _isItemFromMenu = false;
    std::shared_ptr<platform::TextField> stageNameText;
    std::shared_ptr<ResultWindow> resultWindow;
    std::shared_ptr<UserPanel> userPanel;
    std::shared_ptr<ItemWindow> itemWindow;
    std::shared_ptr<GameStageFailedWindow> failedWindow;
    std::shared_ptr<ShopItemWindow> shopItemWindow;
    std::shared_ptr<ImageButton> shopBackButton_;
    std::shared_ptr<Dimmer> shopDimmer_;
    // The answer of the open shop: one for a shop replaced by a new one.
    std::optional<platform::Deferred<std::string>> shopClosed_;
    platform::EventDispatcher::ListenerId shopPaymentListener_ = 0;
    // The shop's back button on the back key; and, for as long as the shop runs, a listener that
    // keeps the key away from the item window beneath it.
    BackKeyListenerRef shopBackKey_;
    BackKeyListenerRef shopRunning_;
    std::shared_ptr<StageClosingCall> closingCall_;
    // The empty log of a play given up before its body was built.
    GameLog unbuiltPlayLog_;
    std::weak_ptr<UIWindow> tutorialWindow_;
    bool leaving_ = false;
    bool menuItemSettled_ = false;
    // The scene's own listeners for the status bar's shops (their windows step aside).
    std::vector<platform::EventDispatcher::ListenerId> statusBarListeners_;
    platform::Tween hudTween_;

    BackKeyListenerRef preventBackKey_;
    BackKeyListenerRef openPauseWindow_;
    Terminal::FocusListener deactivate_;
    Terminal::FocusListener activate_;
    int loadAttempts_ = 0;
    int lastFrameSteps_ = 0;
    bool setUpDone_ = false;
};

}  // namespace rabbit
