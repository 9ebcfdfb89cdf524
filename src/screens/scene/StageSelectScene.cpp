/*
 * Runs the stage map of one area, from loading through node taps to the change into the next
 * scene. The constructor settles where the rabbit stands and posts the loading; once assets and
 * friends are in and a due story movie has played, the map is built and the back key is let in.
 * Node taps become promise chains that ask the server, show the result and redraw the map from the
 * user's records. Two lock flags decide together whether the map takes touches, and leaving_ marks
 * that a scene change has been chosen, so that taps and the back key start nothing more. Shared
 * asset groups are set up at the start and given back in dispose.
 */
#include "scene/StageSelectScene.h"

#include <algorithm>
#include <stdexcept>

#include "ComponentID.h"
#include "assets/AnimationMovieAssets.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/ProfileImageAssets.h"
#include "assets/StageSelectAssets.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "data/EventNodeRecordData.h"
#include "data/GoodsKind.h"
#include "data/UserData.h"
#include "display/CurtainWithRunningUsagi.h"
#include "media/MusicPlayer.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/timeline/TimelineClip.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/scene3d/Scene3D.h"
#include "net/ResultCode.h"
#include "scene/ProgressIndicator.h"
#include "scene/RabbitGameScene.h"
#include "scene/MailBoxScene.h"
#include "scene/TitleScene.h"
#include "scene/friend/FriendScene.h"
#include "scene/stageSelect/IStageSelectBackground.h"
#include "scene/stageSelect/StageSelectBackgroundFactory.h"
#include "scene/stageSelect/StageSelectPlayer.h"
#include "scene/stage/StageItemShop.h"
#include "scene/stagemap/GiftNodeDisplay.h"
#include "scene/stagemap/LockNodeDisplay.h"
#include "scene/stagemap/NodeDisplay.h"
#include "scene/stagemap/StageTreeView.h"
#include "scene/stagemap/StarGauge.h"
#include "stage/GameNode.h"
#include "stage/GiftNode.h"
#include "stage/LockNode.h"
#include "stage/StageTree.h"
#include "locales/Locales.h"
#include "ui/EconomyOperations.h"
#include "ui/UserPanel.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/utils/UIPromiseUtil.h"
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
// Measured inside the mail button, since the badge is added as its child and moves with it.
constexpr double BADGE_X = 100, BADGE_Y = 10;
constexpr double STAR_GAUGE_INSET = 15, STAR_GAUGE_Y = 140;
constexpr double PROGRESS_INSET = 100;
// The map's buttons come back this fast once the item stock window has closed.
constexpr double BUTTONS_FADE_SECONDS = 0.1;
// A movie that takes the map's music away fades it this long.
constexpr double MOVIE_MUSIC_FADE_SECONDS = 4;
// Shared by the movie's two fades and the sheet behind the clip, so passing from one to the other
// shows no change of colour.
constexpr unsigned WHITE = 0xFFFFFF;
constexpr double MOVIE_FADE_SECONDS = 0.6;
constexpr double MAX_VIEW_WIDTH = 960, MAX_VIEW_HEIGHT = 1280;

// A node with no record counts as unseen, and so does one whose record lacks the event flag; a
// null node does not. Kinds are compared by address throughout this code, so a node has to refer
// to the NodeKind constant itself, not to a copy.
bool isUnseenEvent(const StageTree::NodePtr& node, const UserData& userdata) {
    if (!node || &node->nodeKind != &NodeKind::EVENT) return false;
    auto record = std::dynamic_pointer_cast<const EventNodeRecordData>(userdata.getRecord(node->nodeId));
    return !record || !record->event;
}

// Gives the id rather than the node, and nullopt where the tree has nothing further, which
// settleStart takes as standing still.
std::optional<std::string> nextOf(const StageTree& tree, const std::string& nodeId, const std::string& areaId) {
    auto next = tree.getNextNode(nodeId, areaId);
    return next ? std::optional<std::string>(next->nodeId) : std::nullopt;
}

// A button of the system group's picture; a build without the group has none.
std::shared_ptr<ImageButton> systemButton(const std::string& image) {
    return std::make_shared<ImageButton>(SystemAssets::assets->getImage(image));
}
}  // namespace

