/*
 * Runs one play of a stage, from loading its assets to the closing call to the server. The
 * constructor starts loadAssets; success leads to initialize, failure to setUpFailed, where the
 * player tries again or leaves. After set-up onUpdate steps the body through drive, while the
 * body's events, wired in listenToBody, move the HUD, the windows and the music. The pause, item
 * and tutorial windows hold the play through pause and resume. gotoNextStage, playAgain and
 * gotoHome share leaving_, so one exit runs at a time, and changeScene drops the suspended record
 * on the way out.
 */
#include "scene/RabbitGameScene.h"

#include <cmath>
#include <stdexcept>

#include <pugixml.hpp>

#include "locales/PlayerMessage.h"
#include "utils/ErrorCode.h"
#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "data/UserData.h"
#include "display/CurtainWithRunningUsagi.h"
#include "game/GameEvent.h"
#include "data/GameProgressSaveData.h"
#include "game/RabbitGameBody.h"
#include "game/actor/PlayActorFactory.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/AssetLevelMedia.h"
#include "game/level/GoalData.h"
#include "game/level/Level.h"
#include "game/level/LevelMedia.h"
#include "game/level/StepData.h"
#include "game/ui/IceGauge.h"
#include "game/ui/LevelProgressMeter.h"
#include "game/ui/Lives.h"
#include "game/ui/TutorialCursor.h"
#include "input/TouchInput.h"
#include "locales/Locales.h"
#include "media/MusicPlayer.h"
#include "media/SoundPlayer.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Log.h"
#include "platform/scene3d/Scene3D.h"
#include "platform/tween/Easing.h"
#include "scene/StageSelectScene.h"
#include "scene/stage/ItemSlotRules.h"
#include "scene/stage/StageClosingCall.h"
#include "scene/stage/StageHud.h"
#include "scene/stage/StageItemShop.h"
#include "ui/window/GameStageFailedWindow.h"
#include "ui/window/ItemWindow.h"
#include "ui/EconomyOperations.h"
#include "ui/UserPanel.h"
#include "game/level/LevelMetadata.h"
#include "ui/window/PauseWindow.h"
#include "ui/window/ResultWindow.h"
#include "ui/window/WindowEvent.h"
#include "ui/window/WithImageWindow.h"
#include "utils/centering.h"
#include "net/ResultCode.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "ui/controll/ClipButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/utils/UIPromiseUtil.h"
#include "ui/window/ButtonType.h"
#include "ui/window/Dimmer.h"

