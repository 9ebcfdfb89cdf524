// StageSelectScene: the map of one area: its scenery, the roads and node buttons, the 3D rabbit
// standing at the current node (walking on to the next one when it was given), the status bar,
// the star total and the back, mail, friends and items buttons. The area's group loads behind the
// running-rabbit curtain, asked for again after each failure; the friends of the area come from
// the server, and without them the player is taken back to the title's area select.
//
// A game node's tap starts the stage (the stamina offer when stamina is short), lets the rabbit
// run onto the node and closes the iris on it before the stage screen opens. A present is asked
// for and opened on its button (a full stock is told by the goods' kind), a gate is opened once
// the stars reach its threshold, a story node plays its movie (asked for once, replayed freely,
// and skippable after its first second), the links close the iris onto the neighbouring area's
// map, and the items button opens the item stock window with the item shop behind it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/BackKeyListener.h"
#include "scene/AbstractScene.h"

namespace platform {
class Quad;
class TimelineClip;
}

namespace rabbit {

class CurtainWithRunningUsagi;
class EconomyOperations;
class GameNode;
class GiftNode;
class GoodsKind;
class LockNode;
class Node;
class ProgressIndicator;
class StageItemShop;
class IStageSelectBackground;
class ImageButton;
class ItemStockWindow;
class NodeDisplay;
class StageSelectPlayer;
class StageTree;
class StageTreeView;
class StarGauge;
class UserData;
class UserPanel;

class StageSelectScene : public AbstractScene {
public:
    static constexpr double MOVING_TIMEOUT = 1600;
    static constexpr int SCROLL_LEFT = -8100;
    static constexpr int SCROLL_RIGHT = 0;
    static constexpr double DELTA_RATE_ON_OUTSIDE = 0.05;
    static constexpr double PLAYER_WAITING_ANGLE = 70;
    static constexpr double PLAYER_SCALE = 1;
    static constexpr double PLAYER_OFFSET_X = -120, PLAYER_OFFSET_Y = 50;
    // A story movie is drawn for this size and fills the view's width.
    static constexpr double ANIMATION_WIDTH = 540, ANIMATION_HEIGHT = 960;
    // The first movie frame (counted from 1) at which a touch ends the movie.
    static constexpr int ANIMATION_SKIPPABLE_FRAME = 60;

    // Where the map opens: the area shown, the node the rabbit stands on, the node it walks to
    // (none: it stays) and the story node whose movie plays first (none: no movie).
    struct StartPosition {
        std::string areaId;
        std::string nodeId;
        std::optional<std::string> nextNodeId;
        std::optional<std::string> automaticMovie;
        bool operator==(const StartPosition&) const = default;
    };
    // The start rules: no node is the area's first; a first node that is a link back or an unseen
    // story node walks on; the walk passes on through links to the next area (onto its first node
    // and on to the node after it) and through unseen story nodes (which then play their movie
    // and become the standing node).
    static StartPosition settleStart(const StageTree& tree, const UserData& userdata, const std::string& areaId,
                                     std::optional<std::string> nodeId, std::optional<std::string> nextNodeId);

    // What a full stock says when a present of that kind cannot be taken: the holdings of the
    // goods the present would add to.
    static std::string giftFullText(const GoodsKind& kind, UserData& userdata);

    // The scenery's rate for a scroll: 0 with the left end shown, 1 with the right end, slowed
    // to a twentieth beyond the ends.
    static double scrollRate(double scrollX);

    StageSelectScene(std::shared_ptr<UserData> userdata, std::string areaId, std::optional<std::string> nodeId = std::nullopt,
                     std::optional<std::string> nextNodeId = std::nullopt, std::optional<std::string> message = std::nullopt);
    ~StageSelectScene() override;

    const std::string& areaId() const { return start_.areaId; }
    const StartPosition& start() const { return start_; }
    const std::shared_ptr<StageTreeView>& stageTreeView() const { return stageTreeView_; }
    StageSelectPlayer* stageSelectPlayer() const { return stageSelectPlayer_.get(); }
    const std::shared_ptr<IStageSelectBackground>& backgroundImage() const { return backgroundImage_; }
    const std::shared_ptr<StarGauge>& starGauge() const { return starGauge_; }
    const std::shared_ptr<ImageButton>& backButton() const { return backButton_; }
    const std::shared_ptr<ImageButton>& itemButton() const { return itemButton_; }
    const std::shared_ptr<ImageButton>& friendButton() const { return friendButton_; }
    const std::shared_ptr<ImageButton>& mailButton() const { return mailButton_; }
    const std::shared_ptr<platform::DisplayObject>& mailUnreadBadge() const { return mailUnreadBadge_; }
    const std::shared_ptr<platform::Sprite>& buttonsLayer() const { return buttonsLayer_; }
    const std::optional<nlohmann::json>& friends() const { return friends_; }
    bool lockedForMenu() const { return lockedByMenuOpen_; }
    const std::shared_ptr<ItemStockWindow>& itemStockWindow() const { return itemStockWindow_; }
    const std::unique_ptr<StageItemShop>& itemShop() const { return itemShop_; }
    // The story movie on screen (null when none) and the id of the one last started.
    const std::shared_ptr<platform::TimelineClip>& miniAnime() const { return miniAnime_; }
    const std::optional<std::string>& playingAnimationID() const { return playingAnimationID_; }
    const std::shared_ptr<platform::Sprite>& animationLayer() const { return animationLayer_; }
    const std::shared_ptr<ProgressIndicator>& progress() const { return progress_; }