// Turns the requested place into one the map can open on, following area links and stopping at
// unseen story nodes. Say the rabbit is at a9 bound for a10, a NEXT link, and the next area begins
// at b1. The first pass puts it on b1 bound for b2. If b2 is an unseen event, the second pass puts
// it on b2, names b2 as the movie and makes b3 the goal. If b3 is a game node the loop ends there.
StageSelectScene::StartPosition StageSelectScene::settleStart(const StageTree& tree, const UserData& userdata,
                                                              const std::string& areaId, std::optional<std::string> nodeId,
                                                              std::optional<std::string> nextNodeId) {
    // Without a node id the rabbit starts at the area's begin node, so areaId has to name an area
    // that has one.
    StartPosition at{areaId, nodeId ? *nodeId : tree.getBeginNode(areaId)->nodeId, std::move(nextNodeId), std::nullopt};
    // A missing goal, or one equal to the node itself, means the rabbit was to stand still. Just
    // in that case is the node it stands on examined; with a real goal the loop below looks at the
    // goal instead.
    if (!at.nextNodeId || *at.nextNodeId == at.nodeId) {
        auto current = tree.getNodeById(at.nodeId);
        if (isUnseenEvent(current, userdata)) {
            // The movie of the node underfoot plays first, and the rabbit then heads for the node
            // after it.
            at.automaticMovie = at.nodeId;
            at.nextNodeId = nextOf(tree, at.nodeId, at.areaId);
        } else if (current && &current->nodeKind == &NodeKind::PREV) {
            // A rabbit placed on the link back to the previous area does not stay there but walks
            // on to the first node after it.
            at.nextNodeId = nextOf(tree, at.nodeId, at.areaId);
        }
    }
    // Each pass either moves the rabbit forward or breaks out. A goal equal to the node also ends
    // the loop, so a node that is its own successor cannot keep it running.
    while (at.nextNodeId && *at.nextNodeId != at.nodeId) {
        auto next = tree.getNodeById(*at.nextNodeId);
        if (!next) break;
        if (&next->nodeKind == &NodeKind::NEXT) {
            auto area = tree.getNextArea(at.areaId);
            // Without a next area the rabbit walks onto the link itself.
            if (!area) break;
            // Area and node change together before the successor is looked up, because nextOf
            // searches within the area it is given.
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

// Maps the scroll to 1 at SCROLL_LEFT and 0 at SCROLL_RIGHT, for the background to follow. Beyond
// the ends the excess is scaled by DELTA_RATE_ON_OUTSIDE instead of being cut off. A map pulled
// past the left end by a tenth of the range gives a raw 1.1 and returns 1 + 0.1 *
// DELTA_RATE_ON_OUTSIDE. The result meets the inner range at both ends, so there is no jump.
double StageSelectScene::scrollRate(double scrollX) {
    double rate = 1 - (scrollX - SCROLL_LEFT) / static_cast<double>(SCROLL_RIGHT - SCROLL_LEFT);
    if (rate < 0) rate *= DELTA_RATE_ON_OUTSIDE;
    else if (rate > 1) rate = 1 + (rate - 1) * DELTA_RATE_ON_OUTSIDE;
    return rate;
}

// Prepares the layers, the spinner and the back key, and leaves the loading to a posted step. The
// map's own views are made later in buildView, so methods that can run earlier have to check for
// them.
StageSelectScene::StageSelectScene(std::shared_ptr<UserData> userdata, std::string areaId, std::optional<std::string> nodeId,
                                   std::optional<std::string> nextNodeId, std::optional<std::string> message)
    : userdata_(std::move(userdata)), tree_(StageTree::getStageTree()), message_(std::move(message)) {
    // Has to come before settleStart, which dereferences the tree. Throwing here means the
    // destructor does not run, and nothing has been attached yet that would need undoing.
    if (!tree_) throw platform::Error(TRACE + std::string("the stage tree is not loaded"));
    start_ = settleStart(*tree_, *userdata_, areaId, std::move(nodeId), std::move(nextNodeId));
    economy_ = std::make_unique<EconomyOperations>(*this);
    platform::Log::info(TRACE + start_.areaId + " at " + start_.nodeId +
                        (start_.nextNodeId ? " walking to " + *start_.nextNodeId : std::string()));

    curtain_ = std::make_shared<CurtainWithRunningUsagi>();
    background->addChild(curtain_);
    // Buttons and windows get separate layers because applyLocks switches off the buttons' layer
    // alone of the three; the item and shop windows stay touchable while the menu lock is on.
    buttonsLayer_ = std::make_shared<platform::Sprite>();
    itemWindowLayer_ = std::make_shared<platform::Sprite>();
    shopWindowLayer_ = std::make_shared<platform::Sprite>();
    foreground->addChild(buttonsLayer_);
    foreground->addChild(itemWindowLayer_);
    foreground->addChild(shopWindowLayer_);
    // The movies lie above everything of the scene; the spinner of their loading above them.
    animationLayer_ = std::make_shared<platform::Sprite>();
    windowLayer()->addChild(animationLayer_);
    const AppInfo::View view = AppInfo::view();
    progress_ = std::make_shared<ProgressIndicator>();
    // Idle and hidden until fadeForStartAnimation shows it for a movie's loading.
    progress_->stopRotation();
    progress_->setVisible(false);
    progress_->setPosition(view.right() - PROGRESS_INSET, view.bottom() - PROGRESS_INSET);
    windowLayer()->addChild(progress_);
    backgroundImage_ = StageSelectBackgroundFactory::create(start_.areaId);

    // The key does nothing until the map is up.
    preventBackKey_ = BackKeyListener::make([] {});
    // The listener is handed to Terminal, outside the scene, so it asks the lifetime token before
    // touching this.
    backKey_ = BackKeyListener::make([this, token = lifetime()] {
        if (!token.isCancelled()) onBackButtonPressed();
    });
    Terminal::attachBackKeyListener(preventBackKey_);

    postLater([this] {
        // The map's group is created just when there is none, while the two groups below are
        // disposed and begun afresh for this scene.
        if (!StageSelectAssets::assets) StageSelectAssets::assets = std::make_shared<AssetProvider>();
        for (const AssetGroupSlot* slot : {&ProfileImageAssets::assets, &AnimationMovieAssets::assets}) {
            if (*slot) (*slot)->dispose();
            *slot = std::make_shared<AssetProvider>();
        }
        // Every frame, locked or not: the rabbit walks on while a command holds the screen.
        frame_ = platform::EventLoop::current().addFrameListener(platform::FramePhase::Scene3D, lifetime(),
                                                                 [this] { onEnterFrame(); });
        curtain_->show();
        loadAssets();
    });
}

// The qualified name makes plain that this class's own dispose runs, as virtual dispatch in a
// destructor would not reach further anyway. The check keeps a scene already disposed from being
// taken down twice.
StageSelectScene::~StageSelectScene() {
    if (!isDisposed()) StageSelectScene::dispose();
}

// --- Loading and building ---

void StageSelectScene::loadAssets() {
    // The group is chosen by area id, so start_ must be settled first; settleStart may have moved
    // on from the area that was asked for.
    StageSelectAssets::assets->loadFamily(StageSelectAssets::FAMILY_PREFIX + start_.areaId, *userdata_)
        .bind(lifetime())
        .done(
            [this] {
                // Friends come before the movie and the map. A failed friends request has already
                // been shown to the player and resolves normally, so this chain goes on and
                // initializeView decides what to do.
                friendsAssociation()
                    .then([this] {
                        // An unseen story node on the way plays before the map shows, whether or
                        // not the friends came.
                        if (!start_.automaticMovie) return platform::Promise<void>::resolved();
                        return playingEventMoviePromise(*start_.automaticMovie);
                    })
                    .done([this] { initializeView(); });
            },
              [this](const platform::Error& e) {
                  // A cancelled load means the scene is going away, so there is neither a dialog
                  // nor a retry.
                  if (platform::CancelToken::isCancellation(e)) return;
                  platform::Log::warning(TRACE + std::string("the map's group did not load (") + std::to_string(e.code()) +
                                         "): " + e.message());
                  // Closing the dialog starts the loading again, which repeats for as long as the
                  // group fails to load.
                  showConfirmSmall(Locales::text("connect_failure", e.code()), false).done([this] { loadAssets(); });
              });
}

// Fetches the friends shown on the map. Success is marked by friends_ being set, not by the
// promise: after a refusal or a connection error the promise still resolves once the message is
// closed, with friends_ left empty.
platform::Promise<void> StageSelectScene::friendsAssociation() {
    return connect(userdata_->friends_association(start_.areaId))
        .then([this](const nlohmann::json& answer) -> platform::Promise<void> {
            // An answer without a result_code is taken as 0, that is, as success.
            if (answer.value("result_code", 0) != 0)
                return showConfirmSmall(answer.value("result_message", std::string()), false);
            // A missing or malformed list becomes an empty array. Leaving friends_ unset instead
            // would read as a failure and send the player back to the area select.
            friends_ = answer.contains("friends") && answer["friends"].is_array() ? answer["friends"] : nlohmann::json::array();
            return platform::Promise<void>::resolved();
        })
        .otherwise([this](const platform::Error& e) -> platform::Promise<void> {
            // Passed on as a rejection so that the steps after it, the movie and the map, do not
            // run.
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<void>::rejected(e);
            return showConfirmSmall(Locales::text("connect_failure", e.code()), false);
        });
}

void StageSelectScene::initializeView() {
    // An unset friends_ means the request failed and the player has been told. An empty list is a
    // success and does open the map.
    if (!friends_) {
        backToAreaSelect();
        return;
    }
    // The map may be gone by the time the later steps run (a map that cannot be built leaves):
    // each step asks its owner's lifetime first.
    exclusiveCommand(platform::Promise<void>::resolved()
                         .then([this, token = lifetime()] {
                             if (token.isCancelled()) return platform::Promise<void>::resolved();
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
                                 // This sets leaving_, so the following steps neither attach the
                                 // working back key nor report the scene as ready.
                                 backToAreaSelect();
                                 return platform::Promise<void>::resolved();
                             }
                             return showMessage();
                         })
                         .then([this, token = lifetime()] {
                             if (!token.isCancelled() && !leaving_) attachBackKeyListener();
                         }))
        .done([this, token = lifetime()] {
            if (!token.isCancelled() && !leaving_) reportPoint("StageSelectScene_ready");
        });
}

// Builds the visible map in one go. It relies on the loaded asset group and on friends_, which it
// dereferences, so initializeView checks that first. It throws when the tree cannot be shown, and
// the caller catches.
void StageSelectScene::buildView() {
    const AppInfo::View view = AppInfo::view();
    const AppInfo::View min = AppInfo::minView.value_or(view);
    if (curtain_) {
        curtain_->removeFromParent(true);
        curtain_.reset();
    }
    backgroundImage_->init();
    background->addChild(backgroundImage_->view());
    // The title music runs on from the previous scene if it is already playing; starting it again
    // would jump back to its beginning.
    if (SystemAssets::assets && MusicPlayer::currentName() != SystemAssets::BGM_TITLE)
        MusicPlayer::play(*SystemAssets::assets, SystemAssets::BGM_TITLE, 0, false);

    stageTreeView_ = std::make_shared<StageTreeView>(tree_, *userdata_, SCROLL_LEFT, SCROLL_RIGHT, start_.areaId, *friends_,
                                                     start_.nodeId);
    // The map starts out locked. From here on applyLocks sets this state anew whenever one of the
    // two lock flags is written.
    stageTreeView_->lockScreen(true);
    stageTreeView_->addEventListener(StageTreeView::SELECT, lifetime(), [this](platform::Event& e) {
        // The event carries a NodeDisplay pointer, so dataAs yields a pointer to that pointer,
        // hence the two stars. An event without such data is ignored.
        if (auto* button = e.dataAs<NodeDisplay*>()) onStageSelected(**button);
    });
    background->addChild(stageTreeView_);

    userPanel_ = std::make_shared<UserPanel>(userdata_, *this, *economy_);
    itemWindowLayer_->addChild(userPanel_);

    starGauge_ = std::make_shared<StarGauge>(*userdata_);
    // Moves the gauge a third of the way from the smallest view's left edge to the actual one,
    // then 15 inwards. With min.left at 0 and view.left at -90 the x is -30 + 0 + 15 = -15.
    // Without a smallest view both edges are the same and it sits 15 from the left.
    starGauge_->setPosition((view.left() - min.left()) / 3 + min.left() + STAR_GAUGE_INSET, view.top() + STAR_GAUGE_Y);
    background->addChild(starGauge_);

    backButton_ = systemButton("BTN_BACK");
    // onBackButtonPressed plays the cancel sound itself, for the key as well as for the button;
    // the button's own sound would come on top of it.
    backButton_->setPlaySE(false);
    backButton_->setPosition(view.left() + BACK_BUTTON_INSET, BUTTON_Y);
    backButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { onBackButtonPressed(); });
    buttonsLayer_->addChild(backButton_);

    // With the pivot in the lower left corner, the position names the button's bottom edge: 1280 -
    // 22 = 1258 for these buttons, whatever their heights.
    const auto leftBottom = [](const std::shared_ptr<ImageButton>& b, double x) {
        b->setPivot(0, b->height());
        b->setPosition(x, BUTTON_Y - BUTTON_BOTTOM_MARGIN);
    };
    itemButton_ = systemButton("BTN_ITEM_USE");
    // The row is laid out from right to left, each button measured from the one before, so this
    // order must be kept. With the view's right edge at 640 and a button 120 wide, x is 640 - 120
    // - 20 = 500; a friend button 100 wide then lands at 500 - 100 - 34 = 366.
    leftBottom(itemButton_, view.right() - itemButton_->width() - ITEM_BUTTON_MARGIN);
    itemButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { onItemButtonPressed(); });
    friendButton_ = systemButton("STAGE_SELECT_FRIEND");
    leftBottom(friendButton_, itemButton_->x() - friendButton_->width() - FRIEND_BUTTON_GAP);
    friendButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(),
                                    [this](platform::Event&) {
                                        if (leaving_) return;
                                        // Set before the change is posted, so a second tap
                                        // arriving in between cannot queue another scene. The
                                        // return record names the node the rabbit is walking to,
                                        // or the one it stands on.
                                        leaving_ = true;
                                        lockScreen(true);
                                        postLater([this] {
                                            changeScene(std::make_unique<FriendScene>(
                                                userdata_, FriendReturnRecord::toMap(start_.areaId, start_.nextNodeId.value_or(start_.nodeId))));
                                        });
                                    });
    mailButton_ = systemButton("BTN_MAIL");
    leftBottom(mailButton_, friendButton_->x() - mailButton_->width() - MAIL_BUTTON_GAP);
    mailButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(),
                                  [this](platform::Event&) {
                                      // The mail box returns to this area at the node the rabbit walks to.
                                      if (leaving_) return;
                                      leaving_ = true;
                                      lockScreen(true);
                                      MailPrevSceneStatus from(MailPrevSceneStatus::SCENE_STAGE_SELECT,
                                                               MailPrevSceneStatus::Option{start_.areaId, start_.nextNodeId.value_or(start_.nodeId)});
                                      postLater([this, from] { changeScene(std::make_unique<MailBoxScene>(userdata_, from)); });
                                  });
    mailUnreadBadge_ = SystemAssets::assets->getImage("ICON_ALERT");
    mailUnreadBadge_->setPosition(BADGE_X, BADGE_Y);
    // Read once while building; the badge is shown again after the item window closes, if mail is
    // still unread then.
    mailUnreadBadge_->setVisible(userdata_->hasUnreadMail());
    mailButton_->addChild(mailUnreadBadge_);
    for (const auto& b : {mailButton_, friendButton_, itemButton_}) buttonsLayer_->addChild(b);

    stageSelectPlayer_ = std::make_unique<StageSelectPlayer>(PLAYER_WAITING_ANGLE, PLAYER_SCALE);
    // The node is dereferenced below, so start_.nodeId has to exist in the tree.
    const auto current = tree_->getNodeById(start_.nodeId);
    stageSelectPlayer_->x = current->x + PLAYER_OFFSET_X;
    stageSelectPlayer_->y = current->y + PLAYER_OFFSET_Y;
    // The walk is started and not waited for, so the map can be used while the rabbit is still
    // under way. A goal the tree does not know leaves it standing.
    if (start_.nextNodeId)
        if (auto next = tree_->getNodeById(*start_.nextNodeId))
            stageSelectPlayer_->move(next->x + PLAYER_OFFSET_X, next->y + PLAYER_OFFSET_Y);
}