namespace rabbit {

using platform::Easing;
using platform::Tween;

namespace {

// A resumed play takes its node from the saved progress and ignores the node argument. Without
// saved progress the flag changes nothing and the argument must be set. The cast gives null both
// for an id the tree does not know and for a node of another type. The throws leave the
// constructor's initialiser list, so no scene comes into being.
std::shared_ptr<const GameNode> chooseNode(const UserData& userdata, std::shared_ptr<const GameNode> node, bool suspended) {
    if (suspended && userdata.gameProgress()) {
        auto tree = StageTree::getStageTree();
        if (!tree) throw std::runtime_error("[RabbitGameScene] no stage tree to resume the play in");
        auto found = std::dynamic_pointer_cast<const GameNode>(tree->getNodeById(userdata.gameProgress()->nodeId));
        if (!found) throw std::runtime_error("[RabbitGameScene] the suspended play's node " +
                                             userdata.gameProgress()->nodeId.value_or("(none)") + " is no game node");
        return found;
    }
    if (!node) throw std::invalid_argument("[RabbitGameScene] a play needs its game node");
    return node;
}

// A node without a record, or with a record of another type, gives a default one. The result is a
// copy, so what openResultWindow stores later does not change the record the scene began with.
GameNodeRecordData recordOf(const UserData& userdata, const std::string& nodeId) {
    auto record = std::dynamic_pointer_cast<const GameNodeRecordData>(userdata.getRecord(nodeId));
    return record ? *record : GameNodeRecordData();
}

// Null stands for each kind of miss: no assets, no table, no such key, or an entry that is no
// object. The keys are node ids as well as item ids, which is why both loadOnce and onItemTutorial
// look here.
const nlohmann::json* tutorialEntry(const std::string& key) {
    if (!GameAssets::assets) return nullptr;
    auto tutorials = GameAssets::assets->getJSON(GameAssets::TUTORIAL);
    if (!tutorials || !tutorials->is_object()) return nullptr;
    auto it = tutorials->find(key);
    return it != tutorials->end() && it->is_object() ? &*it : nullptr;
}

}  // namespace

// The initialisers build on each other: node reads userdata, and prevRecord reads both. C++
// initialises members in the order the class declares them, so that order must stay userdata,
// node, prevRecord, whatever is written here.
RabbitGameScene::RabbitGameScene(std::shared_ptr<UserData> userdata_, std::shared_ptr<const GameNode> node_, bool retry,
                                 bool suspended)
    : userdata(std::move(userdata_)),
      node(chooseNode(*userdata, std::move(node_), suspended)),
      prevRecord(recordOf(*userdata, node->nodeId)),
      retry_(retry),
      drive([this] { return wallClock(); }) {
    economy_ = std::make_unique<EconomyOperations>(*this);
    gameScreenBackground = std::make_shared<platform::Sprite>();
    gameScreenForeground = std::make_shared<platform::Sprite>();
    background->addChild(gameScreenBackground);
    foreground->addChild(gameScreenForeground);
    // What the play draws in front of the rabbit takes no touch: the foreground cancels the play's
    // touches that begin on something touchable (the HUD, the windows), and that is not.
    gameScreenForeground->setTouchable(false);

    transitionBG = std::make_shared<CurtainWithRunningUsagi>();
    background->addChild(transitionBG);
    // The curtain's rabbit runs in the shared 3D scene, which nothing else steps while loading.
    curtainFrame_ = platform::EventLoop::current().addFrameListener(platform::FramePhase::Scene3D, lifetime(), [] {
        if (MasterViewport::scene3d) MasterViewport::scene3d->update();
    });

    // A retry goes on with the provider of the play before it, which playAgain leaves undisposed
    // for this purpose. The other exits dispose theirs, so a first play starts with a new one.
    if (!retry_) GameAssets::assets = std::make_shared<AssetProvider>();

    // The empty handler holds the back key while the play loads. The one that opens the pause
    // window is attached in initialize, as there is nothing to pause before that.
    preventBackKey_ = BackKeyListener::make([] {});
    openPauseWindow_ = BackKeyListener::make([this] { openPauseWindow(); });
    attachBackKey(preventBackKey_);

    platform::Log::info("[RabbitGameScene] " + node->nodeId + (retry_ ? " (retry)" : "") + (suspended ? " (resumed)" : ""));
    // Loading waits for a later turn, so the chain, which calls back into this scene, starts on a
    // fully built object. What initialize throws ends in setUpFailed just as a failed load does.
    postLater([this] {
        transitionBG->show();
        loadAssets()
            .bind(lifetime())
            .then([this] { initialize(); })
            .done([] {}, [this](const platform::Error& e) { setUpFailed(e); });
    });
}

RabbitGameScene::~RabbitGameScene() {
    // The call is qualified because virtual dispatch in a destructor goes no deeper than this
    // class; a scene already disposed of skips it.
    if (!isDisposed()) RabbitGameScene::dispose();
}

// The clock that drive reads, cut down to whole units of the event loop's time: 1016.9 gives 1016.
double RabbitGameScene::wallClock() const { return std::floor(platform::EventLoop::current().now()); }

void RabbitGameScene::attachBackKey(const BackKeyListenerRef& listener) { Terminal::attachBackKeyListener(listener); }

void RabbitGameScene::detachBackKey(const BackKeyListenerRef& listener) { Terminal::detachBackKeyListener(listener); }

// --- Loading ---

platform::Promise<void> RabbitGameScene::loadOnce() {
    ++loadAttempts_;
    // The chain holds its own reference to the provider, so it loads into the same one to the end
    // even if the global pointer changes meanwhile.
    auto assets = std::shared_ptr<AssetProvider>(GameAssets::assets);
    auto& store = *userdata;
    auto nodeId = node->nodeId;
    auto playNode = node;
    auto token = lifetime();
    // The steps cannot run side by side: the third reads the relation table to learn which family
    // the node's area and time of day need, and the fourth reads the tutorial table, so the
    // earlier loads must be done by then.
    return assets->load(nodeId, store)
        .then([assets, &store] { return assets->loadFamily(GameAssets::FAMILY_COMMON, store); })
        .then([assets, &store, playNode] {
            auto relation = assets->getXML(GameAssets::NODE_RELATION);
            if (!relation) throw std::runtime_error("[RabbitGameScene] the game group has no " + std::string(GameAssets::NODE_RELATION));
            auto family = GameAssets::getFamilyNameByNode(*relation, *playNode);
            if (!family)
                throw std::runtime_error("[RabbitGameScene] " + std::string(GameAssets::NODE_RELATION) + " lists no family for " +
                                         playNode->areaId + " " + playNode->timeZone.toString());
            return assets->loadFamily(*family, store);
        })
        .then([assets, &store, nodeId] {
            const auto* entry = tutorialEntry(nodeId);
            // The tutorial family is optional, so a node without an entry, or whose entry names no
            // family, resolves at once. A missing relation table or family throws instead, because
            // the stage cannot be built without it.
            if (!entry || !entry->contains("family") || !(*entry)["family"].is_string()) return platform::Promise<void>::resolved();
            return assets->loadFamily((*entry)["family"].get<std::string>(), store);
        })
        .bind(token);
}

// Wraps loadOnce in the retry loop. After a failure with a code it asks the player and calls
// itself, and the promise the caller holds stays open meanwhile. loadOnce can also throw before it
// has a promise to return; the catch turns that into a rejection, so callers have one failure
// path.
platform::Promise<void> RabbitGameScene::loadAssets() {
    platform::Promise<void> once;
    try {
        once = loadOnce();
    } catch (const std::exception& e) {
        // A catalogue without the id is no download failure: set-up handles it.
        return platform::Promise<void>::rejected(platform::Error(e.what()));
    }
    return once.otherwise([this](const platform::Error& e) -> platform::Promise<void> {
        // Download failures carry their code; the player confirms and everything loads again.
        if (e.code() == 0) return platform::Promise<void>::rejected(e);
        platform::Log::warning("[RabbitGameScene] loading failed (" + std::to_string(e.code()) + "): " + e.message());
        // A cache folder that took no file is no network failure: its error says what it is.
        const std::string text = e.code() == ErrorCode::ASSET_DOWNLOAD_FIALED_2 ? e.message() : Locales::text("connect_failure", e.code());
        return showConfirmSmall(text, false).bind(lifetime()).then([this] {
            return loadAssets();
        });
    });
}

void RabbitGameScene::setUpFailed(const platform::Error& error) {
    // A cancelled chain is no failed set-up, so it neither takes the play apart nor asks the
    // player anything.
    if (platform::CancelToken::isCancellation(error)) return;
    platform::Log::error("[RabbitGameScene] the play could not be set up: " + error.message());
    // Must come before the question: OK runs initialize again, and that builds the HUD, the layers
    // and the body anew. Leftovers of the first attempt would stand there twice.
    removePlay();
    // Not a dead end: the player tries again or goes back to the map.
    showAlert(ComponentID::DG_DECIDE_Y_S, std::nullopt, PlayerMessage::of(error, "RabbitGameScene"), false)
        .bind(lifetime())
        .done([this](const std::string& answer) {
            if (answer == ButtonType::OK) {
                loadAssets()
                    .bind(lifetime())
                    .then([this] { initialize(); })
                    .done([] {}, [this](const platform::Error& e) { setUpFailed(e); });
                return;
            }
            leaveUnbuiltPlay();
        });
}

// True only for a record with a state other than STATE_START; a record without a state, or still
// at the start, counts as a play that has not begun. initialize then gives the body no record to
// restore, and leaveUnbuiltPlay may cancel the play at the server.
bool RabbitGameScene::resumesBegunPlay() const {
    const auto& record = userdata->gameProgress();
    return record && record->state && *record->state != GameProgressSaveData::STATE_START;
}

void RabbitGameScene::leaveUnbuiltPlay() {
    auto leave = [this] {
        GameAssets::assets->dispose();
        openStageSelect(node->areaId, node->nodeId);
    };
    // A resumed play had begun: what it spent is in its record, not in a body that was never
    // built, so it is not closed from here.
    if (resumesBegunPlay()) {
        leave();
        return;
    }
    // The server opened the play when it was started; cancelling one that never began gives its
    // stamina back.
    closingCall_ = std::make_shared<StageClosingCall>(*this, *userdata, unbuiltPlayLog_, StageClosingCall::Kind::Cancel,
                                                      StageClosingCall::Play{node->nodeId, 0, 0, {}});
    // The result is not looked at: whatever comes of the call, the player gets to the map.
    exclusiveCommand(closingCall_->run(), 1.0).done([leave](const std::optional<StageClosingCall::Result>&) { leave(); });
}

// --- Set-up ---

void RabbitGameScene::initialize() {
    MusicPlayer::setVolume(1);
    attachBackKey(openPauseWindow_);
    // The curtain is gone when set-up runs a second time after a failure, because the first run
    // already took it down.
    if (transitionBG) {
        platform::EventLoop::current().removeFrameListener(curtainFrame_);
        curtainFrame_ = 0;
        transitionBG->removeFromParent(true);
        transitionBG.reset();
    }
    LevelMedia::set(std::make_shared<AssetLevelMedia>(GameAssets::assets, SystemAssets::assets));
    // The HUD comes before the body: the body's handlers and the lives set below use hud_, and
    // buildHud also moves the two play layers to their origin.
    buildHud();

    // Restarts the step clock, so that the time spent loading is not played as steps. The focus
    // listener does the same when the app comes back; the pair needs a listener for losing focus
    // too, and that one has nothing to do.
    drive.reset();
    deactivate_ = Terminal::focusListener([] {});
    activate_ = Terminal::focusListener([this] { drive.reset(); });
    Terminal::registerFocusListeners(deactivate_, activate_);

    auto map = GameAssets::assets->getJSON(node->nodeId);
    if (!map) throw std::runtime_error("[RabbitGameScene] the level map " + node->nodeId + " is not loaded");
    const bool restore = resumesBegunPlay();
    // The play takes its touches anywhere on the view, not only where a picture lies: a clear
    // area under everything it draws.
    auto touchArea = std::make_shared<platform::Quad>(AppInfo::STAGE_MAX_WIDTH, AppInfo::STAGE_HEIGHT, 0x000000);
    // Centres the area on the layer's origin: a width of 1000, for example, would reach from -500
    // to 500.
    touchArea->setX(-AppInfo::STAGE_MAX_WIDTH / 2.0);
    touchArea->setAlpha(0);
    gameScreenBackground->addChildAt(touchArea, 0);
    RabbitGameBody::Options options;
    options.factory = std::make_shared<PlayActorFactory>();
    gameBody = std::make_unique<RabbitGameBody>(gameScreenBackground, gameScreenForeground, *node, *map,
                                                restore ? &*userdata->gameProgress() : nullptr, std::move(options));
    // The handlers must be in place before the events sent below, because it is they that draw the
    // item's icon.
    listenToBody();
    auto* player = gameBody->player();
    hud_->lives()->setValue(player->life());
    // The player may hold an item from the first frame. Sending the purchase event for it sets the
    // icon and _isItemFromMenu on the same path an item gained during the play takes.
    if (auto item = player->item()) {
        if (player->isItemFromMenu()) {
            gameBody->send(GameEvent::PurchaseItemFromMenu{*item});
        } else {
            gameBody->send(GameEvent::PurchaseItem{*item});
        }
    }
    gameBody->input().addCanceller(foreground);
    showStageName();

    hudTween_ = Tween::seconds(HUD_APPEAR_SECONDS).to(DisplayProperty::alpha(hud_->layer().get()), 1);
    hudTween_.owner(lifetime()).play();
    transitionIn(player->x(), player->y(), transitionLayer);
    setUpDone_ = true;
    // From here a scripted run's frames are the play's steps.
    reportPoint("RabbitGameScene_play");
}

void RabbitGameScene::buildHud() {
    const AppInfo::View view = AppInfo::view();
    hud_ = std::make_unique<StageHud>(view, [this] { openItemWindow(); }, [this] { openPauseWindow(); });
    _isPaused = false;
    userPanel = std::make_shared<UserPanel>(userdata, *this, *economy_);
    userPanel->setVisible(false);

    gameWindowLayer = std::make_shared<platform::Sprite>();
    transitionLayer = std::make_shared<platform::Sprite>();
    gameScreenBackground->setX(GAME_ORIGIN_X);
    gameScreenForeground->setX(GAME_ORIGIN_X);
    // Children added later lie above earlier ones: the windows at the bottom, then the status bar,
    // the transition and the HUD. The transition layer covers others, so it is made untouchable
    // below to let their touches through.
    foreground->addChild(gameWindowLayer);
    foreground->addChild(userPanel);
    foreground->addChild(transitionLayer);
    foreground->addChild(hud_->layer());
    transitionLayer->setTouchable(false);
    // The shop gets functions instead of pointers because what they read changes: itemWindow
    // exists only while it is open, and gameBody is built after this.
    itemShop_ = std::make_unique<StageItemShop>(
        *this, *economy_, userdata, StageItemShop::Layers{foreground, gameWindowLayer, nullptr}, userPanel,
        StageItemShop::Play{[this] { return StageItemShop::viewsOf(itemWindow); },
                            [this] { return std::optional<UserData::ItemCounts>(spentCounts()); },
                            [this] { gameBody->resetSpentItems(); },
                            [this] {
                                if (itemWindow) itemWindow->updateUserData();
                            }});

    // While the status bar's ruby shop or stamina refill is up, the play's windows step aside.
    auto hideWindows = [this](platform::Event&) { UIPromiseUtil::hideAllPromise({gameWindowLayer}); };
    auto showWindows = [this](platform::Event&) { UIPromiseUtil::appearAllPromise({gameWindowLayer}); };
    // The ids are kept so that removeStatusBarListeners can take the listeners off again;
    // otherwise each further set-up would add another four to the scene.
    statusBarListeners_ = {addEventListener("rubyShopOpened", hideWindows), addEventListener("staminaHealOpened", hideWindows),
                           addEventListener("rubyShopClosed", showWindows), addEventListener("staminaHealClosed", showWindows)};
}

void RabbitGameScene::removeStatusBarListeners() {
    for (auto id : statusBarListeners_) removeEventListener(id);
    // Clearing the list makes a second call do nothing, which matters since both removePlay and
    // dispose call this.
    statusBarListeners_.clear();
}

// Shortens AREA1 to AREA5 to their digit and keeps any other area id whole: area "AREA3" with node
// name "12" gives "STAGE 3-12", while "AREA7" gives "STAGE AREA7-12".
std::string RabbitGameScene::stageNameOf(const GameNode& node) {
    const std::string& area = node.areaId;
    std::string digit = area.rfind("AREA", 0) == 0 && area.size() == 5 && area[4] >= '1' && area[4] <= '5' ? area.substr(4) : area;
    return "STAGE " + digit + "-" + node.nodeName;
}

void RabbitGameScene::showStageName() {
    stageNameText = std::make_shared<platform::TextField>(
        STAGE_NAME_FIELD, STAGE_NAME_FIELD, stageNameOf(*node),
        platform::TextFormat(SystemAssets::FONT_ROCKNROLL, STAGE_NAME_SIZE, 0xFFFFFF, "center", "center"));
    stageNameText->setWidth(AppInfo::STAGE_MIN_WIDTH);
    // The tweens below scale around the pivot, so it is aligned once the field has its final
    // width.
    stageNameText->alignPivot();
    stageNameText->setPosition(GAME_ORIGIN_X, STAGE_NAME_Y);
    stageNameText->setTouchable(false);
    stageNameText->setScale(0);
    foreground->addChild(stageNameText);
    auto* name = stageNameText.get();
    // The name pops up to full size, holds, then swells further while it fades out. At the end the
    // field leaves the display tree and is let go.
    Tween::series({Tween::seconds(STAGE_NAME_GROW_SECONDS, Easing::backOut).to(DisplayProperty::scale(name), 1),
                   Tween::wait(STAGE_NAME_HOLD_SECONDS),
                   Tween::seconds(STAGE_NAME_BLOW_SECONDS, Easing::quartIn)
                       .to(DisplayProperty::scale(name), STAGE_NAME_BLOW_SCALE)
                       .to(DisplayProperty::alpha(name), 0)})
        .onComplete([this] {
            if (stageNameText) stageNameText->removeFromParent(true);
            stageNameText.reset();
        })
        .owner(lifetime())
        .play();
}

// Takes away what a set-up that failed half-way had built, so that it can run again.
void RabbitGameScene::removePlay() {
    // Set-up may have stopped at any point, so each part is tested before it is taken away.
    if (gameBody) {
        gameBody->dispose();
        gameBody.reset();
    }
    if (deactivate_) Terminal::unregisterFocusListeners(deactivate_, activate_);
    deactivate_.reset();
    activate_.reset();
    detachBackKey(openPauseWindow_);
    if (hud_) hud_->resetItemIcon();
    // The status bar and its listeners come again with the next set-up's HUD.
    removeStatusBarListeners();
    itemShop_.reset();
    if (userPanel) userPanel->removeFromParent(true);
    userPanel.reset();
    for (auto* layer : {&gameWindowLayer, &transitionLayer})
        if (*layer) {
            (*layer)->removeFromParent(true);
            layer->reset();
        }
    if (hud_) hud_->layer()->removeFromParent(true);
    hud_.reset();
    if (stageNameText) stageNameText->removeFromParent(true);
    stageNameText.reset();
    // Only the contents go. The two layers were made by the constructor and are already on the
    // display tree, and the next initialize draws into them again.
    gameScreenBackground->removeChildren(0, -1, true);
    gameScreenForeground->removeChildren(0, -1, true);
}

void RabbitGameScene::listenToBody() {
    // The handlers read gameBody and hud_ at the time of the event, so both must exist while the
    // body sends any. They belong to this one body: a body built by a second set-up needs its own
    // call.
    auto& body = *gameBody;
    using namespace GameEvent;
    body.on<Miss>([this](const Miss&) { onMiss(); });
    body.on<Respawned>([this](const Respawned&) { onRespawned(); });
    body.on<OverGoal>([](const OverGoal&) {
        MusicPlayer::fadeOut(5);
        if (GameAssets::assets) SoundPlayer::play(*GameAssets::assets, GameAssets::SE_ACTION_GOAL);
    });
    body.on<Goal>([this](const Goal&) { onGoal(); });
    body.on<CutsceneIn>([this](const CutsceneIn&) { onCutsceneIn(); });
    body.on<CutsceneOut>([this](const CutsceneOut&) { onCutsceneOut(); });
    body.on<PurchaseItem>([this](const PurchaseItem& e) {
        // This flag is the main difference between the two purchase events: updateItemSlot hands
        // it to ItemSlotRules, which tells an item from the menu apart from one gained in the
        // stage.
        _isItemFromMenu = false;
        hud_->forbiddenMark()->setVisible(false);
        showItemIcon(e.itemId);
    });
    body.on<PurchaseItemFromMenu>([this](const PurchaseItemFromMenu& e) {
        _isItemFromMenu = true;
        showItemIcon(e.itemId);
    });
    body.on<UseItem>([this](const UseItem& e) { onUseItem(e.itemId); });
    body.on<ItemEnd>([this](const ItemEnd&) { hud_->resetItemIcon(); });
    body.on<AutosaveRequired>([this](const AutosaveRequired& e) {
        keepRecord("the suspended play", [&] { gameBody->saveGameProgressTo(*userdata, e.gameProgressState); });
    });
    body.on<Clear>([this](const Clear&) { openResultWindow(); });
    body.on<GameStart>([this](const GameStart&) { onGameStart(); });
    body.on<ItemTutorial>([this](const ItemTutorial& e) { onItemTutorial(e.itemId); });
}

// --- The frame ---

void RabbitGameScene::onUpdate() {
    // Frames also arrive while assets load and after a failed set-up, when there is no body and
    // perhaps no HUD.
    if (!gameBody) return;
    if (itemShop_) itemShop_->update();
    hud_->update();
    // The gauge follows the time left on the ice only while the item in hand is the skate; an
    // empty hand never compares equal.
    if (hud_->iceGauge() && gameBody->player()->item() == std::optional<std::string>("skate"))
        hud_->iceGauge()->setRateValue(gameBody->player()->getIceTimeLeftOnRate());
    lastFrameSteps_ = 0;
    // One frame can hold several steps or none, as drive decides from the clock. The 3D scene is
    // updated inside the step, so it keeps pace with the play and not with the screen. A paused
    // play leaves the count at 0.
    if (!_isPaused)
        lastFrameSteps_ = drive.run([this] {
            gameBody->main();
            if (MasterViewport::scene3d) MasterViewport::scene3d->update();
        });
    // Looked up again because a step sends events, and their handlers run scene code that can end
    // the play.
    if (!gameBody) return;
    // A paused play stands still: while the screen shows it as the picture under the dimmer,
    // drawing the water and the actors again would only cost time.
    if (!_isPaused || !gameDimmer || MasterViewport::stillShown.value() != gameDimmer.get()) gameBody->draw();
    updateTimerText();
    updateProgressMeter();
    updateItemSlot();
    updateTutorialHand();
    if (itemWindow) itemWindow->update();
}

void RabbitGameScene::updateTimerText() {
    // The target time appears only if the stage had been cleared before this play; prevRecord was
    // read at construction, so clearing it now does not bring the target up.
    hud_->showTime(gameBody->time(), prevRecord.clear ? std::optional<double>(gameBody->targetTime()) : std::nullopt);
}

void RabbitGameScene::updateProgressMeter() {
    auto* level = gameBody->level();
    // The meter needs both ends of the course. The share is the way covered from the first step
    // divided by the whole way, whichever direction y runs: from 1000 to -3000 the span is -4000,
    // and a player at 0 gets (0 - 1000) / -4000 = 0.25. A span of 0 is left out, as it would
    // divide by zero.
    if (!level || !level->getBeginStep() || !level->getGoal()) return;
    const double begin = level->getBeginStep()->py;
    const double span = level->getGoal()->py - begin;
    if (span == 0) return;
    hud_->meter()->progress((gameBody->player()->y() - begin) / span);
}

void RabbitGameScene::updateItemSlot() {
    auto* player = gameBody->player();
    // The slot is worked out anew on each frame from the current state, so no event has to keep it
    // up to date. Floating counts only while the player is in the Jump state.
    ItemSlotRules::Situation s;
    s.item = player->item();
    s.fromMenu = _isItemFromMenu;
    s.bodyState = gameBody->state();
    s.safe = player->isSafe();
    s.floating = player->isFloating() && player->getPlayerState() == PlayerState::Jump;
    s.onCloud = player->isOnCloud();
    hud_->showSlot(ItemSlotRules::evaluate(s));
}

void RabbitGameScene::updateTutorialHand() {
    // The hand comes up on a node without a parent, while the body is Neutral and no stroke has
    // been made, and fades once the body leaves Neutral. The stroke count keeps it from returning
    // when the body is Neutral again later.
    if (!hud_->tutorialHand()) {
        if (gameBody->state() == GameBodyState::Neutral && !node->parentNodeId && gameBody->strokes() == 0) {
            hud_->showTutorialHand();
            _tutorialMode = true;
        }
        return;
    }
    if (gameBody->state() != GameBodyState::Neutral) {
        hud_->fadeTutorialHand();
        _tutorialMode = false;
    }
}

// --- The item slot ---

void RabbitGameScene::showItemIcon(const std::string& itemId) {
    hud_->showItemIcon(itemId, [this] { askCancelItem(); });
}

void RabbitGameScene::onUseItem(const std::string& itemId) {
    // The balloon is the one item handled here: once in use, its slot offers the landing. After
    // landBalloon a tap on the slot asks about giving the item up again.
    if (itemId != "balloon") return;
    hud_->showBalloonLanding([this] { landBalloon(); });
}

void RabbitGameScene::landBalloon() {
    hud_->showBalloonLanded([this] { askCancelItem(); });
    gameBody->player()->startLandingFromFloating();
}

void RabbitGameScene::askCancelItem() {
    // The first test keeps a second tap from stacking another question on the first. The play is
    // paused before the question and resumes on either answer, but only OK gives the item up.
    if (_isPaused || leaving_) return;
    pause();
    bound(showAlert(ComponentID::DG_DECIDE_Y_S, Locales::text("item_off_title"), Locales::text("item_off_text"), true))
        .done([this](const std::string& answer) {
            if (answer == ButtonType::OK && gameBody) gameBody->player()->cancelItem();
            resume();
        });
}

void RabbitGameScene::onRespawned() {
    // The slot is emptied and then filled from what the player holds after the respawn, so an item
    // lost with the miss leaves no icon behind. The menu flag is read again for the same reason.
    hud_->resetItemIcon();
    auto* player = gameBody->player();
    if (auto item = player->item()) {
        _isItemFromMenu = player->isItemFromMenu();
        hud_->forbiddenMark()->setVisible(false);
        showItemIcon(*item);
    }
}

// --- Pause ---

void RabbitGameScene::pause(bool hideUserPanel) {
    // Pausing twice does nothing, which openPauseWindow(true) relies on: it calls this while the
    // play is still paused, and a second dimmer would otherwise go up.
    if (_isPaused || !gameBody) return;
    if (hud_->tutorialHand()) hud_->tutorialHand()->hide();
    hud_->pauseButton()->setVisible(false);
    hud_->layer()->setVisible(false);
    detachBackKey(openPauseWindow_);
    MusicPlayer::setVolume(PAUSED_MUSIC_VOLUME);
    if (!hideUserPanel) userPanel->show();
    // A pause soon after a resume can find the dimmer's last tween still running, so that one is
    // finished before a new one takes its place.
    gameDimmerTween.finish();
    gameDimmer = std::make_shared<Dimmer>();
    gameDimmer->setBrightness(1);
    // The dimmer goes onto the window layer before the window is shown, so the window lies above
    // it and stays bright.
    gameWindowLayer->addChild(gameDimmer);
    gameDimmerTween = Tween::seconds(PAUSE_DIMMER_SECONDS, Easing::cubicOut).to(Dimmer::brightnessOf(gameDimmer), LOCK_BRIGHTNESS);
    gameDimmerTween.owner(lifetime()).play();
    // The play stands still under the dimmer: it is drawn once and shown as that picture until
    // the play resumes (redrawing it under a full-screen dimmer cost more than playing).
    MasterViewport::stillUnder = gameDimmer;
    _isPaused = true;
}

void RabbitGameScene::resume() {
    if (!gameBody) return;
    // Ends the still picture first, so the play is drawn live again while the dimmer fades.
    MasterViewport::stillUnder = std::weak_ptr<platform::DisplayObject>();
    if (hud_->tutorialHand()) hud_->tutorialHand()->show();
    hud_->pauseButton()->setVisible(true);
    hud_->layer()->setVisible(true);
    userPanel->setVisible(false);
    attachBackKey(openPauseWindow_);
    MusicPlayer::setVolume(1);
    gameDimmerTween.finish();
    if (gameDimmer) {
        // The fading dimmer is handed to the tween's callback and the member is cleared at once. A
        // new pause can then put up its own dimmer while the old one is still on its way out.
        std::shared_ptr<Dimmer> dimmer = gameDimmer;
        gameDimmerTween = Tween::seconds(PAUSE_DIMMER_SECONDS, Easing::cubicOut).to(Dimmer::brightnessOf(dimmer), 1);
        gameDimmerTween.onComplete([dimmer] { dimmer->removeFromParent(true); });
        gameDimmerTween.owner(lifetime()).play();
        gameDimmer.reset();
    }
    // The time spent paused must not reach the play; without this the first frame afterwards would
    // try to catch up on it.
    drive.reset();
    _isPaused = false;
}

// --- Events ---

void RabbitGameScene::onGoal() {
    // From the goal on, neither the back key nor the button can pause; the result window takes
    // over when the body sends Clear.
    Tween::seconds(0.4).to(DisplayProperty::alpha(hud_->layer().get()), 0).owner(lifetime()).play();
    detachBackKey(openPauseWindow_);
    hud_->pauseButton()->setVisible(false);
}

void RabbitGameScene::onCutsceneIn() {
    // Holds the back key during the cutscene and dims the HUD without hiding it. onCutsceneOut
    // undoes each part, so the two events have to come in pairs.
    attachBackKey(preventBackKey_);
    hud_->pauseButton()->setVisible(false);
    Tween::seconds(0.4, Easing::quartOut).to(DisplayProperty::alpha(hud_->layer().get()), 0.3).owner(lifetime()).play();
}

void RabbitGameScene::onCutsceneOut() {
    detachBackKey(preventBackKey_);
    hud_->pauseButton()->setVisible(true);
    Tween::seconds(0.3).to(DisplayProperty::alpha(hud_->layer().get()), 1).owner(lifetime()).play();
}

void RabbitGameScene::onMiss() {
    hud_->lives()->setValue(gameBody->player()->life());
    // With lives left nothing more happens here, and the slot is redrawn when the body sends
    // Respawned. At zero the play waits for the player to continue or give up.
    if (gameBody->player()->life() <= 0) openStageFailedWindow();
}

// --- Tutorials ---

void RabbitGameScene::showTutorial(const nlohmann::json& entry, bool imagesReady) {
    auto window = std::make_shared<WithImageWindow>(*userdata, entry, imagesReady);
    tutorialWindow_ = window;
    // Passing true keeps the status bar hidden, as the player has nothing to buy during a
    // tutorial.
    pause(true);
    bound(showUIWindow(window, false)).done([this](const std::any&) {
        tutorialWindow_.reset();
        resume();
    });
}

void RabbitGameScene::onGameStart() {
    // The pictures count as ready because loadOnce loaded the family named by this node's entry.
    // Most nodes may have no entry, and the play then simply starts.
    if (const auto* entry = tutorialEntry(node->nodeId)) showTutorial(*entry, true);
}

void RabbitGameScene::onItemTutorial(const std::string& itemId) {
    if (userdata->getTutorialShown(itemId)) return;
    // Marked before the entry is looked up, so an item whose tutorial is missing is not looked for
    // again at the next use.
    userdata->setTutorialShown(itemId);
    keepRecord("the device settings", [&] { userdata->writeDeviceStorage(); });
    const auto* entry = tutorialEntry(itemId);
    if (!entry) {
        // A tutorial missing from the table is no reason to end the play: it goes on without it.
        platform::Log::warning("[RabbitGameScene] チュートリアルが見つかりません (ID : " + itemId + ")");
        return;
    }
    // Item tutorials are not part of what loadOnce fetches by the node's entry, so the window is
    // told that its pictures may still be missing.
    showTutorial(*entry, false);
}

// --- Failure and continue ---

void RabbitGameScene::openStageFailedWindow() {
    detachBackKey(openPauseWindow_);
    // This window does not go through pause, so the HUD is blocked here by hand; revive makes it
    // touchable again and brings it back to full alpha.
    hud_->layer()->setTouchable(false);
    MusicPlayer::fadeOut(FAIL_MUSIC_FADE_SECONDS);
    auto* hud = hud_->layer().get();
    // The failed window is made only after the wait and the HUD's fade. Its two buttons decide
    // what follows, so the promise of showUIWindow is not used.
    Tween::series({Tween::wait(FAIL_WAIT_SECONDS),
                   Tween::seconds(FAIL_HUD_FADE_SECONDS, Easing::quartOut).to(DisplayProperty::alpha(hud), 0),
                   Tween::call([this] {
                       if (GameAssets::assets) SoundPlayer::play(*GameAssets::assets, GameAssets::JINGLE_GAMEOVER);
                       userPanel->show();
                       failedWindow = std::make_shared<GameStageFailedWindow>(node->retryVMoney);
                       if (auto title = failedWindow->getTextField("textTitle")) {
                           title->setText(Locales::text("stage_fail_title"));
                           centering(*title);
                       }
                       failedWindow->addButtonEvent("buttonContinue", [this](platform::Event&) { revive(); });
                       failedWindow->addButtonEvent("buttonAbandon", [this](platform::Event&) { gotoHome(); });
                       showUIWindow(failedWindow, false, gameWindowLayer);
                   })})
        .owner(lifetime())
        .play();
}

void RabbitGameScene::revive() {
    if (leaving_ || !gameBody) return;
    bound(exclusiveCommand(economy_->useContinue(userdata, node->nodeId, node->retryVMoney, gameBody->getGameLog()))).done([this](const std::optional<std::optional<nlohmann::json>>& bought) {
        // Both levels of the answer must be filled. If either is empty no continue was bought, and
        // the failed window stays up with its buttons.
        if (!bought || !*bought || !gameBody) return;
        // The log was handed over with the continue, so it starts empty again and the closing call
        // reports only what comes after.
        gameBody->getGameLog().clear();
        drive.reset();
        hud_->layer()->setVisible(true);
        hud_->layer()->setTouchable(true);
        userPanel->setVisible(false);
        gameBody->revive();
        if (failedWindow) failedWindow->close();
        failedWindow.reset();
        if (GameAssets::assets) {
            SoundPlayer::play(*GameAssets::assets, GameAssets::JINGLE_CONTINUE);
            MusicPlayer::stop();
            MusicPlayer::play(*GameAssets::assets, GameAssets::BGM_GAME);
        }
        Tween::seconds(FAIL_HUD_FADE_SECONDS, Easing::quartOut).to(DisplayProperty::alpha(hud_->layer().get()), 1).owner(lifetime()).play();
        // Read after the body's revive, which is what gives the player lives again.
        hud_->lives()->setValue(gameBody->player()->life());
        attachBackKey(openPauseWindow_);
    });
}

// --- Clear ---

void RabbitGameScene::openResultWindow() {
    // The time is rounded to hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35.
    const GameNodeRecordData record(true, std::round(gameBody->time() * 100) / 100, gameBody->missCount(), false, false);
    resultWindow = std::make_shared<ResultWindow>(*this, node, *userdata, record);
    resultWindow->addEventListener(WindowEvent::RETRY, [this](platform::Event&) { playAgain(); });
    resultWindow->addEventListener(WindowEvent::NEXT, [this](platform::Event&) { gotoNextStage(); });
    gameWindowLayer->addChild(resultWindow);
    resultWindow->show();
    // A scripted run taps next or retry once the stars have landed and the buttons woke.
    bound(resultWindow->sequence().completion()).done([] { reportPoint("RabbitGameScene_result"); });
    userPanel->show();
    // The window is built and shown before the new record is stored, so until here userdata still
    // holds the earlier result.
    userdata->updateRecord(node->nodeId, record);
    keepRecord("the device settings", [&] { userdata->writeDeviceStorage(); });
}

// --- Pause window ---

void RabbitGameScene::openPauseWindow(bool callAgainByConfirmCancel) {
    // The flag is for the way back from the confirmation: the play is still paused then, and the
    // usual test would refuse to open the window.
    if (!gameBody || leaving_ || (_isPaused && !callAgainByConfirmCancel)) return;
    pause();
    auto window = std::make_shared<PauseWindow>();
    bound(showUIWindow(window, true, gameWindowLayer)).done([this](const std::any& result) {
        const auto* answer = std::any_cast<std::string>(&result);
        // Anything but YES resumes the play, including a window closed without an answer.
        if (!answer || *answer != ButtonType::YES) {
            resume();
            return;
        }
        // A play that can still be cancelled is left without a question. Otherwise the player
        // confirms first, and saying no returns to this window instead of to the play.
        if (gameBody->cancelable()) {
            gotoHome();
            return;
        }
        bound(showAlert(ComponentID::DG_DECIDE_Y_S, std::nullopt, Locales::text("confirm_stage_abort"), false))
            .done([this](const std::string& confirmed) {
                if (confirmed == ButtonType::OK)
                    gotoHome();
                else
                    openPauseWindow(true);
            });
    });
}

// --- Item window ---

void RabbitGameScene::openItemWindow() {
    if (!gameBody || leaving_ || _isPaused) return;
    // The window belongs to this scene, which owns the game body: both end together.
    const auto itemInUse = [this] { return gameBody && gameBody->player() && gameBody->player()->item().has_value(); };
    itemWindow = std::make_shared<ItemWindow>(*userdata, itemInUse, gameBody->getSpentItems(), foreground,
                                              gameBody->level()->getMetadata().forbiddenItemList);
    if (itemWindow->buttonItemShop)
        itemWindow->buttonItemShop->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event&) { openItemShop(); });
    pause();
    bound(showUIWindow(itemWindow, true, gameWindowLayer)).done([this](const std::any& result) {
        // The play resumes before the choice is looked at, so the item's cut starts in a running
        // play. A closed window, or a result that is no string, changes nothing.
        resume();
        itemWindow.reset();
        const auto* itemId = std::any_cast<std::string>(&result);
        if (!itemId || *itemId == ButtonType::CLOSE || !gameBody) return;
        gameBody->applyItemFromMenuCut(*itemId);
    });
}

