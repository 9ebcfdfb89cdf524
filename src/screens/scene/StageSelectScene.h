// StageSelectScene: the map of one area: its scenery, the roads and node buttons, the 3D rabbit
// standing at the current node (walking on to the next one when it was given), the status bar,
// the star total and the back, mail, friends and items buttons. The area's group loads behind the
// running-rabbit curtain, asked for again after each failure; the friends of the area come from
// the server, and without them the player is taken back to the title's area select.
//
// A game node's tap starts the stage (the stamina offer when stamina is short), lets the rabbit
// run onto the node and closes the iris on it before the stage screen opens.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/BackKeyListener.h"
#include "scene/AbstractScene.h"

namespace rabbit {

class CurtainWithRunningUsagi;
class EconomyOperations;
class GameNode;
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
    std::shared_ptr<platform::Sprite> buttonsLayer_, itemWindowLayer_, shopWindowLayer_;

    bool lockedByScreenLock_ = false;
    bool lockedByMenuOpen_ = false;
    bool leaving_ = false;
    platform::EventLoop::FrameListenerId frame_ = 0;
    BackKeyListenerRef preventBackKey_;
    BackKeyListenerRef backKey_;
};

}  // namespace rabbit