// Shows the message handed to the constructor, if there was one. Without one it resolves at once,
// so the step that enables the back key follows directly.
platform::Promise<void> StageSelectScene::showMessage() {
    if (!friends_ || !message_) return platform::Promise<void>::resolved();
    playSystemSound("SE_SYS_GET_PRESENT");
    return showConfirmSmall(*message_, false);
}

// Swaps the listener that does nothing for the real one. It runs after the message has been dealt
// with, so until then the back key cannot leave the scene.
void StageSelectScene::attachBackKeyListener() {
    Terminal::detachBackKeyListener(preventBackKey_);
    if (friends_) Terminal::attachBackKeyListener(backKey_);
}

// The common way out for the back button, a failed friends request and a map that cannot be built.
// The flag lets one of them through; later calls do nothing.
void StageSelectScene::backToAreaSelect() {
    if (leaving_) return;
    leaving_ = true;
    postLater([this] { changeScene(std::make_unique<TitleScene>(userdata_, TitleScene::SELECT_AREA, start_.areaId)); });
}

// --- The frame ---

void StageSelectScene::onUpdate() {
    // Before buildView there is no map to move. The tree view is made after the background's init,
    // so its presence also tells that the background is ready.
    if (!stageTreeView_) return;
    // Taken before the tree view updates, so the background follows the scroll position as it
    // stood when this update began.
    const double rate = scrollRate(stageTreeView_->scrollX());
    if (itemStockWindow_) itemStockWindow_->update();
    if (itemShop_) itemShop_->update();
    stageTreeView_->update();
    backgroundImage_->scrollByRate(rate);
    backgroundImage_->update();
}