// --- In-game item shop ---

void RabbitGameScene::openItemShop() {
    // The shop opens over the item window, which stays up and is refreshed through the callback
    // given in buildHud.
    if (!itemWindow || !gameBody || !itemShop_ || leaving_) return;
    itemShop_->open();
}

// --- Closing calls ---

UserData::ItemCounts RabbitGameScene::spentCounts() const {
    UserData::ItemCounts counts;
    // Entries that are no integers are left out: {"balloon": 2, "skate": "1"} gives a count for
    // the balloon alone.
    for (auto& [id, n] : gameBody->getSpentItems().items())
        if (n.is_number_integer()) counts[id] = n.get<std::int32_t>();
    return counts;
}

// Takes the time, misses, items and log from the body at the moment of the call, so settleMenuItem
// has to run first for its item to be counted. The time is cut to whole seconds, 83.7 to 83, and
// the kind travels as an int that is cast back here.
std::shared_ptr<StageClosingCall> RabbitGameScene::closingCall(int kind) {
    StageClosingCall::Play play{node->nodeId, static_cast<std::int32_t>(std::floor(gameBody->time())), gameBody->missCount(),
                                spentCounts()};
    auto offer = [this] {
        // Tells the closing call whether the player bought stamina; an empty answer means no.
        return economy_->staminaAlert(userdata).then([](const std::optional<nlohmann::json>& bought) { return bought.has_value(); });
    };
    closingCall_ = std::make_shared<StageClosingCall>(*this, *userdata, gameBody->getGameLog(),
                                                      static_cast<StageClosingCall::Kind>(kind), std::move(play), offer);
    return closingCall_;
}

