/*
 * Runs the title as a state machine over one sliding scenery: the logo, the area boards and the
 * settings are resting states, joined by transitional ones that play a motion and name the state
 * to follow. changeState clears what the old state attached, then enterState starts the new motion
 * or attaches listeners. onUpdate steps the transition and the separate tween shared by the
 * hanging boards and the retry panel. The start-up exchange runs beside this and sets
 * initializeState_, which enterState reads to choose between boards and panel. The parts exist
 * only after buildParts, which needs the title group.
 */
#include "scene/TitleScene.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/AppInfo.h"
#include "core/ApplicationInitializer.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "data/GameLog.h"
#include "data/UserData.h"
#include "display/CurtainWithRunningUsagi.h"
#include "locales/Locales.h"
#include "media/MusicPlayer.h"
#include "net/ResultCode.h"
#include "platform/display/DisplayEvents.h"
#include "platform/files/EncryptedLocalStore.h"
#include "platform/runtime/Log.h"
#include "platform/scene3d/Scene3D.h"
#include "platform/timeline/TimelineClip.h"
#include "platform/tween/Easing.h"
#include "platform/tween/TweenProperty.h"
#include "scene/BootScene.h"
#include "scene/DeveloperStageStart.h"
#include "scene/MigrationScene.h"
#include "scene/RabbitGameScene.h"
#include "scene/NewsScene.h"
#include "scene/StageSelectScene.h"
#include "scene/title/AreaMenu.h"
#include "scene/title/InitializationFailedPanel.h"
#include "scene/title/MenuEvent.h"
#include "scene/title/Others.h"
#include "scene/title/SettingMenu.h"
#include "scene/title/TitleBackground.h"
#include "scene/title/TitleLayout.h"
#include "scene/title/rabbit/TitleAnimationLogic.h"
#include "stage/StageTree.h"
#include "ui/EconomyOperations.h"
#include "ui/UserPanel.h"
#include "ui/controll/ClipButton.h"
#include "ui/controll/ImageButton.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/utils/playSystemSound.h"
#include "ui/window/ButtonType.h"
#include "ui/window/UIWindow.h"
#include "utils/ErrorCode.h"
#include "utils/centering.h"