// The listener is registered before loading begins, so movie, rabbit and 3D scene are each checked
// for. It also drives a movie that plays before the map is built.
void StageSelectScene::onEnterFrame() {
    // The movie moves exactly one of its frames a frame, locked or not.
    if (miniAnime_ && miniAnime_->isPlaying()) miniAnime_->update();
    if (stageSelectPlayer_) {
        // Handed over ahead of the update so the rabbit is moved with the map's current scroll;
        // without a map the scroll counts as 0.
        stageSelectPlayer_->scrollX = stageTreeView_ ? stageTreeView_->scrollX() : 0;
        stageSelectPlayer_->update();
    }
    if (MasterViewport::scene3d) MasterViewport::scene3d->update();
}

// --- Locks ---

void StageSelectScene::lockScreen(bool value, double brightness) {
    // The base class does its own locking; the flag is kept here as well so that applyLocks can
    // weigh it against the menu lock.
    AbstractScene::lockScreen(value, brightness);
    lockedByScreenLock_ = value;
    applyLocks();
}

// Locks map and buttons without the base class's screen lock, since the open item window still has
// to take touches.
void StageSelectScene::lockForMenu(bool value) {
    lockedByMenuOpen_ = value;
    applyLocks();
}

void StageSelectScene::applyLocks() {
    // Either lock is enough. If a command finishes and calls lockScreen(false) while the item
    // window is open, the result is false || true, and the map stays locked until the window
    // closes too.
    const bool locked = lockedByScreenLock_ || lockedByMenuOpen_;
    background->setTouchable(!locked);
    buttonsLayer_->setTouchable(!locked);
    if (stageTreeView_) stageTreeView_->lockScreen(locked);
}

// --- Buttons ---

void StageSelectScene::onBackButtonPressed() {
    // Called by both the button and the back key. The lock is not taken off again, because the
    // scene is on its way out.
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
    // A set itemStockWindow_ is the sign that the window is open, so a second tap cannot open
    // another over it.
    if (itemStockWindow_ || leaving_) return;
    lockForMenu(true);
    itemStockWindow_ = std::make_shared<ItemStockWindow>(*userdata_);
    itemStockWindow_->setDimmerOn(buttonsLayer_);
    if (itemStockWindow_->buttonItemShop)
        itemStockWindow_->buttonItemShop->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(),
                                                           [this](platform::Event&) { openItemShop(); });
    // The badge is listed apart from the mail button, although it is its child, because on the way
    // back it may have to stay hidden while the button returns.
    const std::vector<std::shared_ptr<platform::DisplayObject>> buttons{mailButton_, friendButton_, itemButton_, backButton_,
                                                                        mailUnreadBadge_};
    // A duration of 0 hides the buttons without a fade, as the window opens.
    UIPromiseUtil::hideAllPromise(buttons, 0.0).done();
    showUIWindow(itemStockWindow_, true, itemWindowLayer_).done([this](const std::any&) {
        // Dropping the pointer allows the window to be opened again, and tells the shop's
        // callbacks that there is no window left to show or refresh.
        itemStockWindow_.reset();
        lockForMenu(false);
        std::vector<std::shared_ptr<platform::DisplayObject>> back{mailButton_, friendButton_, itemButton_, backButton_};
        // The unread mark comes back only while there is unread mail.
        if (userdata_->hasUnreadMail()) back.push_back(mailUnreadBadge_);
        bound(UIPromiseUtil::appearAllPromise(back, BUTTONS_FADE_SECONDS)).done();
    });
}