void RabbitGameScene::settleMenuItem(bool itemInHand) {
    // Once in the play: a retry the player gave up on, pressed again or followed by next, must
    // not count the same item again.
    if (menuItemSettled_) return;
    auto* player = gameBody->player();
    // Only an item from the menu is counted here. The one already used comes first; the one still
    // in hand counts only when itemInHand is set, as gotoHome does. The mark is set after an item
    // has really been counted, so a call that finds none leaves the next one free to count.
    if (!player->isItemFromMenu()) return;
    std::optional<std::string> item = player->getTempSpentItem();
    if (!item && itemInHand) item = player->item();
    if (!item) return;
    gameBody->spendUsedItem(*item);
    menuItemSettled_ = true;
}

void RabbitGameScene::gotoNextStage() {
    if (leaving_ || !gameBody) return;
    // Set before anything else, so a second tap during the transition finds the exit already
    // taken.
    leaving_ = true;
    MusicPlayer::fadeOut(5);
    settleMenuItem(false);
    // The screen is covered first and the call runs behind it, since this exit goes on to the map
    // whatever the result.
    bound(transitionOut(0, 640, transitionLayer))
        .then([this] {
            auto call = closingCall(static_cast<int>(StageClosingCall::Kind::Finish));
            return exclusiveCommand(call->run(), 1.0);
        })
        .done([this](const std::optional<StageClosingCall::Result>& result) {
            auto tree = StageTree::getStageTree();
            // Without a tree or a following node the map opens with no next stage. A message in
            // the server's answer is passed along for the map to show.
            auto next = tree ? tree->getNextNode(node->nodeId, node->areaId) : nullptr;
            std::optional<std::string> message;
            if (result && result->answer.contains("message") && result->answer["message"].is_string())
                message = result->answer["message"].get<std::string>();
            GameAssets::assets->dispose();
            openStageSelect(node->areaId, node->nodeId, next ? std::optional<std::string>(next->nodeId) : std::nullopt, message);
        });
}