namespace rabbit {

namespace {

using platform::Easing;
using platform::Tween;

constexpr const char* TRACE = "[TitleScene] ";
constexpr const char* SE_TOUCH_2 = "SE_SYS_TOUCH_2";
constexpr const char* SE_CANCEL = "SE_SYS_CANCEL";
constexpr const char* JINGLE_STAGE_SELECT = "JINGLE_STAGE_SELECT";
constexpr const char* BUTTON_OPTION = "BUTTON_OPTION";
constexpr const char* TITLE_LOADING = "TITLE_LOADING";
constexpr const char* BTN_BACK = "BTN_BACK";
constexpr double SLIDE_SECONDS = 2;
constexpr double LOGO_START_SCALE = 1.5;
constexpr double LOGO_INTRO_SECONDS = 2;
constexpr double LOGO_OUTRO_SECONDS = 1;
constexpr double FIRST_SWING = 30;
constexpr double BACK_SWING = 40;
constexpr double STATUS_BAR_OUT_Y = -30;
constexpr double STATUS_BAR_SECONDS = 0.6;
constexpr double SETTING_SLIDE_DELAY = 0.4;
constexpr double SETTING_SLIDE_SECONDS = 0.5;
constexpr double MENU_DROP_DELAY = 0.6;
constexpr double MENU_BACK_DELAY = 0.4;
constexpr double SCROLL_OVERSHOOT = 50;

// The states a caller may open the scene in; the others are passed through on the way and are
// refused by the constructor.
bool isInitialState(const std::string& s) { return s == TitleScene::TITLE || s == TitleScene::SELECT_AREA || s == TitleScene::SETTING; }

// A tween that moves one property of `object` to `value` in `seconds`.
template <class T>
Tween move(const std::shared_ptr<T>& object, platform::TweenProperty (*property)(platform::DisplayObject*), double value,
           double seconds, platform::Ease ease) {
    auto t = Tween::seconds(seconds, std::move(ease));
    t.to(property(object.get()), value);
    return t;
}

Tween delayed(double seconds, Tween body) { return Tween::series({Tween::wait(seconds), std::move(body)}); }

}  // namespace

TitleScene::TitleScene(std::shared_ptr<UserData> userdata, std::string initialState, std::optional<std::string> areaId,
                       bool fromSplashScene)
    : userdata_(std::move(userdata)),
      initialState_(std::move(initialState)),
      areaIdArgument_(std::move(areaId)),
      fromSplashScene_(fromSplashScene) {
    if (!isInitialState(initialState_)) throw std::invalid_argument("Unexpected initialState: " + initialState_);
    // A title opened again after the exchange has run starts as done, so it fills its boards while
    // building and sends no second exchange.
    initializeState_ = ApplicationInitializer::initialized() ? INIT_DONE : INIT_NOT_YET;
    // Made before the initializer, which keeps a road to its purchase chain; dispose frees the
    // initializer first, while this object lives on until the scene's members go.
    economy_ = std::make_unique<EconomyOperations>(*this);
    initializer_ = std::make_unique<ApplicationInitializer>(&economy_->purchaseChain(), *userdata_);
    // The key does nothing until the screen is built.
    preventBackKey_ = BackKeyListener::make([] {});
    // Only made here: changeState attaches it for the states that take the key. The token check
    // keeps a late key press from reaching a scene whose lifetime has ended.
    backKey_ = BackKeyListener::make([this, token = lifetime()] {
        if (!token.isCancelled()) onBackKey();
    });
    Terminal::attachBackKeyListener(preventBackKey_);
    platform::Log::info(TRACE + initialState_ + (areaIdArgument_ ? " " + *areaIdArgument_ : "") +
                        (fromSplashScene_ ? " (from the splash)" : ""));

    // Coming from the splash the title group is taken as loaded, so the screen is built within the
    // constructor; otherwise the curtain covers the load.
    if (fromSplashScene_)
        buildScreen();
    else
        loadTitleGroup();
}

TitleScene::~TitleScene() {
    if (!isDisposed()) TitleScene::dispose();
}

double TitleScene::viewLeft() const { return AppInfo::view().left(); }

// --- Loading and building ---

void TitleScene::loadTitleGroup() {
    // A provider that is still there, as after the takeover screens, is used again rather than
    // replaced.
    if (!TitleAssets::assets) TitleAssets::assets = std::make_shared<AssetProvider>();
    curtain_ = std::make_shared<CurtainWithRunningUsagi>();
    background->addChild(curtain_);
    // The constructor calls this function, so the work is put off to a later turn, when the scene
    // is fully constructed.
    postLater([this] {
        // The curtain's rabbit runs in the shared 3D scene, which nothing else steps here.
        curtainFrame_ = platform::EventLoop::current().addFrameListener(platform::FramePhase::Scene3D, lifetime(), [] {
            if (MasterViewport::scene3d) MasterViewport::scene3d->update();
        });
        curtain_->show();
        // The function has to call itself after a failure. It captures itself weakly, because a
        // strong capture would make it own itself and never be freed; loadAgain_ holds the strong
        // reference for as long as a reload may be wanted.
        auto once = std::make_shared<std::function<void()>>();
        *once = [this, weakOnce = std::weak_ptr<std::function<void()>>(once)] {
            TitleAssets::assets->loadFamily(TitleAssets::FAMILY, *userdata_)
                .bind(lifetime())
                .done([this] { buildScreen(); },
                      [this, weakOnce](const platform::Error& e) {
                          // A cancelled load means the wait was called off, not that the
                          // connection failed, so no message is shown and nothing is asked for
                          // again.
                          if (platform::CancelToken::isCancellation(e)) return;
                          platform::Log::warning(TRACE + std::string("the title group did not load (") + std::to_string(e.code()) +
                                                 "): " + e.message());
                          say(Locales::text("connect_failure", e.code())).bind(lifetime()).done([weakOnce] {
                              if (auto again = weakOnce.lock()) (*again)();
                          });
                      });
        };
        loadAgain_ = once;
        (*once)();
    });
}

// Tries to build the parts and, if that throws, clears the half-built screen, shows the message,
// loads the group and tries again. This repeats until a build succeeds or the scene's lifetime
// ends, because the waits are bound to that lifetime.
void TitleScene::buildScreen() {
    try {
        buildParts();
    } catch (const std::exception& e) {
        // A title group that lacks a part of the screen: said with what is missing, and the
        // group is asked for again after the player's OK rather than leaving a dead screen.
        platform::Log::error(TRACE + std::string("the title screen cannot be built: ") + e.what());
        dropParts();
        // Just platform::Error carries a code; any other exception is shown with 0.
        const int code = dynamic_cast<const platform::Error*>(&e) ? static_cast<const platform::Error&>(e).code() : 0;
        say(Locales::text("connect_failure", code)).bind(lifetime()).done([this] {
            if (!TitleAssets::assets) TitleAssets::assets = std::make_shared<AssetProvider>();
            TitleAssets::assets->loadFamily(TitleAssets::FAMILY, *userdata_)
                .bind(lifetime())
                .done([this] { buildScreen(); }, [this](const platform::Error& failure) {
                    // A failed reload also goes back to buildScreen: if the part is still missing
                    // the build throws again, and that brings the message and the next reload.
                    if (!platform::CancelToken::isCancellation(failure)) buildScreen();
                });
        });
    }
}

// Undoes a build that stopped anywhere in buildParts, so the next one starts with an empty layer.
// The pointers have to go as well as the children, since they would keep the old parts alive.
void TitleScene::dropParts() {
    background->removeChildren(0, -1, true);
    menuContainer_.reset();
    sceneBackground_.reset();
    areaMenu_.reset();
    animationLogic_.reset();
    rabbitImageContainer_.reset();
    fromAreaSelectToTitleButton_.reset();
    fromSettingToAreaSelectButton_.reset();
    fromAreaSelectToSettingButton_.reset();
    settingMenu_.reset();
    statusBar_.reset();
    retryInitializePanel_.reset();
    transitionSkipper_.reset();
    titleView_.reset();
    // buildParts may have thrown before or after its own detach. Detaching first and then
    // attaching leaves the blocking listener registered once in either case.
    Terminal::detachBackKeyListener(preventBackKey_);
    Terminal::attachBackKeyListener(preventBackKey_);
}

// Makes the parts, puts them on the layer, enters the first state and only then starts the
// exchange. It may throw at a missing picture or clip; buildScreen catches that and clears up
// through dropParts.
void TitleScene::buildParts() {
    Terminal::detachBackKeyListener(preventBackKey_);
    if (curtain_) {
        // The curtain's frame hook goes together with the curtain; otherwise the 3D scene would go
        // on being stepped from here for the rest of the scene's life.
        platform::EventLoop::current().removeFrameListener(curtainFrame_);
        curtainFrame_ = 0;
        curtain_->removeFromParent(true);
        curtain_.reset();
    }
    // Loading is over, so the reload function is released; a callback still holding its weak
    // reference finds nothing to run.
    loadAgain_.reset();
    const AppInfo::View view = AppInfo::view();
    const double L = view.left();

    sceneBackground_ = std::make_shared<TitleBackground>();
    menuContainer_ = std::make_shared<platform::Sprite>();
    areaMenu_ = std::make_shared<AreaMenu>();
    areaMenu_->setPosition(AREA_MENU_X, AREA_MENU_START_Y);
    // The menu listens on itself from its construction, so it records the board before this runs.
    areaMenu_->addEventListener(MenuEvent::SELECT_WORLD, lifetime(), [this](platform::Event& e) { onSelectWorld(e); });

    rabbitImageContainer_ = std::make_shared<platform::Sprite>();
    createRabbit();

    fromAreaSelectToTitleButton_ = std::make_shared<ImageButton>(SystemAssets::assets->getImage(BTN_BACK));
    // Both back buttons are silent because the states they lead to play the cancel sound
    // themselves, which gives the back key the same sound.
    fromAreaSelectToTitleButton_->setPlaySE(false);
    // A back button rests at left + 100 in its own state. Elsewhere it is shifted sideways by the
    // scenery's distance times TITLE_BACK_MOVE_RATE, so it seems to travel with the scenery.
    fromAreaSelectToTitleButton_->setPosition(L + 100 + TitleBackground::MAIN * TITLE_BACK_MOVE_RATE, view.height);
    fromSettingToAreaSelectButton_ = std::make_shared<ImageButton>(SystemAssets::assets->getImage(BTN_BACK));
    fromSettingToAreaSelectButton_->setPlaySE(false);
    fromSettingToAreaSelectButton_->setPosition(L + 100 + TitleBackground::SETTING * TITLE_BACK_MOVE_RATE, view.height);

    settingMenu_ = std::make_shared<SettingMenu>(
        *this, userdata_,
        SettingMenu::Roads{[this](int from) { showMigrationWindow(from); }, [this] { showOthers(); }});
    // The menu waits hidden at its base offset; SETTING_INTRO shows it and slides the offset to 0.
    settingMenu_->setVisible(false);
    settingMenu_->setOffset(SETTING_BASE_OFFSET);

    // The status bar's pictures come with the system group: it is made once the exchange has
    // loaded them, into its place in the layer.
    statusBar_ = std::make_shared<platform::Sprite>();
    statusBar_->setVisible(false);
    retryInitializePanel_ = std::make_shared<InitializationFailedPanel>();
    retryInitializePanel_->setPosition(L + view.width / 2, PANEL_Y);
    retryInitializePanel_->setVisible(false);
    retryInitializePanel_->addEventListener(InitializationFailedPanel::RETRY, lifetime(), [this](platform::Event&) { retryInitialize(); });
    retryInitializePanel_->addEventListener(InitializationFailedPanel::PUBLISH_MIGRATION_ID, lifetime(), [this](platform::Event&) {
        // Posted because this scene's own panel is still raising the event, and the change of
        // scene would take that panel away underneath it.
        postLater([this] { changeScene(std::make_unique<MigrationScene>(userdata_, 0)); });
    });
    retryInitializePanel_->addEventListener(InitializationFailedPanel::DATA_INITIALIZE, lifetime(),
                                            [this](platform::Event&) { initializeData(); });
    retryInitializePanel_->addEventListener(InitializationFailedPanel::GAME_RESUME, lifetime(),
                                            [this](platform::Event&) { postLater([this] { resumeGame(); }); });
    retryInitializePanel_->addEventListener(InitializationFailedPanel::DONT_GAME_RESUME, lifetime(),
                                            [this](platform::Event&) { abortGame(); });

    // A fully transparent cover that is there for touches, not for looks. startTransition shows it
    // and onTransitionComplete hides it, so during a motion a tap means a skip instead of reaching
    // the parts below.
    transitionSkipper_ = std::make_shared<platform::Quad>(view.width, view.height, 0x000000);
    transitionSkipper_->setPosition(L, view.top());
    transitionSkipper_->setAlpha(0);
    transitionSkipper_->setVisible(false);
    transitionSkipper_->addEventListener(platform::DisplayEvents::TOUCH, lifetime(), [this](platform::Event& e) { onSkipperTouch(e); });

    // The order of adding is the order of drawing, later children on top, which is why the skipper
    // comes last.
    background->addChild(sceneBackground_);
    background->addChild(areaMenu_);
    background->addChild(rabbitImageContainer_);
    background->addChild(fromAreaSelectToTitleButton_);
    background->addChild(menuContainer_);
    background->addChild(settingMenu_);
    background->addChild(fromSettingToAreaSelectButton_);
    background->addChild(statusBar_);
    background->addChild(retryInitializePanel_);
    background->addChild(transitionSkipper_);

    if (SystemAssets::assets) MusicPlayer::play(*SystemAssets::assets, SystemAssets::BGM_TITLE, 0);

    fromAreaSelectToSettingButton_ = std::make_shared<ClipButton>(TitleAssets::assets->getClip(BUTTON_OPTION));
    menuContainer_->addChild(fromAreaSelectToSettingButton_);
    fromAreaSelectToSettingButton_->setPosition(sceneBackground_->mainStep->x() + SETTING_BUTTON_OFFSET_X,
                                                sceneBackground_->mainStep->y() + SETTING_BUTTON_OFFSET_Y);

    // This has to come before the first state is entered: the area select may drop the menu at
    // once and needs its boards by then. While the exchange is outstanding, initializeSucceeded
    // fills them instead.
    if (initializeState_ == INIT_DONE) fillAreaMenu();

    count_ = 0;
    areaId_ = 0;
    std::string state = initialState_;
    if (state == SELECT_AREA && initializeState_ != INIT_DONE) {
        // The map and the mail box come only after the exchange; a caller that comes earlier is a
        // fault of the program, but the player still gets a title that runs it.
        platform::Log::error(TRACE + std::string("the area select was asked for before the start-up exchange: the title opens instead"));
        state = TITLE;
    }
    if (state == TITLE) {
        changeState(TITLE_INTRO);
        if (animationLogic_) animationLogic_->initializeTitle();
    } else if (state == SELECT_AREA) {
        changeState(SELECT_AREA);
        if (animationLogic_) animationLogic_->initializeAreaSelect();
    } else {
        changeState(SETTING);
        if (animationLogic_) animationLogic_->initializeSetting();
    }

    // Started after the first state is in place, because the exchange's handlers look at
    // currentState_ and move the panel and the status bar.
    if (initializeState_ != INIT_DONE) {
        if (fromSplashScene_ && DeveloperStageStart::requestedNode()) {
            // The developer's road runs the exchange itself on the way into its stage.
            developerStage_ = std::make_unique<DeveloperStageStart>(
                *this, userdata_, *DeveloperStageStart::requestedNode(),
                [this](std::unique_ptr<AbstractScene> next) { changeScene(std::move(next)); });
            // From the splash this code still runs inside the constructor, so the run is put off
            // to a later turn.
            postLater([this] { developerStage_->run().done([] {}, [](const platform::Error&) {}); });
        } else {
            startInitialize();
        }
    }

    whiteFade_ = fadeInTween(0xFFFFFF, WHITE_FADE_TIME, foreground, [this] { foreground->setTouchable(true); });
    whiteFade_.play();
}

// A failure here stays here: animationLogic_ is left null, and the calls made on it elsewhere are
// behind a null test. Nothing may rely on the rabbit being present.
void TitleScene::createRabbit() {
    try {
        if (!SystemAssets::assets) throw platform::Error("the system group is not loaded");
        auto timeline = SystemAssets::assets->getReelTimeline(TitleAssets::TITLE_ANIMATION);
        if (!timeline) throw platform::Error(std::string("the system group has no timeline ") + TitleAssets::TITLE_ANIMATION);
        animationLogic_ = std::make_unique<TitleAnimationLogic>(timeline, background, *sceneBackground_, areaMenu_);
        rabbitImageContainer_->addChild(animationLogic_->getReelClip());
    } catch (const std::exception& e) {
        // The title works without its rabbit; what the timeline lacks is said once.
        animationLogic_.reset();
        platform::Log::error(TRACE + std::string("the title rabbit is left out: ") + e.what());
    }
}

// --- The frame ---

void TitleScene::onUpdate() {
    // The curtain may still be up or a build may have failed, and then the parts used below do not
    // exist.
    if (!built()) return;
    areaMenu_->update();
    areaMenu_->updateView();
    settingMenu_->update();
    // Stepped through a copy of the handle: the last step completes the transition, and that
    // clears the member and may store the next transition in it while this step is still running.
    if (auto t = transitionStateTween_; t.isActive()) t.step();
    if (animationLogic_) animationLogic_->update(currentState_);
    // Placed again after the transition's step, so the button follows the scenery within the same
    // frame instead of trailing it by one.
    fromAreaSelectToSettingButton_->setPosition(sceneBackground_->mainStep->x() + SETTING_BUTTON_OFFSET_X,
                                                sceneBackground_->mainStep->y() + SETTING_BUTTON_OFFSET_Y);
    if (auto k = kanbanMenuTween_; k.isActive()) k.step();
    // The count rises only in SELECT_AREA_TAPPED and the map is left for on the update that
    // reaches the delay: with a delay of 3 that would be the third update. leaving_ stops the
    // count there, so the fade starts once.
    if (currentState_ == SELECT_AREA_TAPPED && !leaving_ && ++areaSelectAnimationWaitCount_ >= SELECT_AREA_TAPPED_DELAY) leaveForMap();
    ++count_;
}

void TitleScene::lockScreen(bool value, double brightness) {
    AbstractScene::lockScreen(value, brightness);
    background->setTouchable(!value);
    foreground->setTouchable(!value);
}

// --- States ---

bool TitleScene::hasBackKeyHandler(const std::string& state) const {
    // The empty name is the time before the first state. The transitional states other than the
    // intro count as taking the key too, so a press during them arrives at onBackKey, which
    // ignores the ones it has no use for.
    return !state.empty() && state != TITLE_INTRO && state != TITLE;
}

// The single way from one state to another. The order matters: the old state's listeners and
// tweens are cleared before enterState attaches the new ones, and currentState_ already holds the
// new state while both run.
void TitleScene::changeState(const std::string& state) {
    // Finishing the running transition enters its target through a nested changeState, so the old
    // state is read only afterwards. Example: the back key during BACK_TO_TITLE asks for TITLE;
    // the nested call enters TITLE from BACK_TO_TITLE, and this call then enters it again from
    // TITLE.
    if (transitionStateTween_.isActive()) skipTransition();
    const std::string old = currentState_;
    currentState_ = state;
    if (hasBackKeyHandler(old)) Terminal::detachBackKeyListener(backKey_);
    leaveState(old);
    if (hasBackKeyHandler(state)) Terminal::attachBackKeyListener(backKey_);
    // onBackKey measures the time in the state by this count, so it starts again with each change.
    count_ = 0;
    platform::Log::debug(TRACE + old + " -> " + state);
    enterState(state, old);
}

// Undoes what the resting states attached in enterState. A listener id of 0 means none, and
// setting it back to 0 keeps the same listener from being removed twice.
void TitleScene::leaveState(const std::string& old) {
    if (old == TITLE) {
        if (titleView_ && startListener_) titleView_->removeEventListener(startListener_);
        startListener_ = 0;
    } else if (old == SELECT_AREA) {
        if (settingButtonListener_) fromAreaSelectToSettingButton_->removeEventListener(settingButtonListener_);
        if (areaBackListener_) fromAreaSelectToTitleButton_->removeEventListener(areaBackListener_);
        settingButtonListener_ = areaBackListener_ = 0;
        // The member is emptied before the tween is finished, so a callback run by finish does not
        // find the old tween there. Finishing rather than dropping it brings a half-lowered menu
        // or panel to its end position.
        auto k = kanbanMenuTween_;
        kanbanMenuTween_ = {};
        k.finish();
    } else if (old == SETTING) {
        if (settingBackListener_) fromSettingToAreaSelectButton_->removeEventListener(settingBackListener_);
        settingBackListener_ = 0;
    }
}

// The scenery and both back buttons share one duration and one easing, which keeps them in step.
// The callers work out the buttons' places for the scenery's target value.
Tween TitleScene::slideTo(double movingValue, double areaBackX, double settingBackX) {
    auto scenery = Tween::seconds(SLIDE_SECONDS, Easing::quintOut);
    scenery.to(platform::TweenProperty::of(
                   sceneBackground_, [](const TitleBackground& b) { return b.movingValue(); },
                   [](TitleBackground& b, double v) { b.setMovingValue(v); }),
               movingValue);
    return Tween::parallel({scenery, move(fromAreaSelectToTitleButton_, DisplayProperty::x, areaBackX, SLIDE_SECONDS, Easing::quintOut),
                            move(fromSettingToAreaSelectButton_, DisplayProperty::x, settingBackX, SLIDE_SECONDS, Easing::quintOut)});
}

// The menu moves to the overshoot height first and then out of view: 0.1 s and 0.15 s, a quarter
// of a second in all.
Tween TitleScene::menuUp() {
    return Tween::series({move(areaMenu_, DisplayProperty::y, AREA_MENU_OVERSHOOT_Y, 0.1, Easing::quadInOut),
                          move(areaMenu_, DisplayProperty::y, AREA_MENU_OUT_Y, 0.15, Easing::quadIn)});
}

namespace {

platform::TweenProperty scrollOf(const std::shared_ptr<AreaMenu>& menu) {
    return platform::TweenProperty::of(
        menu, [](const AreaMenu& m) { return m.scrollOffset(); }, [](AreaMenu& m, double v) { m.setScrollOffset(v); });
}

platform::TweenProperty offsetOf(const std::shared_ptr<SettingMenu>& menu) {
    return platform::TweenProperty::of(
        menu, [](const SettingMenu& m) { return m.offset(); }, [](SettingMenu& m, double v) { m.setOffset(v); });
}

// The menu's drop to its height and its run on to the board: y to 260 then 200, the scroll offset
// past the target and back.
Tween menuDrop(const std::shared_ptr<AreaMenu>& menu, double target) {
    auto scroll = [&](double to, double seconds) {
        auto t = Tween::seconds(seconds, Easing::quadOut);
        t.to(scrollOf(menu), to);
        return t;
    };
    // One after the other this takes 0.2 + 0.1 + 0.4 + 0.2 = 0.9 s. With a target of 300 the
    // scroll runs to 350 and settles back at 300.
    return Tween::series({move(menu, DisplayProperty::y, TitleScene::AREA_MENU_OVERSHOOT_Y, 0.2, Easing::quadOut),
                          move(menu, DisplayProperty::y, TitleScene::AREA_MENU_Y, 0.1, Easing::quadOut),
                          scroll(target + SCROLL_OVERSHOOT, 0.4), scroll(target, 0.2)});
}

}  // namespace

// Transitional states build a motion and hand it to startTransition with the state to follow.
// Resting states set their end values outright and attach listeners, so they come out right
// whether a slide led to them or the scene opened in them. SELECT_AREA_TAPPED has no transition
// and is ended by the count in onUpdate.
void TitleScene::enterState(const std::string& state, const std::string& old) {
    const double L = viewLeft();
    // Neither done nor failed means that the exchange is still running; the branches below then
    // show neither the boards nor the retry panel.
    const bool done = initializeState_ == INIT_DONE;
    const bool failed = initializeState_ == INIT_FAILED;
    // The panel meant here is the status bar, not the retry panel. The reference is weak so that a
    // waiting tween does not keep the bar alive.
    std::weak_ptr<platform::Sprite> panel = statusBar_;
    auto hidePanel = [panel] {
        return Tween::call([panel] {
            if (auto p = panel.lock()) p->setVisible(false);
        });
    };

    if (state == TITLE_INTRO) {
        showUserPanel(false);
        titleView_ = newTitleLayout();
        auto logo = titleView_->logoImage();
        logo->setAlpha(0);
        logo->setScale(LOGO_START_SCALE);
        auto t = Tween::seconds(LOGO_INTRO_SECONDS, Easing::sineOut);
        t.to(DisplayProperty::alpha(logo.get()), 1).to(DisplayProperty::scaleX(logo.get()), 1).to(DisplayProperty::scaleY(logo.get()), 1);
        startTransition(TITLE, t);
    } else if (state == TITLE) {
        showUserPanel(false);
        // The intro and the way back have already made the layout, which has to be there during
        // their motion; it is made here only when there is none.
        if (!titleView_) titleView_ = newTitleLayout();
        titleView_->tapToStart()->setVisible(true);
        startListener_ = titleView_->addEventListener(MenuEvent::START, lifetime(), [this](platform::Event&) { onStart(); });
        reportPoint("TitleScene_title");
        // Asked only when coming from the slide back, so a second entry into TITLE, as after a
        // skipped slide, does not start the rabbit's motion twice.
        if (old == BACK_TO_TITLE && animationLogic_) animationLogic_->titleBackHandler();
    } else if (state == TITLE_TAPPED) {
        if (animationLogic_) animationLogic_->titleTapHandler();
        // This state needs the layout to exist. It is reached from TITLE or from a tap during the
        // intro, and both have one.
        auto logo = titleView_->logoImage();
        auto t = Tween::seconds(LOGO_OUTRO_SECONDS, Easing::sineOut);
        t.to(DisplayProperty::alpha(logo.get()), 0)
            .to(DisplayProperty::scaleX(logo.get()), LOGO_START_SCALE)
            .to(DisplayProperty::scaleY(logo.get()), LOGO_START_SCALE);
        titleView_->tapToStart()->setVisible(false);
        startTransition(SELECT_AREA_INTRO, t);
    } else if (state == SELECT_AREA_INTRO) {
        removeTitleLayout();
        if (done) {
            showUserPanel(true);
            areaMenu_->changeState(AreaMenu::AUTO_SCROLL);
            // The menu is put at its starting offset without a swing, since this is a jump and not
            // a movement the player should see on the boards.
            areaMenu_->setScrollOffsetWithoutSwing(MENU_SCROLL_OFFSET_FIRST);
        } else {
            showUserPanel(false);
            if (failed) dropRetryPanel();
        }
        const double target = AreaMenu::getScrollOffsetForAreaId(areaId_);
        std::vector<Tween> parts{slideTo(TitleBackground::MAIN, L + 100, L + 100 + (FROM_SETTING_BACK_BUTTON_BASE_X - TitleBackground::MAIN) *
                                                                                     TITLE_BACK_MOVE_RATE)};
        if (done) {
            // The wait of 0.6 s and the drop of 0.9 s end at 1.5 s, inside the 2 s slide, so the
            // boards already hang still when SELECT_AREA is entered.
            parts.push_back(delayed(MENU_DROP_DELAY, menuDrop(areaMenu_, target)));
            // Tells SELECT_AREA that the boards are down. If the exchange succeeds only after this
            // motion has begun, the flag is still false and SELECT_AREA lets them drop itself.
            hasKanbanDropped_ = true;
        } else {
            parts.insert(parts.begin(), hidePanel());
        }
        startTransition(SELECT_AREA, Tween::parallel(std::move(parts)));
    } else if (state == SELECT_AREA) {
        // Repeats the slide's end values, because this state can also be the first one, with no
        // slide before it.
        sceneBackground_->setMovingValue(TitleBackground::MAIN);
        fromAreaSelectToTitleButton_->setX(L + 100);
        fromSettingToAreaSelectButton_->setX(L + 100 + (FROM_SETTING_BACK_BUTTON_BASE_X - TitleBackground::MAIN) * TITLE_BACK_MOVE_RATE);
        if (animationLogic_) {
            if (old == SELECT_AREA_INTRO) animationLogic_->titleToAreaSelectHandler();
            if (old == BACK_TO_SELECT_AREA) animationLogic_->settingToAreaSelectHandler();
        }
        if (done) {
            showUserPanel(true);
            hideRetryPanel();
            if (hasKanbanDropped_) {
                areaMenu_->setY(AREA_MENU_Y);
                areaMenu_->changeState(AreaMenu::SCROLLABLE);
                reportPoint("TitleScene_selectArea");
            } else {
                // The exchange finished without a transition having lowered the boards, or the
                // scene opened here, so the drop is played now; it makes the menu scrollable at
                // its end.
                dropAreaMenuFirst();
            }
        } else {
            showUserPanel(false);
            if (failed)
                dropRetryPanel();
            else
                hideRetryPanel();
        }
        // The settings and the way back stay open whatever the exchange has come to. Both
        // listeners live only as long as this state; leaveState removes them.
        settingButtonListener_ = fromAreaSelectToSettingButton_->addEventListener(
            platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { changeState(SETTING_INTRO); });
        areaBackListener_ = fromAreaSelectToTitleButton_->addEventListener(platform::DisplayEvents::TRIGGERED, lifetime(),
                                                                           [this](platform::Event&) { changeState(BACK_TO_TITLE); });
        settingMenu_->setVisible(false);
    } else if (state == SELECT_AREA_TAPPED) {
        playSystemSound(JINGLE_STAGE_SELECT);
        if (animationLogic_) animationLogic_->areaTapHandler();
        areaMenu_->changeState(AreaMenu::AREA_SELECTED);
    } else if (state == SETTING_INTRO) {
        hideRetryPanel();
        settingMenu_->setVisible(true);
        auto settingSlide = Tween::seconds(SETTING_SLIDE_SECONDS, Easing::quadIn);
        settingSlide.to(offsetOf(settingMenu_), 0);
        std::vector<Tween> motions{slideTo(TitleBackground::SETTING,
                                           L + 100 - (FROM_SETTING_BACK_BUTTON_BASE_X - TitleBackground::MAIN) * TITLE_BACK_MOVE_RATE, L + 100),
                                   delayed(SETTING_SLIDE_DELAY, settingSlide)};
        // Start values go into a group of their own ahead of the motions, so the slide begins from
        // the base offset even if the menu was left elsewhere.
        std::vector<Tween> first{Tween::set(offsetOf(settingMenu_), SETTING_BASE_OFFSET)};
        if (done) {
            auto bar = Tween::seconds(STATUS_BAR_SECONDS, Easing::expoOut);
            bar.to(DisplayProperty::alpha(statusBar_.get()), 0).to(DisplayProperty::y(statusBar_.get()), STATUS_BAR_OUT_Y);
            motions.push_back(bar);
            motions.push_back(menuUp());
            // Set although the menu is going up: BACK_TO_SELECT_AREA lowers it again itself, and
            // SELECT_AREA must not add a second drop.
            hasKanbanDropped_ = true;
            // The bar is hidden only after the motions, when it has faded out.
            startTransition(SETTING, Tween::series({Tween::parallel(first), Tween::parallel(motions), hidePanel()}));
        } else {
            // Without the exchange the menu has no motion of its own here; it is put out of view
            // at once.
            first.push_back(Tween::set(DisplayProperty::y(areaMenu_.get()), AREA_MENU_OUT_Y));
            first.push_back(hidePanel());
            startTransition(SETTING, Tween::series({Tween::parallel(first), Tween::parallel(motions)}));
        }
    } else if (state == SETTING) {
        // As in SELECT_AREA, the end values are set outright, for a scene that opens in the
        // settings.
        sceneBackground_->setMovingValue(TitleBackground::SETTING);
        fromAreaSelectToTitleButton_->setX(L + 100 - (FROM_SETTING_BACK_BUTTON_BASE_X - TitleBackground::MAIN) * TITLE_BACK_MOVE_RATE);
        fromSettingToAreaSelectButton_->setX(L + 100);
        settingMenu_->setVisible(true);
        settingMenu_->setOffset(0);
        settingMenu_->resetPrevs();
        reportPoint("TitleScene_setting");
        settingBackListener_ = fromSettingToAreaSelectButton_->addEventListener(
            platform::DisplayEvents::TRIGGERED, lifetime(), [this](platform::Event&) { changeState(BACK_TO_SELECT_AREA); });
    } else if (state == BACK_TO_TITLE) {
        hideRetryPanel();
        if (done) areaMenu_->changeState(AreaMenu::LOCKED);
        titleView_ = newTitleLayout();
        std::vector<Tween> parts{hidePanel(), slideTo(TitleBackground::FIRST, L + 100 + TitleBackground::MAIN * TITLE_BACK_MOVE_RATE,
                                                      L + 100 + FROM_SETTING_BACK_BUTTON_BASE_X * TITLE_BACK_MOVE_RATE)};
        if (done)
            parts.push_back(menuUp());
        else
            parts.push_back(Tween::set(DisplayProperty::y(areaMenu_.get()), AREA_MENU_OUT_Y));
        startTransition(TITLE, Tween::parallel(std::move(parts)));
        playSystemSound(SE_CANCEL);
    } else if (state == BACK_TO_SELECT_AREA) {
        // The panel drops during the slide. When SELECT_AREA asks for it again, dropRetryPanel
        // sees that it is down and merely settles it.
        if (failed) dropRetryPanel();
        if (done) {
            areaMenu_->changeState(AreaMenu::AUTO_SCROLL);
            areaMenu_->setSwingAngle(BACK_SWING);
        }
        auto settingsOut = Tween::seconds(SLIDE_SECONDS, Easing::quintOut);
        settingsOut.to(offsetOf(settingMenu_), SETTING_BASE_OFFSET);
        auto bar = Tween::seconds(STATUS_BAR_SECONDS, Easing::expoOut);
        bar.to(DisplayProperty::alpha(statusBar_.get()), 1).to(DisplayProperty::y(statusBar_.get()), 0);
        std::vector<Tween> parts{slideTo(TitleBackground::MAIN, L + 100,
                                         L + 100 + (FROM_SETTING_BACK_BUTTON_BASE_X - TitleBackground::MAIN) * TITLE_BACK_MOVE_RATE),
                                 settingsOut, bar};
        if (done) {
            showUserPanel(true);
            std::weak_ptr<AreaMenu> menu = areaMenu_;
            // The menu starts down 0.4 s into the slide and hangs at 0.7 s. The scroll offset is
            // left alone, so the boards come back where the player had them.
            parts.push_back(delayed(MENU_BACK_DELAY, Tween::series({Tween::call([menu] {
                                                                       if (auto m = menu.lock()) m->setSwingAngle(FIRST_SWING);
                                                                   }),
                                                                   move(areaMenu_, DisplayProperty::y, AREA_MENU_OVERSHOOT_Y, 0.2, Easing::quadOut),
                                                                   move(areaMenu_, DisplayProperty::y, AREA_MENU_Y, 0.1, Easing::quadOut)})));
            hasKanbanDropped_ = true;
        } else {
            parts.insert(parts.begin(), hidePanel());
        }
        startTransition(SELECT_AREA, Tween::parallel(std::move(parts)));
        playSystemSound(SE_CANCEL);
    }
}

// --- Transitions ---

void TitleScene::startTransition(const std::string& target, Tween motion) {
    // The target is read only at the end of the motion, so onSkipperTouch can still exchange it
    // halfway.
    nextStateOfTransition_ = target;
    transitionSkipper_->setVisible(true);
    motion.onComplete([this] { onTransitionComplete(); }).owner(lifetime());
    // Kept as a member because playManual leaves the stepping to onUpdate, which looks for the
    // tween here.
    transitionStateTween_ = motion;
    motion.playManual();
}

void TitleScene::onTransitionComplete() {
    transitionSkipper_->setVisible(false);
    // Cleared before changeState: the next state must find no running transition to finish, and
    // may store its own tween here at once.
    transitionStateTween_ = {};
    changeState(nextStateOfTransition_);
}

void TitleScene::skipTransition() {
    // A copy, because completion empties the member while finish is still at work.
    auto t = transitionStateTween_;
    t.finish();
}

void TitleScene::onSkipperTouch(platform::Event& event) {
    auto* touch = dynamic_cast<platform::TouchEvent*>(&event);
    if (!touch || !transitionStateTween_.isActive()) return;
    bool ended = false;
    // The skip comes on the release of a touch; the press and the movement before it do nothing.
    for (const auto& t : touch->touches()) ended = ended || t.phase == platform::TouchPhase::Ended;
    if (!ended) return;
    if (currentState_ == TITLE_INTRO) {
        // A tap during the logo's entrance is the tap that starts the game.
        playSystemSound(SE_TOUCH_2);
        // Has to be set before the skip, since finishing the transition enters whatever state is
        // named here. TITLE is passed over, so its start listener is not needed for this tap.
        nextStateOfTransition_ = TITLE_TAPPED;
    }
    skipTransition();
}

// --- Input ---

void TitleScene::onBackKey() {
    // Presses in the first frames of a state are dropped, so one that arrives right after a change
    // does not carry the player two states on.
    if (count_ < IGNORING_FRAMES) return;
    if (currentState_ == SELECT_AREA) {
        changeState(BACK_TO_TITLE);
    } else if (currentState_ == SETTING) {
        changeState(BACK_TO_SELECT_AREA);
    } else if (currentState_ == BACK_TO_SELECT_AREA) {
        // A second press during a slide back cuts it short: changeState finishes the running
        // motion and the screen stands in its target at once.
        changeState(SELECT_AREA);
    } else if (currentState_ == BACK_TO_TITLE) {
        changeState(TITLE);
    }
}

void TitleScene::onStart() {
    playSystemSound(SE_TOUCH_2);
    changeState(TITLE_TAPPED);
}

void TitleScene::onSelectWorld(platform::Event& event) {
    if (currentState_ != SELECT_AREA) return;
    // Both layers are closed before the choice is read, so a second tap cannot pick another board.
    // They are opened again only when the event brought no area.
    background->setTouchable(false);
    foreground->setTouchable(false);
    std::optional<std::string> area;
    // The pointer form of any_cast gives null for a payload of another type instead of throwing;
    // that case ends in the error branch below.
    if (const auto* data = std::any_cast<nlohmann::json>(&event.data())) {
        if (data->is_object() && data->contains("areaId") && (*data)["areaId"].is_string()) area = (*data)["areaId"].get<std::string>();
    }
    if (!area) {
        platform::Log::error(TRACE + std::string("a board was chosen without its area id"));
        background->setTouchable(true);
        foreground->setTouchable(true);
        return;
    }
    selectedAreaId_ = area;
    areaSelectAnimationWaitCount_ = 0;
    platform::Log::info(TRACE + std::string("the area ") + *area + " was chosen");
    changeState(SELECT_AREA_TAPPED);
}

void TitleScene::leaveForMap() {
    leaving_ = true;
    whiteFade_ = fadeOutTween(0xFFFFFF, WHITE_FADE_TIME, foreground, [this] {
        // Posted because the callback belongs to a fade this scene owns, and the change of scene
        // puts an end to the scene.
        postLater([this] {
            const std::string area = selectedAreaId_.value_or("");
            if (ApplicationInitializer::announcement())
                changeScene(std::make_unique<NewsScene>(userdata_, area));
            else
                changeScene(std::make_unique<StageSelectScene>(userdata_, area));
        });
    });
    whiteFade_.play();
}

// --- The hanging things ---

void TitleScene::setKanbanMenuTween(Tween tween) {
    // The boards and the retry panel share this one slot, so starting either one first brings the
    // other to its end. The old tween's closing calls thus run before the new tween is stored and
    // cannot disturb it.
    auto old = kanbanMenuTween_;
    kanbanMenuTween_ = {};
    old.finish();
    tween.owner(lifetime());
    kanbanMenuTween_ = tween;
    tween.playManual();
}

// Lowers the boards outside a transition, when SELECT_AREA already stands. It therefore uses the
// hanging tween, which leaves the skipper hidden and is finished if the player goes elsewhere.
void TitleScene::dropAreaMenuFirst() {
    const double target = AreaMenu::getScrollOffsetForAreaId(areaId_);
    areaMenu_->changeState(AreaMenu::AUTO_SCROLL);
    areaMenu_->setScrollOffsetWithoutSwing(MENU_SCROLL_OFFSET_FIRST);
    // Raised at the start of the drop, not at its end, so an entry into SELECT_AREA while the
    // boards are still falling does not begin another drop.
    hasKanbanDropped_ = true;
    std::weak_ptr<AreaMenu> menu = areaMenu_;
    setKanbanMenuTween(Tween::series({Tween::call([this] {
                                          showUserPanel(true);
                                          retryInitializePanel_->setVisible(false);
                                          retryInitializePanelDropped_ = false;
                                      }),
                                      Tween::call([menu] {
                                          if (auto m = menu.lock()) m->setSwingAngle(FIRST_SWING);
                                      }),
                                      menuDrop(areaMenu_, target), Tween::call([menu] {
                                          // Scrolling is given to the player only when the menu's
                                          // own run is over; before that the two would both set
                                          // the scroll offset.
                                          if (auto m = menu.lock()) m->changeState(AreaMenu::SCROLLABLE);
                                          reportPoint("TitleScene_selectArea");
                                      })}));
}

void TitleScene::showUserPanel(bool shown) {
    if (!shown) {
        statusBar_->setVisible(false);
        return;
    }
    // SETTING_INTRO fades the bar out, so its alpha is put back even when the bar counts as
    // visible already.
    statusBar_->setAlpha(1);
    if (statusBar_->visible()) return;
    statusBar_->setVisible(true);
    // The panel is made by fillAreaMenu, after the exchange. If the bar is shown earlier there is
    // nothing to show yet, and fillAreaMenu catches up on it.
    if (userPanel_) userPanel_->show();
}

std::shared_ptr<TitleLayout> TitleScene::newTitleLayout() {
    // There is one title layout at a time; the old one goes together with its start listener
    // before the new one is added.
    removeTitleLayout();
    auto layout = std::make_shared<TitleLayout>(userdata_, *this, [this](int from) { showMigrationWindow(from); });
    layout->setX(viewLeft());
    menuContainer_->addChild(layout);
    return layout;
}

void TitleScene::removeTitleLayout() {
    if (!titleView_) return;
    if (startListener_) titleView_->removeEventListener(startListener_);
    // Set to 0 so that leaveState, which may follow, does not try to remove a listener whose
    // layout is gone.
    startListener_ = 0;
    titleView_->removeFromParent(true);
    titleView_.reset();
}

// --- The start-up exchange ---

void TitleScene::fillAreaMenu() {
    auto tree = StageTree::getStageTree();
    // Both callers turn this into something the player sees: buildScreen shows the message and
    // reloads, and startInitialize treats it as a failed exchange.
    if (!tree) throw platform::Error(TRACE + std::string("the stage tree is not loaded"));
    // May be called again after a later success; boards that are there stay, and the user panel is
    // likewise made once.
    if (areaMenu_->boards().empty()) areaMenu_->init(tree->getSelectableAreas(*userdata_), *userdata_);
    if (!userPanel_) {
        userPanel_ = std::make_shared<UserPanel>(userdata_, *this, *economy_);
        statusBar_->addChild(userPanel_);
        if (statusBar_->visible()) userPanel_->show();
    }
}

void TitleScene::startInitialize() {
    showLoadingMark();
    initializer_->initialize()
        .bind(lifetime())
        .always([this] { removeLoadingMark(); })
        .done(
            [this] {
                // An exception while filling the menu is reported as a failed exchange, so the
                // player gets the retry panel instead of an empty area select.
                try {
                    initializeSucceeded();
                } catch (const std::exception& e) {
                    initializeFailed(platform::Error(e.what()));
                }
            },
            [this](const platform::Error& e) {
                if (platform::CancelToken::isCancellation(e)) return;
                initializeFailed(e);
            });
}

void TitleScene::initializeSucceeded() {
    initializer_->initializeComplete();
    initializeState_ = INIT_DONE;
    platform::Log::info(TRACE + std::string("the start-up exchange succeeded"));
    fillAreaMenu();
    // In any other state the boards wait: initializeState_ is set, and the next entry into the
    // area select shows them.
    if (currentState_ != SELECT_AREA) return;
    if (!hasKanbanDropped_) {
        dropAreaMenuFirst();
    } else {
        hideRetryPanel();
        showUserPanel(true);
        areaMenu_->setY(AREA_MENU_Y);
        areaMenu_->changeState(AreaMenu::SCROLLABLE);
        reportPoint("TitleScene_selectArea");
    }
}

void TitleScene::initializeFailed(const platform::Error& error) {
    initializeState_ = INIT_FAILED;
    platform::Log::warning(TRACE + std::string("the start-up exchange failed (") + std::to_string(error.code()) + "): " + error.message());
    // Elsewhere the panel waits too; the area select reads INIT_FAILED when it is entered and
    // drops it then.
    if (currentState_ == SELECT_AREA) dropRetryPanel();
    // Drawn in any state, so that a panel dropped later already shows this error.
    retryInitializePanel_->draw(error);
}

void TitleScene::dropRetryPanel() {
    auto panel = retryInitializePanel_;
    {
        // Done ahead of the test below because the settled case must not be overtaken either: a
        // tween still running would go on to set the panel's height and touch after this call.
        auto k = kanbanMenuTween_;
        kanbanMenuTween_ = {};
        k.finish();
    }
    // Already down or on its way, as when BACK_TO_SELECT_AREA has dropped it and SELECT_AREA asks
    // again: the end values are set and no second fall is played.
    if (retryInitializePanelDropped_) {
        panel->setY(PANEL_Y);
        panel->setAlpha(1);
        panel->setTouchable(true);
        if (currentState_ == SELECT_AREA) reportPoint("TitleScene_panel");
        return;
    }
    retryInitializePanelDropped_ = true;
    std::weak_ptr<InitializationFailedPanel> weak = panel;
    std::weak_ptr<platform::Sprite> bar = statusBar_;
    setKanbanMenuTween(Tween::series({Tween::call([weak, bar] {
                                          if (auto b = bar.lock()) b->setVisible(false);
                                          if (auto p = weak.lock()) {
                                              // The buttons are closed for the 0.3 s of the fall
                                              // and opened by the last call of the series.
                                              p->setTouchable(false);
                                              p->setVisible(true);
                                              p->setY(PANEL_START_Y);
                                              p->setAlpha(1);
                                          }
                                      }),
                                      move(panel, DisplayProperty::y, PANEL_OVERSHOOT_Y, 0.2, Easing::quadOut),
                                      move(panel, DisplayProperty::y, PANEL_Y, 0.1, Easing::quadOut), Tween::call([this, weak] {
                                          if (auto p = weak.lock()) p->setTouchable(true);
                                          // Ready for the player once the area select stands still.
                                          if (currentState_ == SELECT_AREA) reportPoint("TitleScene_panel");
                                      })}));
}

void TitleScene::hideRetryPanel() {
    auto panel = retryInitializePanel_;
    // Cleared even when the panel is out of sight, so the next failure plays the whole drop.
    retryInitializePanelDropped_ = false;
    // A panel out of sight needs no motion (and leaves a drop of the menu alone).
    if (!panel->visible()) return;
    std::weak_ptr<InitializationFailedPanel> weak = panel;
    auto fade = Tween::seconds(0.2, Easing::quadOut);
    fade.to(DisplayProperty::alpha(panel.get()), 0);
    setKanbanMenuTween(Tween::series({Tween::call([weak] {
                                          if (auto p = weak.lock()) p->setTouchable(false);
                                      }),
                                      fade, Tween::call([weak] {
                                          if (auto p = weak.lock()) {
                                              p->setVisible(false);
                                              // Touch is given back while the panel is invisible,
                                              // ready for its next use; the alpha left at 0 by the
                                              // fade is put back by dropRetryPanel.
                                              p->setTouchable(true);
                                          }
                                      })}));
}

void TitleScene::retryInitialize() {
    // Set first: if the area select is entered while the new exchange runs, it must keep the panel
    // hidden and not show the old failure.
    initializeState_ = INIT_NOT_YET;
    hideRetryPanel();
    startInitialize();
}

void TitleScene::resumeGame() {
    // This road leaves the title without going through initializeSucceeded, so the initializer is
    // completed here.
    initializer_->initializeComplete();
    platform::Log::info(TRACE + std::string("the interrupted play is resumed"));
    changeScene(std::make_unique<RabbitGameScene>(userdata_, nullptr, false, true));
}

void TitleScene::abortGame() {
    const auto& record = userdata_->gameProgress();
    if (!record || !record->nodeId) {
        // The record went between the check and the answer: there is nothing left to abort.
        platform::Log::warning(TRACE + std::string("no suspended play to abort"));
        initializeSucceeded();
        return;
    }
    // Shared, because a refusal may set the counts to zero and the next attempt has to send those.
    // It is also a copy, as the record is dropped at the end.
    auto spent = std::make_shared<std::map<std::string, std::int32_t>>(record->spentItems.value_or(std::map<std::string, std::int32_t>{}));
    // The saved play is dropped only after sendAbort has resolved. Until then it stays on the
    // device, so closing the game in between leaves the question open for the next start.
    exclusiveCommand(sendAbort(*record->nodeId, spent, record->gameLogArray).then([this] {
        userdata_->setGameProgress(std::nullopt);
        userdata_->writeGameProgressSaveData();
        initializeSucceeded();
    }));
}

// Sends the abort until the server accepts it. Refusals and failed requests are both made into an
// Outcome with a text, shown in the same way, and followed by the next attempt; only a
// cancellation leaves the chain.
platform::Promise<void> TitleScene::sendAbort(std::string nodeId, std::shared_ptr<std::map<std::string, std::int32_t>> spent,
                                              nlohmann::json log) {
    struct Outcome {
        bool accepted = false;
        std::string text;
    };
    return connect(userdata_->stage_abort(nodeId, *spent, GameLog::parseArray(log)))
        .bind(lifetime())
        .then([spent](const nlohmann::json& answer) {
            // An answer that is no object, or has no whole number as its code, counts as a server
            // error and is sent again.
            const int code = answer.is_object() && answer.contains("result_code") && answer["result_code"].is_number_integer()
                                 ? answer["result_code"].get<int>()
                                 : ResultCode::SERVER_ERROR;
            // PLAY_ID_FAILURE ends the loop just as OK does, and the caller then drops the record.
            if (code == ResultCode::OK || code == ResultCode::PLAY_ID_FAILURE) return Outcome{true, ""};
            if (code == ResultCode::ITEM_UNIT_UNSIGNED || code == ResultCode::INSUFFICIENT_ITEMS) {
                // Sent again without the items the server would not take.
                for (auto& [item, count] : *spent) count = 0;
                return Outcome{false, Locales::text("connect_failure", code)};
            }
            const std::string message = answer.is_object() && answer.contains("result_message") && answer["result_message"].is_string()
                                            ? answer["result_message"].get<std::string>()
                                            : "";
            return Outcome{false, Locales::text("payment_network_error", message, code)};
        })
        .otherwise([](const platform::Error& e) -> platform::Promise<Outcome> {
            // Passed on as a rejection, so that a scene being left shows no message and sends
            // nothing more.
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<Outcome>::rejected(e);
            return platform::Promise<Outcome>::resolved(Outcome{false, Locales::text("connect_failure", e.code())});
        })
        .then([this, nodeId, spent, log](const Outcome& outcome) -> platform::Promise<void> {
            if (outcome.accepted) return platform::Promise<void>::resolved();
            platform::Log::warning(TRACE + std::string("the abort of the interrupted play was refused: ") + outcome.text);
            return say(outcome.text).bind(lifetime()).then([this, nodeId, spent, log] {
                // The same id and log go out again; the item counts are read anew from the shared
                // map.
                return sendAbort(nodeId, spent, log);
            });
        });
}

void TitleScene::initializeData() {
    auto window = std::make_shared<UIWindow>(ComponentID::MIG_X_0);
    window->setText("textTitle", Locales::text("mig_init_con_title"));
    centering(*window->getTextField("textTitle"));
    window->setText("textDescription", Locales::text("mig_init_con_text"));
    window->registerButton("buttonINIT", std::string(ButtonType::YES));
    window->registerButtonWithSound("buttonYAMERU", std::string(ButtonType::NO), SE_CANCEL);
    exclusiveCommand(showUIWindow(window, false)).done([this](const std::optional<std::any>& result) {
        const auto* answer = result ? std::any_cast<std::string>(&*result) : nullptr;
        // A window closed without an answer, or with anything but YES, leaves the account as it
        // is.
        if (!answer || *answer != ButtonType::YES) return;
        try {
            // Only the identity goes: the device settings and the suspended play stay.
            platform::EncryptedLocalStore::open().reset();
        } catch (const std::exception& e) {
            platform::Log::error(TRACE + std::string("the local store could not be cleared: ") + e.what());
        }
        platform::Log::info(TRACE + std::string("the local account was cleared"));
        platform::Log::info(TRACE + std::string("says: ") + Locales::text("mig_init_done_text"));
        showAlert(ComponentID::DG_CONFIRM_S, std::nullopt, Locales::text("mig_init_done_text"), false)
            .bind(lifetime())
            .done([this](const std::string&) { changeScene(std::make_unique<BootScene>()); });
    });
}

void TitleScene::showLoadingMark() {
    // A retry comes here again, so an earlier mark and its frame hook are removed before the new
    // ones are made.
    removeLoadingMark();
    if (!SystemAssets::assets) return;
    const AppInfo::View view = AppInfo::view();
    loadingMark_ = SystemAssets::assets->getImage(TITLE_LOADING);
    loadingMark_->alignPivot("center", "bottom");
    loadingMark_->setPosition(view.left() + view.width / 2, view.height - LOADING_MARK_BOTTOM);
    loadingMark_->setAlpha(0.5);
    foreground->addChild(loadingMark_);
    loadingCounter_ = 0;
    // Its own frame hook: it pulses also while the screen is locked.
    loadingFrame_ = platform::EventLoop::current().addFrameListener(platform::FramePhase::Scene, lifetime(), [this] {
        if (!loadingMark_) return;
        loadingCounter_ += LOADING_PULSE_STEP;
        // The sine of the counter in degrees is moved from -1..1 to 0..1. At 0 it gives 0.5, the
        // alpha set above, so the pulse starts without a jump; 90 gives 1 and 270 gives 0.
        loadingMark_->setAlpha((std::sin(loadingCounter_ * std::numbers::pi / 180) + 1) / 2);
    });
}

void TitleScene::removeLoadingMark() {
    if (loadingFrame_) platform::EventLoop::current().removeFrameListener(loadingFrame_);
    loadingFrame_ = 0;
    if (loadingMark_) loadingMark_->removeFromParent(true);
    loadingMark_.reset();
}

// --- Side roads ---

void TitleScene::showOthers() {
    // One panel at a time; the close event empties the member and so allows the next one.
    if (others_) return;
    others_ = std::make_shared<Others>(*this, userdata_);
    foreground->addChild(others_);
    // The panel lies on the foreground, so the whole background can be hidden and closed to
    // touches behind it.
    background->setVisible(false);
    background->setTouchable(false);
    others_->addEventListener(Others::CLOSE, lifetime(), [this](platform::Event&) {
        // The local copy keeps the panel alive after the member is emptied, until the posted
        // removal has run.
        auto closed = others_;
        others_.reset();
        closed->setVisible(false);
        background->setVisible(true);
        background->setTouchable(true);
        // Freed on a later turn: the panel is still raising this event.
        postLater([closed] { closed->removeFromParent(true); });
    });
}

void TitleScene::showMigrationWindow(int from) {
    // The takeover screen opens only after the initializer's chain has ended; before that the
    // player gets a message and stays here.
    if (initializer_->chainEnded()) {
        postLater([this, from] { changeScene(std::make_unique<MigrationScene>(userdata_, from)); });
        return;
    }
    exclusiveCommand(say(Locales::text("mig_s_text")));
}

platform::Promise<void> TitleScene::say(const std::string& text) {
    platform::Log::info(TRACE + std::string("says: ") + text);
    return showConfirmSmall(text, false);
}

void TitleScene::changeScene(std::unique_ptr<AbstractScene> next) {
    // Noted before the scene is handed over, since the pointer is empty afterwards and dispose has
    // to know where the way leads.
    gotoMigrationScene_ = dynamic_cast<MigrationScene*>(next.get()) != nullptr;
    AbstractScene::changeScene(std::move(next));
}

void TitleScene::dispose() {
    if (isDisposed()) return;
    if (animationLogic_) animationLogic_->disposeWithTextures();
    developerStage_.reset();
    // Taken down while the foreground layer still exists, together with its frame hook.
    removeLoadingMark();
    AbstractScene::dispose();
    // The key listener is attached only in the states named by hasBackKeyHandler, so the detach
    // asks the same question as changeState.
    if (hasBackKeyHandler(currentState_)) Terminal::detachBackKeyListener(backKey_);
    Terminal::detachBackKeyListener(preventBackKey_);
    animationLogic_.reset();
    initializer_.reset();
    // The takeover screens come back to the title and keep its group.
    if (!gotoMigrationScene_ && TitleAssets::assets) {
        TitleAssets::assets->dispose();
        // The empty pointer makes the next title create a new provider in loadTitleGroup rather
        // than use the disposed one.
        TitleAssets::assets.reset();
    }
}

}  // namespace rabbit
