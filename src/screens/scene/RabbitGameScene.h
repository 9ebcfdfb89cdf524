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
class TextField;
}

namespace rabbit {

class GameStageFailedWindow;
class ItemWindow;
class PauseWindow;
class ResultWindow;
class StageClosingCall;
class StageHud;
class StageItemShop;
class CurtainWithRunningUsagi;
class Dimmer;
class GameNode;
class RabbitGameBody;
class EconomyOperations;
class UserPanel;
class UserData;

class RabbitGameScene : public AbstractScene {
public:
    // Both game containers stand at half the minimum view's width: x 0 of the play is its middle.
    static constexpr double GAME_ORIGIN_X = 357;
    // The stage name that grows in, holds and blows away.
    static constexpr double STAGE_NAME_SIZE = 96, STAGE_NAME_FIELD = 300, STAGE_NAME_Y = 540;
    static constexpr double STAGE_NAME_GROW_SECONDS = 0.4, STAGE_NAME_HOLD_SECONDS = 0.6;
    static constexpr double STAGE_NAME_BLOW_SECONDS = 0.5, STAGE_NAME_BLOW_SCALE = 1.4;
    static constexpr double HUD_APPEAR_SECONDS = 0.3;
    // Pause: the music's volume factor and the dimmer's brightness.
    static constexpr double PAUSED_MUSIC_VOLUME = 0.5;
    static constexpr double PAUSE_DIMMER_SECONDS = 0.2;
    // The failure: the music fades, a second later the HUD fades, then the window.
    static constexpr double FAIL_MUSIC_FADE_SECONDS = 1.5, FAIL_WAIT_SECONDS = 1, FAIL_HUD_FADE_SECONDS = 0.6;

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
    // The HUD of the play once it is set up, else null.
    const StageHud* hud() const { return hud_.get(); }
    const std::shared_ptr<platform::Sprite>& windows() const { return gameWindowLayer; }
    const std::shared_ptr<platform::Sprite>& transitions() const { return transitionLayer; }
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
    // The item shop over the paused play, from the item window's shop button.
    void openItemShop();
    // The in-game item shop of the play once it is set up, else null.
    const StageItemShop* itemShop() const { return itemShop_.get(); }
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
    // Runs a write of the player's records; a storage fault is logged once and the play goes on.
    void keepRecord(const char* what, const std::function<void()>& write);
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
    void askCancelItem();
    void landBalloon();

    // The body's events.
    void onRespawned();
    void onUseItem(const std::string& itemId);
    void onGoal();
    void onCutsceneIn();
    void onCutsceneOut();
    void onMiss();
    void onGameStart();
    void onItemTutorial(const std::string& itemId);
    void showTutorial(const nlohmann::json& entry, bool imagesReady);
    void openStageFailedWindow();
    void revive();
    void openResultWindow();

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
    std::unique_ptr<StageHud> hud_;
    std::unique_ptr<StageItemShop> itemShop_;
    // The stamina offers, the continue, the ruby shop and the status bar's shortcuts.
    std::unique_ptr<EconomyOperations> economy_;
    std::shared_ptr<platform::Sprite> gameScreenBackground;
    std::shared_ptr<platform::Sprite> gameScreenForeground;
    std::shared_ptr<platform::Sprite> gameWindowLayer;
    std::shared_ptr<platform::Sprite> transitionLayer;
    std::shared_ptr<Dimmer> gameDimmer;
    platform::Tween gameDimmerTween;
    bool _isPaused = false;
    FixedStepDrive drive;
    std::shared_ptr<CurtainWithRunningUsagi> transitionBG;
    platform::EventLoop::FrameListenerId curtainFrame_ = 0;
    bool _tutorialMode = false;
    bool _isItemFromMenu = false;
    std::shared_ptr<platform::TextField> stageNameText;
    std::shared_ptr<ResultWindow> resultWindow;
    std::shared_ptr<UserPanel> userPanel;
    std::shared_ptr<ItemWindow> itemWindow;
    std::shared_ptr<GameStageFailedWindow> failedWindow;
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
    // A record write has failed in this play (said once; the play goes on).
    bool recordWriteFailed_ = false;
};

}  // namespace rabbit
