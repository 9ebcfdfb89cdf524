#include "scene/StageSelectScene.h"

#include <algorithm>
#include <stdexcept>

#include "assets/AssetProvider.h"
#include "assets/StageSelectAssets.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "data/EventNodeRecordData.h"
#include "data/UserData.h"
#include "display/CurtainWithRunningUsagi.h"
#include "media/MusicPlayer.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/scene3d/Scene3D.h"
#include "scene/RabbitGameScene.h"
#include "scene/TitleScene.h"
#include "scene/stageSelect/IStageSelectBackground.h"
#include "scene/stageSelect/StageSelectBackgroundFactory.h"
#include "scene/stageSelect/StageSelectPlayer.h"
#include "scene/stagemap/NodeDisplay.h"
#include "scene/stagemap/StageTreeView.h"
#include "scene/stagemap/StarGauge.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "locales/Locales.h"
#include "ui/EconomyOperations.h"
#include "ui/UserPanel.h"
#include "ui/controll/ImageButton.h"
#include "ui/utils/playSystemSound.h"
#include "ui/window/ItemStockWindow.h"

namespace rabbit {

namespace {
constexpr const char* TRACE = "[StageSelectScene] ";
constexpr double MUSIC_FADE_SECONDS = 3;
constexpr double BUTTON_Y = 1280;
constexpr double BUTTON_BOTTOM_MARGIN = 22;
constexpr double BACK_BUTTON_INSET = 100;
constexpr double ITEM_BUTTON_MARGIN = 20;
constexpr double FRIEND_BUTTON_GAP = 34;
constexpr double MAIL_BUTTON_GAP = 40;
constexpr double BADGE_X = 100, BADGE_Y = 10;
constexpr double STAR_GAUGE_INSET = 15, STAR_GAUGE_Y = 140;

bool isUnseenEvent(const StageTree::NodePtr& node, const UserData& userdata) {
    if (!node || &node->nodeKind != &NodeKind::EVENT) return false;
    auto record = std::dynamic_pointer_cast<const EventNodeRecordData>(userdata.getRecord(node->nodeId));
    return !record || !record->event;
}

std::optional<std::string> nextOf(const StageTree& tree, const std::string& nodeId, const std::string& areaId) {
    auto next = tree.getNextNode(nodeId, areaId);
    return next ? std::optional<std::string>(next->nodeId) : std::nullopt;
}

// A button of the system group's picture; a build without the group has none.
std::shared_ptr<ImageButton> systemButton(const std::string& image) {
    return std::make_shared<ImageButton>(SystemAssets::assets->getImage(image));
}
}  // namespace

StageSelectScene::StartPosition StageSelectScene::settleStart(const StageTree& tree, const UserData& userdata,
                                                              const std::string& areaId, std::optional<std::string> nodeId,
                                                              std::optional<std::string> nextNodeId) {
    StartPosition at{areaId, nodeId ? *nodeId : tree.getBeginNode(areaId)->nodeId, std::move(nextNodeId), std::nullopt};
    if (!at.nextNodeId || *at.nextNodeId == at.nodeId) {
        auto current = tree.getNodeById(at.nodeId);
        if (isUnseenEvent(current, userdata)) {
            at.automaticMovie = at.nodeId;
            at.nextNodeId = nextOf(tree, at.nodeId, at.areaId);
        } else if (current && &current->nodeKind == &NodeKind::PREV) {
            at.nextNodeId = nextOf(tree, at.nodeId, at.areaId);
        }
    }
    while (at.nextNodeId && *at.nextNodeId != at.nodeId) {
        auto next = tree.getNodeById(*at.nextNodeId);
        if (!next) break;
        if (&next->nodeKind == &NodeKind::NEXT) {
            auto area = tree.getNextArea(at.areaId);
            // Without a next area the rabbit walks onto the link itself.
            if (!area) break;
            at.areaId = area->areaId;
            at.nodeId = area->begin;
            at.nextNodeId = nextOf(tree, at.nodeId, at.areaId);
        } else if (isUnseenEvent(next, userdata)) {
            at.automaticMovie = next->nodeId;
            at.nodeId = next->nodeId;
            at.nextNodeId = nextOf(tree, at.nodeId, at.areaId);
        } else {
            break;
        }
    }
    return at;
}

double StageSelectScene::scrollRate(double scrollX) {
    double rate = 1 - (scrollX - SCROLL_LEFT) / static_cast<double>(SCROLL_RIGHT - SCROLL_LEFT);
    if (rate < 0) rate *= DELTA_RATE_ON_OUTSIDE;
    else if (rate > 1) rate = 1 + (rate - 1) * DELTA_RATE_ON_OUTSIDE;
    return rate;
}

StageSelectScene::StageSelectScene(std::shared_ptr<UserData> userdata, std::string areaId, std::optional<std::string> nodeId,
                                   std::optional<std::string> nextNodeId, std::optional<std::string> message)
    : userdata_(std::move(userdata)), tree_(StageTree::getStageTree()), message_(std::move(message)) {
    if (!tree_) throw platform::Error(TRACE + std::string("the stage tree is not loaded"));
    start_ = settleStart(*tree_, *userdata_, areaId, std::move(nodeId), std::move(nextNodeId));
    economy_ = std::make_unique<EconomyOperations>(*this);
    platform::Log::info(TRACE + start_.areaId + " at " + start_.nodeId +
                        (start_.nextNodeId ? " walking to " + *start_.nextNodeId : std::string()));

    curtain_ = std::make_shared<CurtainWithRunningUsagi>();
    background->addChild(curtain_);
    buttonsLayer_ = std::make_shared<platform::Sprite>();
    itemWindowLayer_ = std::make_shared<platform::Sprite>();
    shopWindowLayer_ = std::make_shared<platform::Sprite>();
    foreground->addChild(buttonsLayer_);
    foreground->addChild(itemWindowLayer_);
    foreground->addChild(shopWindowLayer_);
    backgroundImage_ = StageSelectBackgroundFactory::create(start_.areaId);

    // The key does nothing until the map is up.
    preventBackKey_ = BackKeyListener::make([] {});
    backKey_ = BackKeyListener::make([this, token = lifetime()] {
        if (!token.isCancelled()) onBackButtonPressed();
    });
    Terminal::attachBackKeyListener(preventBackKey_);

    postLater([this] {
        if (!StageSelectAssets::assets) StageSelectAssets::assets = std::make_shared<AssetProvider>();
        // Every frame, locked or not: the rabbit walks on while a command holds the screen.
        frame_ = platform::EventLoop::current().addFrameListener(platform::FramePhase::Scene3D, lifetime(),
                                                                 [this] { onEnterFrame(); });
        curtain_->show();
        loadAssets();
    });
}

StageSelectScene::~StageSelectScene() {
    if (!isDisposed()) StageSelectScene::dispose();
}

// --- Loading and building ---

void StageSelectScene::loadAssets() {
    StageSelectAssets::assets->loadFamily(StageSelectAssets::FAMILY_PREFIX + start_.areaId, *userdata_)
        .bind(lifetime())
        .done([this] { friendsAssociation().done([this] { initializeView(); }); },
              [this](const platform::Error& e) {
                  if (platform::CancelToken::isCancellation(e)) return;
                  platform::Log::warning(TRACE + std::string("the map's group did not load (") + std::to_string(e.code()) +
                                         "): " + e.message());
                  showConfirmSmall(Locales::text("connect_failure", e.code()), false).done([this] { loadAssets(); });
              });
}

platform::Promise<void> StageSelectScene::friendsAssociation() {
    return connect(userdata_->friends_association(start_.areaId))
        .then([this](const nlohmann::json& answer) -> platform::Promise<void> {
            if (answer.value("result_code", 0) != 0)
                return showConfirmSmall(answer.value("result_message", std::string()), false);
            friends_ = answer.contains("friends") && answer["friends"].is_array() ? answer["friends"] : nlohmann::json::array();
            return platform::Promise<void>::resolved();
        })
        .otherwise([this](const platform::Error& e) -> platform::Promise<void> {
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<void>::rejected(e);
            return showConfirmSmall(Locales::text("connect_failure", e.code()), false);
        });
}

void StageSelectScene::initializeView() {
    if (start_.automaticMovie)
        // The movie player is not in this build: the rabbit still stands on the story node.
        platform::Log::info(TRACE + std::string("the story movie of ") + *start_.automaticMovie + " is not shown in this build");
    if (!friends_) {
        backToAreaSelect();
        return;
    }
    exclusiveCommand(platform::Promise<void>::resolved()
                         .then([this] {
                             try {
                                 buildView();
                             } catch (const std::exception& e) {
                                 // A stage tree the map cannot show goes to the run's uncaught
                                 // errors (reported to the server), and the player back to the
                                 // area select rather than onto a dead map.
                                 const auto* error = dynamic_cast<const platform::Error*>(&e);
                                 platform::Error raised = error ? *error : platform::Error(e.what());
                                 platform::Log::error(TRACE + std::string("the map cannot be built: ") + raised.message());
                                 if (auto* loop = platform::EventLoop::currentOrNull()) loop->reportUncaughtError(raised);
                                 backToAreaSelect();
                                 return platform::Promise<void>::resolved();
                             }
                             return showMessage();
                         })
                         .then([this] { attachBackKeyListener(); }))
        .done([] { reportPoint("StageSelectScene_ready"); });
}

void StageSelectScene::buildView() {
    const AppInfo::View view = AppInfo::view();
    const AppInfo::View min = AppInfo::minView.value_or(view);
    if (curtain_) {
        curtain_->removeFromParent(true);
        curtain_.reset();
    }
    backgroundImage_->init();
    background->addChild(backgroundImage_->view());
    if (SystemAssets::assets && MusicPlayer::currentName() != SystemAssets::BGM_TITLE)
        MusicPlayer::play(*SystemAssets::assets, SystemAssets::BGM_TITLE, 0, false);

    stageTreeView_ = std::make_shared<StageTreeView>(tree_, *userdata_, SCROLL_LEFT, SCROLL_RIGHT, start_.areaId, *friends_,
                                                     start_.nodeId);
    stageTreeView_->lockScreen(true);
    stageTreeView_->addEventListener(StageTreeView::SELECT, lifetime(), [this](platform::Event& e) {
        if (auto* button = e.dataAs<NodeDisplay*>()) onStageSelected(**button);
    });
    background->addChild(stageTreeView_);

    userPanel_ = std::make_shared<UserPanel>(userdata_, *this, *economy_);
    itemWindowLayer_->addChild(userPanel_);

    starGauge_ = std::make_shared<StarGauge>(*userdata_);
    starGauge_->setPosition((view.left() - min.left()) / 3 + min.left() + STAR_GAUGE_INSET, view.top() + STAR_GAUGE_Y);
    background->addChild(starGauge_);

    backButton_ = systemButton("BTN_BACK");
    backButton_->setPlaySE(false);
    backButton_->setPosition(view.left() + BACK_BUTTON_INSET, BUTTON_Y);
    backButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { onBackButtonPressed(); });
    buttonsLayer_->addChild(backButton_);