    // The map view's "select": what a tap on a node does by its kind.
    void onStageSelected(NodeDisplay& button);
    void onBackButtonPressed();
    void onItemButtonPressed();

protected:
    void onUpdate() override;
    void lockScreen(bool value, double brightness = LOCK_BRIGHTNESS) override;
    void dispose() override;

private:
    void loadAssets();
    platform::Promise<void> friendsAssociation();
    void initializeView();
    void buildView();
    platform::Promise<void> showMessage();
    void attachBackKeyListener();
    void onEnterFrame();
    void lockForMenu(bool value);
    void applyLocks();
    void onGameNodeSelected(const std::shared_ptr<const GameNode>& node);
    // The small dialog, not closable by back, its text traced for scripted runs.
    platform::Promise<void> say(const std::string& text, std::optional<std::string> title = std::nullopt);
    void onGiftNodeSelected(const std::shared_ptr<const GiftNode>& node);
    // The gift call: the answer, or none when the present was not given (the reason told).
    platform::Promise<std::optional<nlohmann::json>> stageGift(const std::string& nodeId, const GoodsKind& kind);
    void onLockNodeSelected(const std::shared_ptr<const LockNode>& node);
    platform::Promise<std::optional<nlohmann::json>> stageUnlock(const std::string& nodeId, int threshold);
    // The opening on the node's button, the map rebuilt from the new progress, then the dialog.
    platform::Promise<void> afterOpening(const std::string& nodeId, const nlohmann::json& answer, const std::string& title,
                                         const std::string& text);
    void onEventNodeSelected(const std::shared_ptr<const Node>& node);
    platform::Promise<void> playingEventMoviePromise(const std::string& nodeId);
    platform::Promise<std::optional<nlohmann::json>> stageEvent(const std::string& nodeId);
    // The movie player: white out, load, play until its end or a skip, white in, the music back.
    platform::Promise<void> startPlayingAnimation(const std::string& miniAnimeID);
    platform::Promise<void> fadeForStartAnimation();
    platform::Promise<void> loadAnimation(const std::string& miniAnimeID);
    platform::Promise<void> playAnimation(const std::string& miniAnimeID);
    platform::Promise<void> fadeForEndAnimation();
    void onEndAnimation(bool bgmOff);
    void endAnimation();
    void onAreaLinkSelected(const std::shared_ptr<const Node>& node);
    void setMapTouchable(bool value);
    void openItemShop();
    // The friends and mail screens are not in this build: a short notice says so.
    void onMissingScreenPressed(const std::string& screen);
    platform::Promise<void> transitionOutNode(double x, double y);
    void backToAreaSelect();

    std::shared_ptr<UserData> userdata_;
    std::shared_ptr<const StageTree> tree_;
    StartPosition start_;
    std::optional<std::string> message_;
    std::optional<nlohmann::json> friends_;
    std::unique_ptr<EconomyOperations> economy_;

    std::shared_ptr<CurtainWithRunningUsagi> curtain_;
    std::shared_ptr<IStageSelectBackground> backgroundImage_;
    std::shared_ptr<StageTreeView> stageTreeView_;
    std::shared_ptr<StarGauge> starGauge_;
    std::unique_ptr<StageSelectPlayer> stageSelectPlayer_;
    std::shared_ptr<UserPanel> userPanel_;
    std::shared_ptr<ImageButton> backButton_, mailButton_, friendButton_, itemButton_;
    std::shared_ptr<platform::DisplayObject> mailUnreadBadge_;
    std::shared_ptr<ItemStockWindow> itemStockWindow_;
    std::shared_ptr<platform::Sprite> buttonsLayer_, itemWindowLayer_, shopWindowLayer_, animationLayer_;
    std::unique_ptr<StageItemShop> itemShop_;
    std::shared_ptr<ProgressIndicator> progress_;
    std::optional<std::string> playingAnimationID_;
    std::shared_ptr<platform::TimelineClip> miniAnime_;
    std::shared_ptr<platform::Quad> miniAnimeBackground_;
    // Settles when the movie on screen has ended (its last frame or a skip).
    std::optional<platform::Deferred<void>> movieEnded_;

    bool lockedByScreenLock_ = false;
    bool lockedByMenuOpen_ = false;
    bool leaving_ = false;
    platform::EventLoop::FrameListenerId frame_ = 0;
    BackKeyListenerRef preventBackKey_;
    BackKeyListenerRef backKey_;
};

}  // namespace rabbit