void StageSelectScene::openItemShop() {
    if (!itemStockWindow_) return;
    // The shop is made on first use and kept for the scene's life. Its callbacks look up
    // itemStockWindow_ when they are called rather than capturing the window, so the same shop
    // serves a window opened later.
    if (!itemShop_) {
        itemShop_ = std::make_unique<StageItemShop>(
            *this, *economy_, userdata_, StageItemShop::Layers{foreground, shopWindowLayer_, itemWindowLayer_}, userPanel_,
            StageItemShop::Play{[this] {
                                    std::vector<std::shared_ptr<platform::DisplayObject>> views;
                                    if (!itemStockWindow_) return views;
                                    views.push_back(itemStockWindow_);
                                    if (itemStockWindow_->backKanbanButton) views.push_back(itemStockWindow_->backKanbanButton);
                                    return views;
                                },
                                [] { return std::optional<UserData::ItemCounts>(); }, [] {},
                                [this] {
                                    if (itemStockWindow_) itemStockWindow_->updateUserData();
                                }});
    }
    itemShop_->open();
}

// --- Node taps ---

void StageSelectScene::onStageSelected(NodeDisplay& button) {
    // Repeats the locks at the point of choice, so a SELECT event that still gets through while a
    // command or a menu holds the map starts nothing.
    if (leaving_ || lockedByScreenLock_ || lockedByMenuOpen_) return;
    const auto& node = button.node();
    const NodeKind& kind = node->nodeKind;
    // Sends the node to the handler for its kind; a kind not listed does nothing. The casts give
    // null if the node's class does not fit its kind, and the game, gift and lock handlers return
    // on null.
    if (&kind == &NodeKind::GAME) {
        onGameNodeSelected(std::dynamic_pointer_cast<const GameNode>(node));
    } else if (&kind == &NodeKind::GIFT) {
        onGiftNodeSelected(std::dynamic_pointer_cast<const GiftNode>(node));
    } else if (&kind == &NodeKind::LOCK) {
        onLockNodeSelected(std::dynamic_pointer_cast<const LockNode>(node));
    } else if (&kind == &NodeKind::EVENT) {
        onEventNodeSelected(node);
    } else if (&kind == &NodeKind::PREV || &kind == &NodeKind::NEXT) {
        onAreaLinkSelected(node);
    } else if (&kind == &NodeKind::SOON) {
        exclusiveCommand(say(Locales::text("coming_soon_text")));
    }
}

// Puts the text in the log as well as on the screen. The promise returned is the dialog's, so
// chains that end in it hold their command until then.
platform::Promise<void> StageSelectScene::say(const std::string& text, std::optional<std::string> title) {
    platform::Log::info(TRACE + std::string("says: ") + (title ? *title + ": " : std::string()) + text);
    return showConfirmSmall(text, false, std::move(title));
}

// --- Presents ---

std::string StageSelectScene::giftFullText(const GoodsKind& kind, UserData& userdata) {
    // An item the user has no entry for is reported as 0.
    const auto stock = [&userdata](const char* item) {
        auto it = userdata.items().find(item);
        return it == userdata.items().end() ? 0 : it->second;
    };
    // Stamina is brought up to date before it is read, so the number in the message is not a stale
    // one.
    if (&kind == &GoodsKind::NINJIN) {
        userdata.updateStamina();
        return Locales::text("gift_300_c", userdata.stamina());
    }
    if (&kind == &GoodsKind::RUBY) return Locales::text("gift_300_d", userdata.totalToken());
    // The bundle lists the stock of five items; a single item falls through to the line below,
    // with its own name and count.
    if (&kind == &GoodsKind::ALL_ITEM)
        return Locales::text("gift_300_b", stock("skate"), stock("cloud"), stock("pestle"), stock("balloon"), stock("skim"));
    // The temporary string lives until the whole call has ended, so the pointer from c_str stays
    // valid while stock looks it up.
    return Locales::text("gift_300_a", Locales::term(kind.toString()), stock(std::string(kind.itemId()).c_str()));
}

// Asks the server for the present and opens it on success. An empty answer means stageGift has
// already told the player why not, so the command ends without changing the map.
void StageSelectScene::onGiftNodeSelected(const std::shared_ptr<const GiftNode>& node) {
    if (!node) return;
    playSystemSound(SystemAssets::SE_SYS_TOUCH_1);
    const std::string itemName = Locales::term(node->itemKind.toString());
    const std::string title = Locales::text("stage_select_gift_title");
    // The bundle has a text of its own; both texts are given the item name and the number.
    const std::string text = Locales::text(&node->itemKind == &GoodsKind::ALL_ITEM ? "stage_select_gift_text2" : "stage_select_gift_text1",
                                           itemName, node->numItems);
    const std::string nodeId = node->nodeId;
    auto command = stageGift(nodeId, node->itemKind).then([this, nodeId, title, text](const std::optional<nlohmann::json>& answer) {
        if (!answer) return platform::Promise<void>::resolved();
        return afterOpening(nodeId, *answer, title, text);
    });
    exclusiveCommand(std::move(command), 1.0);
}