    const auto leftBottom = [](const std::shared_ptr<ImageButton>& b, double x) {
        b->setPivot(0, b->height());
        b->setPosition(x, BUTTON_Y - BUTTON_BOTTOM_MARGIN);
    };
    itemButton_ = systemButton("BTN_ITEM_USE");
    leftBottom(itemButton_, view.right() - itemButton_->width() - ITEM_BUTTON_MARGIN);
    itemButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { onItemButtonPressed(); });
    friendButton_ = systemButton("STAGE_SELECT_FRIEND");
    leftBottom(friendButton_, itemButton_->x() - friendButton_->width() - FRIEND_BUTTON_GAP);
    friendButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(),
                                    [this](platform::Event&) { onMissingScreenPressed("FriendScene"); });
    mailButton_ = systemButton("BTN_MAIL");
    leftBottom(mailButton_, friendButton_->x() - mailButton_->width() - MAIL_BUTTON_GAP);
    mailButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(),
                                  [this](platform::Event&) { onMissingScreenPressed("MailBoxScene"); });
    mailUnreadBadge_ = SystemAssets::assets->getImage("ICON_ALERT");
    mailUnreadBadge_->setPosition(BADGE_X, BADGE_Y);
    mailUnreadBadge_->setVisible(userdata_->hasUnreadMail());
    mailButton_->addChild(mailUnreadBadge_);
    for (const auto& b : {mailButton_, friendButton_, itemButton_}) buttonsLayer_->addChild(b);

    stageSelectPlayer_ = std::make_unique<StageSelectPlayer>(PLAYER_WAITING_ANGLE, PLAYER_SCALE);
    const auto current = tree_->getNodeById(start_.nodeId);
    stageSelectPlayer_->x = current->x + PLAYER_OFFSET_X;
    stageSelectPlayer_->y = current->y + PLAYER_OFFSET_Y;
    if (start_.nextNodeId)
        if (auto next = tree_->getNodeById(*start_.nextNodeId))
            stageSelectPlayer_->move(next->x + PLAYER_OFFSET_X, next->y + PLAYER_OFFSET_Y);
}