void RabbitGameScene::playAgain() {
    if (leaving_ || !gameBody) return;
    leaving_ = true;
    settleMenuItem(false);
    // Here the call comes before the transition, the reverse of the other exits: a retry can be
    // declined or refused, and the result window must then still be there to use.
    auto call = closingCall(static_cast<int>(StageClosingCall::Kind::Again));
    bound(exclusiveCommand(call->run())).done([this](const std::optional<StageClosingCall::Result>& result) {
        if (!result || result->outcome != StageClosingCall::Outcome::Closed) {
            // Declined or refused: the result window stays with its buttons.
            leaving_ = false;
            return;
        }
        // The transition closes on the retry button, or on 0, 640 if there is none. The button's
        // corner is taken into the foreground's coordinates and then measured from the play's
        // origin: if that lay at 300, a local x of 500 would become 200.
        double x = 0, y = 640;
        if (resultWindow && resultWindow->btn_retry) {
            auto p = resultWindow->btn_retry->localToGlobal({0, 0});
            auto local = foreground->globalToLocal(p);
            x = local.x - GAME_ORIGIN_X;
            y = local.y;
        }
        bound(transitionOut(x, y, transitionLayer)).done([this] {
            // The last argument marks a retry, so the new scene keeps the assets loaded for this
            // one.
            changeScene(std::make_unique<RabbitGameScene>(userdata, node, true));
        });
    });
}