// Yields the answer on success and nullopt once a refusal or connection error has been shown to
// the player. stageUnlock and stageEvent follow the same rule, so their callers need no error
// messages of their own. Cancellation alone stays a rejection.
platform::Promise<std::optional<nlohmann::json>> StageSelectScene::stageGift(const std::string& nodeId, const GoodsKind& kind) {
    using Answer = std::optional<nlohmann::json>;
    // Held as a pointer because giftFullText recognises kinds by address: a copy captured by value
    // would match none of the constants and always get the single item text.
    const GoodsKind* goods = &kind;
    return connect(userdata_->stage_gift(nodeId))
        .then([this, goods](const nlohmann::json& answer) -> platform::Promise<Answer> {
            // An answer that carries no code counts as OK.
            const int code = ResultCode::of(answer).value_or(ResultCode::OK);
            if (code == ResultCode::OK) return platform::Promise<Answer>::resolved(Answer(answer));
            // A full stock gets a message with the user's current amounts; other refusals show the
            // server's own words.
            const std::string said = code == ResultCode::MAIL_ITEM_FULL ? giftFullText(*goods, *userdata_) : ResultCode::messageOf(answer);
            return say(said).then([] { return Answer(); });
        })
        .otherwise([this](const platform::Error& e) -> platform::Promise<Answer> {
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<Answer>::rejected(e);
            return say(Locales::text("connect_failure", e.code())).then([] { return Answer(); });
        });
}

// --- Gates ---

void StageSelectScene::onLockNodeSelected(const std::shared_ptr<const LockNode>& node) {
    if (!node) return;
    playSystemSound(SystemAssets::SE_SYS_TOUCH_1);
    // The texts for success are prepared here and travel with the chain; a refusal uses texts
    // chosen in stageUnlock.
    const std::string title = Locales::text("stage_select_unlock_title");
    const std::string text = Locales::text("stage_select_unlock_text");
    const std::string nodeId = node->nodeId;
    // Asked whatever the stars: the server is the judge of the threshold.
    auto command = stageUnlock(nodeId, node->threshold).then([this, nodeId, title, text](const std::optional<nlohmann::json>& answer) {
        if (!answer) return platform::Promise<void>::resolved();
        return afterOpening(nodeId, *answer, title, text);
    });
    exclusiveCommand(std::move(command), 1.0);
}

// The threshold is used for the shortage message and is not compared with anything here. Results
// follow the rule of stageGift: an answer, or nullopt once the player has been told.
platform::Promise<std::optional<nlohmann::json>> StageSelectScene::stageUnlock(const std::string& nodeId, int threshold) {
    using Answer = std::optional<nlohmann::json>;
    return connect(userdata_->stage_unlock(nodeId))
        .then([this, threshold](const nlohmann::json& answer) -> platform::Promise<Answer> {
            const int code = ResultCode::of(answer).value_or(ResultCode::OK);
            if (code == ResultCode::OK) return platform::Promise<Answer>::resolved(Answer(answer));
            // Too few stars is the one refusal with its own sound, title and text, naming the
            // number of stars needed.
            if (code == ResultCode::STAR_SHORTAGE) {
                playSystemSound(SystemAssets::SE_SYS_LOCK);
                return say(Locales::text("stage_select_unlock_fail_text", threshold), Locales::text("stage_select_unlock_fail_title"))
                    .then([] { return Answer(); });
            }
            return say(ResultCode::messageOf(answer)).then([] { return Answer(); });
        })
        .otherwise([this](const platform::Error& e) -> platform::Promise<Answer> {
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<Answer>::rejected(e);
            return say(Locales::text("connect_failure", e.code())).then([] { return Answer(); });
        });
}

// Shared end of presents and gates: the node's opening animation, then the redraw, then the
// message. The redraw waits for the animation, since it replaces what the animation is showing.
platform::Promise<void> StageSelectScene::afterOpening(const std::string& nodeId, const nlohmann::json& answer,
                                                       const std::string& title, const std::string& text) {
    auto button = stageTreeView_ ? stageTreeView_->buttonOf(nodeId) : nullptr;
    // Already resolved, so a node without a button, or with one of another type, goes straight to
    // the redraw and the message.
    platform::Promise<nlohmann::json> opened = platform::Promise<nlohmann::json>::resolved(answer);
    if (auto gift = std::dynamic_pointer_cast<GiftNodeDisplay>(button)) opened = gift->receive(answer);
    else if (auto gate = std::dynamic_pointer_cast<LockNodeDisplay>(button)) opened = gate->unlock(answer);
    return bound(opened).then([this, title, text](const nlohmann::json&) {
        // The records already follow the answer: the button, its roads and the nodes behind it
        // are drawn anew from them.
        stageTreeView_->refresh();
        platform::Log::info(TRACE + std::string("says: ") + title + ": " + text);
        // The trailing step drops the name of the pressed button, turning the dialog's result into
        // the void promise promised to the caller.
        return showAlert(ComponentID::DG_CONFIRM_S, title, text, false).then([](const std::string&) {});
    });
}

// --- Story movies ---

void StageSelectScene::onEventNodeSelected(const std::shared_ptr<const Node>& node) {
    playSystemSound(SystemAssets::SE_SYS_TOUCH_1);
    exclusiveCommand(playingEventMoviePromise(node->nodeId), 1.0);
}

// Used for a tapped story node and for the automatic movie before the map exists, so nothing along
// this path may count on stageTreeView_.
platform::Promise<void> StageSelectScene::playingEventMoviePromise(const std::string& nodeId) {
    return stageEvent(nodeId).then([this, nodeId](const std::optional<nlohmann::json>& answer) {
        if (!answer) return platform::Promise<void>::resolved();
        return startPlayingAnimation(AnimationMovieAssets::ID_PREFIX + nodeId);
    });
}

// For a movie already seen the result is an empty JSON object, which still holds a value and so
// lets the movie start. nullopt stops it, after the reason has been shown.
platform::Promise<std::optional<nlohmann::json>> StageSelectScene::stageEvent(const std::string& nodeId) {
    using Answer = std::optional<nlohmann::json>;
    auto record = userdata_->getRecordAs<EventNodeRecordData>(nodeId);
    // A movie once seen replays without asking.
    if (record && record->event) return platform::Promise<Answer>::resolved(Answer(nlohmann::json::object()));
    return connect(userdata_->stage_event(nodeId))
        .then([this](const nlohmann::json& answer) -> platform::Promise<Answer> {
            if (ResultCode::of(answer).value_or(ResultCode::OK) == ResultCode::OK)
                return platform::Promise<Answer>::resolved(Answer(answer));
            return say(ResultCode::messageOf(answer)).then([] { return Answer(); });
        })
        .otherwise([this](const platform::Error& e) -> platform::Promise<Answer> {
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<Answer>::rejected(e);
            return say(Locales::text("connect_failure", e.code())).then([] { return Answer(); });
        });
}