platform::Promise<void> StageSelectScene::showMessage() {
    if (!friends_ || !message_) return platform::Promise<void>::resolved();
    playSystemSound("SE_SYS_GET_PRESENT");
    return showConfirmSmall(*message_, false);
}

void StageSelectScene::attachBackKeyListener() {
    Terminal::detachBackKeyListener(preventBackKey_);
    if (friends_) Terminal::attachBackKeyListener(backKey_);
}

void StageSelectScene::backToAreaSelect() {
    if (leaving_) return;
    leaving_ = true;
    postLater([this] { changeScene(std::make_unique<TitleScene>(userdata_, TitleScene::SELECT_AREA, start_.areaId)); });
}

// --- The frame ---

void StageSelectScene::onUpdate() {
    if (!stageTreeView_) return;
    const double rate = scrollRate(stageTreeView_->scrollX());
    if (itemStockWindow_) itemStockWindow_->update();
    stageTreeView_->update();
    backgroundImage_->scrollByRate(rate);
    backgroundImage_->update();
}

void StageSelectScene::onEnterFrame() {
    if (stageSelectPlayer_) {
        stageSelectPlayer_->scrollX = stageTreeView_ ? stageTreeView_->scrollX() : 0;
        stageSelectPlayer_->update();
    }
    if (MasterViewport::scene3d) MasterViewport::scene3d->update();
}