void RabbitGameScene::gotoHome() {
    if (leaving_ || !gameBody) return;
    leaving_ = true;
    MusicPlayer::fadeOut(5);
    attachBackKey(preventBackKey_);
    // Read once and carried through the transition, so the settling of the item and the kind of
    // call rest on the same answer.
    const bool cancel = gameBody->cancelable();
    // What the rabbit took from the item window counts as spent when the play is given up.
    if (!cancel) settleMenuItem(true);
    bound(transitionOut(0, 640, transitionLayer))
        .then([this, cancel] {
            auto call = closingCall(static_cast<int>(cancel ? StageClosingCall::Kind::Cancel : StageClosingCall::Kind::Abort));
            return exclusiveCommand(call->run(), 1.0);
        })
        .done([this](const std::optional<StageClosingCall::Result>&) {
            GameAssets::assets->dispose();
            openStageSelect(node->areaId, node->nodeId);
        });
}

void RabbitGameScene::keepRecord(const char* what, const std::function<void()>& write) {
    // Only platform errors are swallowed; any other exception passes on to the caller. The flag is
    // shared by the suspended play and the device settings, so the first failure of either is the
    // one logged.
    try {
        write();
    } catch (const platform::Error& e) {
        // Storage that stopped taking writes must not stop the play: its end, sent to the server,
        // is what counts. The fault is said once a play, not at every jump.
        if (recordWriteFailed_) return;
        recordWriteFailed_ = true;
        platform::Log::error("[RabbitGameScene] " + std::string(what) + " cannot be kept on this device, the play goes on without it: " +
                             e.message());
    }
}