// Runs a movie from fade to fade: white out, load, play, then back to the map. A failed load is
// reported and still goes on to the closing fade, because the screen is white by then. An error
// while playing skips to the handler further down. The last step runs in every case and restores
// the map.
platform::Promise<void> StageSelectScene::startPlayingAnimation(const std::string& miniAnimeID) {
    playingAnimationID_ = miniAnimeID;
    // Remembered for the whole run, since onEndAnimation has to know whether the music was taken
    // away. An id unknown to Assets keeps the music playing.
    const bool bgmOff = Assets::has(miniAnimeID) && Assets::getByName(miniAnimeID).optionBool("bgmOff", false);
    if (bgmOff) MusicPlayer::fadeOut(MOVIE_MUSIC_FADE_SECONDS);
    auto shown = fadeForStartAnimation()
                     .then([this, miniAnimeID] { return loadAnimation(miniAnimeID); })
                     .then(
                         [this, miniAnimeID] { return playAnimation(miniAnimeID); },
                         [this](const platform::Error& e) -> platform::Promise<void> {
                             if (platform::CancelToken::isCancellation(e)) return platform::Promise<void>::rejected(e);
                             platform::Log::warning(TRACE + std::string("the movie did not load: ") + e.message());
                             // playAnimation normally stops the spinner; after a failed load it is
                             // not reached, so it is done here.
                             progress_->setVisible(false);
                             progress_->stopRotation();
                             return say(Locales::text("connect_failure", e.code()));
                         });
    return bound(shown)
        .then([this] { return fadeForEndAnimation(); })
        .otherwise([this](const platform::Error& e) -> platform::Promise<void> {
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<void>::rejected(e);
            platform::Log::warning(TRACE + std::string("the movie failed: ") + e.message());
            // The closing fade, which normally clears the clip and the white sheet, may not have
            // run, so they are removed here before the message appears.
            endAnimation();
            return say(Locales::text("connect_failure", e.code()));
        })
        .always([this, bgmOff] { onEndAnimation(bgmOff); });
}

void StageSelectScene::setMapTouchable(bool value) {
    foreground->setTouchable(value);
    background->setTouchable(value);
}

// Makes a promise of the tween's callback: the lambda's copy of the Deferred resolves the promise
// returned below. Touches are off from the start, before the fade itself is posted.
platform::Promise<void> StageSelectScene::fadeForStartAnimation() {
    setMapTouchable(false);
    platform::Deferred<void> faded;
    postLater([this, faded] {
        progress_->setVisible(true);
        progress_->startRotation();
        fadeOutTween(WHITE, MOVIE_FADE_SECONDS, foreground, [faded] { faded.resolve(); }).play();
    });
    return bound(faded.promise());
}

platform::Promise<void> StageSelectScene::loadAnimation(const std::string& miniAnimeID) {
    const AppInfo::View max = AppInfo::maxView.value_or(AppInfo::view());
    // The fade lies on the foreground, which playAnimation hides. This sheet on the movie layer
    // keeps the screen white behind the clip when that happens.
    miniAnimeBackground_ = std::make_shared<platform::Quad>(MAX_VIEW_WIDTH, MAX_VIEW_HEIGHT, WHITE);
    miniAnimeBackground_->setPosition(max.left(), max.top());
    animationLayer_->addChild(miniAnimeBackground_);
    // One movie's assets are held at a time; the previous group is disposed before a new provider
    // takes its place.
    if (AnimationMovieAssets::assets) AnimationMovieAssets::assets->dispose();
    AnimationMovieAssets::assets = std::make_shared<AssetProvider>();
    return bound(AnimationMovieAssets::assets->load(miniAnimeID, *userdata_));
}

platform::Promise<void> StageSelectScene::playAnimation(const std::string& miniAnimeID) {
    auto timeline = AnimationMovieAssets::assets ? AnimationMovieAssets::assets->getReelTimeline(miniAnimeID) : nullptr;
    // Thrown inside a promise step, so it reaches startPlayingAnimation as a failure of the movie.
    if (!timeline) throw platform::Error(TRACE + std::string("the movie ") + miniAnimeID + " holds no timeline");
    miniAnime_ = platform::TimelineClip::create(timeline, {}, &platform::TimelinePlayer::instance(), false);
    foreground->setVisible(false);
    background->setVisible(false);
    const AppInfo::View view = AppInfo::view();
    // Fits the movie to the view's width and centres it in height. If it were 320 by 400 in a view
    // of 640 by 960, the scale would be 2 and the top (960 - 800) / 2 = 80. A movie taller than
    // the view gets a negative top and is cut evenly at both ends.
    const double scale = view.width / ANIMATION_WIDTH;
    miniAnime_->setPosition(view.left(), (view.height - ANIMATION_HEIGHT * scale) / 2);
    miniAnime_->setScale(scale);
    progress_->setVisible(false);
    progress_->stopRotation();
    animationLayer_->addChild(miniAnime_);
    // A fresh Deferred for each movie; endAnimation drops it again.
    movieEnded_.emplace();
    // A second owner for the clip, so the handlers can still use it if miniAnime_ is reset in the
    // meantime.
    auto clip = miniAnime_;
    // The scene's frame moves the clip on one frame a frame; its last frame ends it, and so does a
    // touch that ends once its first second has been seen.
    auto ended = std::make_shared<std::vector<platform::EventDispatcher::ListenerId>>();
    // Common end for the last frame and the skip. The listener ids are known only after
    // registering, so they are kept in a shared vector filled below: index 0 is the clip's
    // listener, index 1 the layer's. Removing both means the other one cannot end the movie a
    // second time. The check of movieEnded_ covers an endAnimation that came first.
    const auto finish = [this, clip, ended] {
        clip->stop();
        clip->removeEventListener(ended->at(0));
        animationLayer_->removeEventListener(ended->at(1));
        if (movieEnded_ && movieEnded_->isPending()) movieEnded_->resolve();
    };
    ended->push_back(clip->addEventListener(platform::TimelineClip::SEQUENCE_END, lifetime(), [finish](platform::Event&) { finish(); }));
    ended->push_back(animationLayer_->addEventListener(platform::DisplayEvents::TOUCH, lifetime(), [this, clip, finish](platform::Event& e) {
        auto& touch = static_cast<platform::TouchEvent&>(e);
        if (touch.getTouches(animationLayer_.get(), platform::TouchPhase::Ended).empty()) return;
        if (clip->currentFrame() >= ANIMATION_SKIPPABLE_FRAME) finish();
    }));
    // Started after both listeners are registered, since finish reads both ids and would fail if
    // the clip ended earlier.
    miniAnime_->play();
    platform::Log::info(TRACE + std::string("plays the movie ") + miniAnimeID);
    return bound(movieEnded_->promise());
}