// --- Locks ---

void StageSelectScene::lockScreen(bool value, double brightness) {
    AbstractScene::lockScreen(value, brightness);
    lockedByScreenLock_ = value;
    applyLocks();
}

void StageSelectScene::lockForMenu(bool value) {
    lockedByMenuOpen_ = value;
    applyLocks();
}

void StageSelectScene::applyLocks() {
    const bool locked = lockedByScreenLock_ || lockedByMenuOpen_;
    background->setTouchable(!locked);
    buttonsLayer_->setTouchable(!locked);
    if (stageTreeView_) stageTreeView_->lockScreen(locked);
}

// --- Buttons ---

void StageSelectScene::onBackButtonPressed() {
    if (leaving_) return;
    lockScreen(true);
    playSystemSound("SE_SYS_CANCEL");
    backToAreaSelect();
}

void StageSelectScene::onMissingScreenPressed(const std::string& screen) {
    platform::Log::info(TRACE + screen + " is not in this build");
    exclusiveCommand(showConfirmSmall(Locales::text("coming_soon_text"), false));
}

void StageSelectScene::onItemButtonPressed() {
    if (itemStockWindow_) return;
    lockForMenu(true);
    itemStockWindow_ = std::make_shared<ItemStockWindow>(*userdata_);
    itemStockWindow_->setDimmerOn(buttonsLayer_);
    for (const auto& b : {mailButton_, friendButton_, itemButton_, backButton_}) b->setVisible(false);
    showUIWindow(itemStockWindow_, true, itemWindowLayer_).done([this](const std::any&) {
        itemStockWindow_.reset();
        lockForMenu(false);
        for (const auto& b : {mailButton_, friendButton_, itemButton_, backButton_}) b->setVisible(true);
        mailUnreadBadge_->setVisible(userdata_->hasUnreadMail());
    });
}