// --- Leaving ---

void RabbitGameScene::openStageSelect(const std::string& areaId, const std::string& nodeId,
                                      const std::optional<std::string>& nextNodeId, const std::optional<std::string>& message) {
    changeScene(std::make_unique<StageSelectScene>(userdata, areaId, nodeId, nextNodeId, message));
}

void RabbitGameScene::changeScene(std::unique_ptr<AbstractScene> nextScene) {
    // A play that is left on purpose must not be offered for resuming, so its record is dropped
    // and the empty state written before the base class changes the scene. This holds for a retry
    // as well.
    userdata->setGameProgress(std::nullopt);
    keepRecord("the suspended play", [&] { userdata->writeGameProgressSaveData(); });
    AbstractScene::changeScene(std::move(nextScene));
}

void RabbitGameScene::dispose() {
    if (isDisposed()) return;
    AbstractScene::dispose();
    curtainFrame_ = 0;
    if (transitionBG) transitionBG->dispose();
    if (deactivate_) Terminal::unregisterFocusListeners(deactivate_, activate_);
    removeStatusBarListeners();
    detachBackKey(preventBackKey_);
    detachBackKey(openPauseWindow_);
    // The shop and the HUD are missing if set-up never got that far, so each is tested.
    if (itemShop_) itemShop_->dispose();
    if (hud_) hud_->dispose();
    // The tutorial stands on the shared window layer: it goes with the play.
    if (auto w = tutorialWindow_.lock()) w->removeFromParent(true);
    if (gameBody) gameBody->dispose();
    // Cleared as well as disposed of, because many methods here take an empty gameBody as the sign
    // that the play is over.
    gameBody.reset();
    // Comes last because the shop and the status bar were built with a reference to it.
    economy_->dispose();
}

}  // namespace rabbit