// Makes the map layers visible again under the white, then fades it away. Touches return once that
// fade has finished.
platform::Promise<void> StageSelectScene::fadeForEndAnimation() {
    foreground->setVisible(true);
    background->setVisible(true);
    if (AnimationMovieAssets::assets) AnimationMovieAssets::assets->dispose();
    platform::Deferred<void> faded;
    postLater([this, faded] {
        fadeInTween(WHITE, MOVIE_FADE_SECONDS, foreground, [faded] { faded.resolve(); }).play();
        // In the same step as the start of the fade, so that the tween's white takes over from the
        // sheet as the clip and sheet are removed.
        endAnimation();
    });
    return bound(faded.promise()).then([this] { setMapTouchable(true); });
}

// Takes down whatever the movie has put up. Each part is checked or can be reset when empty, so it
// may also run after a failure that came before the clip was made.
void StageSelectScene::endAnimation() {
    platform::TimelinePlayer::instance().stopAllSounds();
    if (miniAnimeBackground_) miniAnimeBackground_->removeFromParent(true);
    miniAnimeBackground_.reset();
    if (miniAnime_) {
        miniAnime_->removeFromParent(true);
        miniAnime_.reset();
    }
    movieEnded_.reset();
}

void StageSelectScene::onEndAnimation(bool bgmOff) {
    // The step also runs after a cancellation, when the scene and its layers may already be gone.
    if (isDisposed()) return;
    // The map's music comes back if the movie took it away; else it never stopped.
    if (SystemAssets::assets && (bgmOff || MusicPlayer::currentName() != SystemAssets::BGM_TITLE))
        MusicPlayer::play(*SystemAssets::assets, SystemAssets::BGM_TITLE, 0, false);
    // After a normal end this repeats what the closing fade has done; after a failure it is what
    // brings the hidden and untouchable layers back.
    foreground->setVisible(true);
    background->setVisible(true);
    setMapTouchable(true);
}

// --- The links to the neighbouring areas ---

void StageSelectScene::onAreaLinkSelected(const std::shared_ptr<const Node>& node) {
    const bool next = &node->nodeKind == &NodeKind::NEXT;
    auto area = next ? tree_->getNextArea(start_.areaId) : tree_->getPrevArea(start_.areaId);
    // The tree gives every link an area behind it; a link that leads nowhere does nothing.
    if (!area) {
        platform::Log::warning(TRACE + node->nodeId + " leads to no area");
        return;
    }
    // No lock: the iris keeps the layers untouchable, and leaving keeps the back key and the
    // buttons from starting anything else meanwhile.
    leaving_ = true;
    const std::string areaId = area->areaId;
    // Going forward enters the next area at its begin, going back enters the previous one at its
    // end. No goal is passed on, so the new scene's settleStart decides whether the rabbit walks
    // on from there.
    const std::string nodeId = next ? area->begin : area->end;
    transitionOutNode(node->x, node->y).done([this, areaId, nodeId] {
        changeScene(std::make_unique<StageSelectScene>(userdata_, areaId, nodeId, std::nullopt));
    });
}

// The server is asked first; the rabbit sets off only when the start is granted. The chain then
// waits for its arrival, fades the music and closes the screen. It yields true for a started stage
// and false for a refused one.
void StageSelectScene::onGameNodeSelected(const std::shared_ptr<const GameNode>& node) {
    if (!node) return;
    playSystemSound("JINGLE_STAGE_SELECT");
    auto started = economy_->stageStart(userdata_, node->nodeId)
                       .then([this, node](const std::optional<nlohmann::json>& answer) -> platform::Promise<bool> {
                           // No answer means the stage was not started, so the map stays as it is.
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
        // Set only once the start has gone through; set earlier, a refused start would leave a map
        // that ignores taps.
        leaving_ = true;
        changeScene(std::make_unique<RabbitGameScene>(userdata_, node, false));
    });
}

// Converts a node's map position into its distance from the middle of the view, where the closing
// transition is aimed. With x 900, scroll -500, a view 640 wide and its left edge at 0, that is
// 900 - 500 - 320 - 0 = 80, a point 80 right of the centre. y is passed on unchanged.
platform::Promise<void> StageSelectScene::transitionOutNode(double x, double y) {
    const AppInfo::View view = AppInfo::view();
    const double scroll = stageTreeView_ ? stageTreeView_->scrollX() : 0;
    return transitionOut(x + scroll - view.width / 2 - view.left(), y);
}

// --- Leaving ---

void StageSelectScene::dispose() {
    // Makes a second call harmless, whether it comes from the owner or from the destructor.
    if (isDisposed()) return;
    // The frame listener goes first, so that no frame can reach the rabbit or the movie while they
    // are being taken down. frame_ is 0 if the posted loading step has not run yet.
    if (frame_) platform::EventLoop::current().removeFrameListener(frame_);
    frame_ = 0;
    if (stageSelectPlayer_) stageSelectPlayer_->dispose();
    // Which of the two is attached depends on how far the loading got, so both are detached.
    Terminal::detachBackKeyListener(backKey_);
    Terminal::detachBackKeyListener(preventBackKey_);
    if (itemShop_) itemShop_->dispose();
    if (miniAnimeBackground_) miniAnimeBackground_->removeFromParent(true);
    miniAnimeBackground_.reset();
    if (miniAnime_) miniAnime_->removeFromParent(true);
    miniAnime_.reset();
    // The movie layer and the spinner lie on the shared window layer: they go with the map.
    if (animationLayer_) animationLayer_->removeFromParent(true);
    if (progress_) progress_->removeFromParent(true);
    // The base class follows after the scene's own parts are gone, and the asset groups after
    // that, once the views drawn from them have been taken off.
    AbstractScene::dispose();
    for (const AssetGroupSlot* slot : {&ProfileImageAssets::assets, &AnimationMovieAssets::assets}) {
        if (*slot) (*slot)->dispose();
        slot->reset();
    }
    if (StageSelectAssets::assets) {
        StageSelectAssets::assets->dispose();
        // Left empty so that the next stage map creates a new provider in its posted loading step.
        StageSelectAssets::assets.reset();
    }
}

}  // namespace rabbit