// --- Node taps ---

void StageSelectScene::onStageSelected(NodeDisplay& button) {
    if (leaving_ || lockedByScreenLock_ || lockedByMenuOpen_) return;
    const auto& node = button.node();
    if (&node->nodeKind == &NodeKind::GAME) {
        onGameNodeSelected(std::dynamic_pointer_cast<const GameNode>(node));
    } else if (&node->nodeKind != &NodeKind::NONE) {
        // Gifts, gates, story movies and the links to the neighbouring areas are not in this
        // build yet: the player hears so rather than nothing.
        platform::Log::info(TRACE + std::string("a tap on ") + node->nodeId + " (" + node->nodeKind.toString() +
                            ") does nothing in this build");
        exclusiveCommand(showConfirmSmall(Locales::text("coming_soon_text"), false));
    }
}

void StageSelectScene::onGameNodeSelected(const std::shared_ptr<const GameNode>& node) {
    if (!node) return;
    playSystemSound("JINGLE_STAGE_SELECT");
    auto started = economy_->stageStart(userdata_, node->nodeId)
                       .then([this, node](const std::optional<nlohmann::json>& answer) -> platform::Promise<bool> {
                           if (!answer) return platform::Promise<bool>::resolved(false);
                           // Whichever comes first: the rabbit on the node, or the longest wait.
                           platform::Deferred<void> arrived;
                           stageSelectPlayer_->move(node->x, node->y).done([arrived] { arrived.resolve(); });
                           setTimeout(MOVING_TIMEOUT, [arrived] { arrived.resolve(); });
                           return arrived.promise().then([this, node] {
                               MusicPlayer::fadeOut(MUSIC_FADE_SECONDS);
                               return transitionOutNode(node->x, node->y);
                           }).then([] { return true; });
                       });
    exclusiveCommand(std::move(started), 1.0).done([this, node](const std::optional<bool>& go) {
        if (!go || !*go) return;
        leaving_ = true;
        changeScene(std::make_unique<RabbitGameScene>(userdata_, node, false));
    });
}

platform::Promise<void> StageSelectScene::transitionOutNode(double x, double y) {
    const AppInfo::View view = AppInfo::view();
    const double scroll = stageTreeView_ ? stageTreeView_->scrollX() : 0;
    return transitionOut(x + scroll - view.width / 2 - view.left(), y);
}

// --- Leaving ---

void StageSelectScene::dispose() {
    if (isDisposed()) return;
    if (frame_) platform::EventLoop::current().removeFrameListener(frame_);
    frame_ = 0;
    if (stageSelectPlayer_) stageSelectPlayer_->dispose();
    Terminal::detachBackKeyListener(backKey_);
    Terminal::detachBackKeyListener(preventBackKey_);
    AbstractScene::dispose();
    if (StageSelectAssets::assets) {
        StageSelectAssets::assets->dispose();
        StageSelectAssets::assets.reset();
    }
}

}  // namespace rabbit
