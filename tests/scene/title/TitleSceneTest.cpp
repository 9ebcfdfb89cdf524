// The title scene over the sample system and title groups and a loopback game server that runs
// the start-up exchange: its states and transitions, the back key, the first drop of the area
// menu, the leave to the map, and the failure panel with each of its roads.
#include <gtest/gtest.h>

#include <filesystem>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/AppInfo.h"
#include "core/ApplicationInitializer.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "data/GameProgressSaveData.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "platform/display/DisplayEvents.h"
#include "platform/files/EncryptedLocalStore.h"
#include "platform/files/Settings.h"
#include "platform/native/ScriptedWebView.h"
#include "platform/timeline/Timeline.h"
#include "scene/BootScene.h"
#include "scene/MigrationScene.h"
#include "scene/NewsScene.h"
#include "scene/RabbitGameScene.h"
#include "scene/StageSelectScene.h"
#include "scene/TitleScene.h"
#include "scene/title/AreaMenu.h"
#include "scene/title/AreaMenuBoard.h"
#include "scene/title/InitializationFailedPanel.h"
#include "scene/title/SettingMenu.h"
#include "scene/title/TitleBackground.h"
#include "scene/title/TitleLayout.h"
#include "scene/title/rabbit/TitleAnimationLogic.h"
#include "support/gameserver/HandshakeServer.h"
#include "support/assets/GroupHandles.h"
#include "support/kit/SampleTitleGroup.h"
#include "support/kit/ShopScene.h"
#include "support/kit/TouchStage.h"
#include "support/title/TitleRabbitTimeline.h"
#include "ui/UserPanel.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/window/UIWindow.h"
#include "ui/window/WebViewDialog.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// Plays the title scene on a frame loop the tests advance themselves, from its launch to each
// screen it can lead to. open() launches the scene, which begins the start-up exchange beside the
// logo's entrance; as either may finish first, tests wait apart for the screen with reaches() and
// for the exchange with settled(). The handshake server decides the outcome, INIT_DONE with an
// area menu or INIT_FAILED with the failure panel, and has to be set up before the exchange that
// should see it. The current scene and ApplicationInitializer are process-wide and are cleared
// around the tests. NODE is the stage of the interrupted plays, named alike in the saved record
// and in the server's answer.
constexpr const char* NODE = "A1_S01";

class TitleSceneTest : public ::testing::Test {
protected:
    // The shop, the title group and the server are members and stand before this body runs. The
    // reset makes the exchange start from nothing, and the storage folder is the frame's own,
    // where later tests look for files by path.
    TitleSceneTest() {
        Terminal::DEVICE_MODEL = "Pixel Test";
        Terminal::DEVICE_OS = "Linux 6.1.0";
        ApplicationInitializer::reset();
        platform::Settings::set("STORAGE_DIR", shop.frame->storage.path().string());
        // The title rabbit's timeline comes with the boot group (the sample's is checked below).
        SystemAssets::assets->addTimeline(TitleAssets::TITLE_ANIMATION, rabbitTimeline());
    }
    // The scene is shut down here, while the shop, the groups and the server it works with still
    // exist; they are destroyed after this body.
    ~TitleSceneTest() override {
        AbstractScene::shutdown();
        ApplicationInitializer::reset();
    }

    static std::shared_ptr<const platform::Timeline> rabbitTimeline() { return testsupport::TitleRabbitTimeline().build(); }

    // With the defaults the scene starts in TITLE_INTRO, not TITLE. The reference holds only until
    // another scene takes over, so tests that leave the title go through title() or the current
    // scene afterwards.
    TitleScene& open(const std::string& state = TitleScene::TITLE, bool fromSplash = true) {
        AbstractScene::launch(std::make_unique<TitleScene>(shop.user, state, std::nullopt, fromSplash));
        return *title();
    }
    // Gives null as soon as another scene, or none, is current, which is why the waits below test
    // it before using it.
    TitleScene* title() const { return dynamic_cast<TitleScene*>(AbstractScene::current()); }
    void frames(int n) { shop.frame->loop.advanceFrames(static_cast<std::uint64_t>(n)); }
    // The limit counts frames, not time: called at frame 500 with a limit of 30, it gives up at
    // 530. The condition is asked once more at the end, so a timeout comes back as false and never
    // hangs the test.
    bool until(const std::function<bool()>& pred, int frameLimit = 3000) {
        const std::uint64_t last = shop.frame->loop.frameCount() + static_cast<std::uint64_t>(frameLimit);
        shop.frame->loop.advanceWhenIdleUntil([&] { return pred() || shop.frame->loop.frameCount() >= last; });
        return pred();
    }
    // The state alone is not enough, as a state can be current while its transition still runs;
    // both must hold before positions are checked.
    bool reaches(const std::string& state) {
        return until([&] { return title() && title()->currentState() == state && !title()->transitionRunning(); });
    }
    // A failed exchange counts as settled too, so callers check for INIT_DONE or INIT_FAILED
    // themselves.
    bool settled() {
        return until([&] { return title() && title()->initializeState() != TitleScene::INIT_NOT_YET; });
    }
    // A tap through the background tree, where the title's own parts live.
    void tapOn(const platform::DisplayObject& object) {
        auto p = testsupport::TouchStage::centreOf(object);
        shop.frame->graphics.background->handleTouch({0, platform::RuntimeEvents::TouchPhase::Began, p.x, p.y});
        shop.frame->graphics.background->handleTouch({0, platform::RuntimeEvents::TouchPhase::Ended, p.x, p.y});
    }
    void tapAt(double x, double y) {
        shop.frame->graphics.background->handleTouch({0, platform::RuntimeEvents::TouchPhase::Began, x, y});
        shop.frame->graphics.background->handleTouch({0, platform::RuntimeEvents::TouchPhase::Ended, x, y});
    }
    // Up to the area select with the exchange settled as the server answers.
    TitleScene& atAreaSelect() {
        // Works after a failed exchange as well, since neither wait asks for success. The start
        // event is dispatched straight to the title view, without a touch. The checks are EXPECT
        // because an ASSERT can only stand in a function returning void.
        auto& t = open();
        EXPECT_TRUE(reaches(TitleScene::TITLE));
        EXPECT_TRUE(settled());
        t.titleView()->dispatchEventWith(TitleLayout::START);
        EXPECT_TRUE(reaches(TitleScene::SELECT_AREA));
        return t;
    }
    // Holds for every exchange from now on until changed. Code 0 lets the check pass, so a test
    // can fail a first exchange and then have the retry succeed.
    void failStatusCheck(int code, const std::string& message = "closed for maintenance") {
        handshake.update([&](testsupport::HandshakeServer::State& s) {
            s.statusCheckCode = code;
            s.failureMessage = message;
        });
    }
    std::size_t sent(const std::string& path) const { return shop.server.bodiesTo(path).size(); }
    std::vector<std::string> panelComponents() const {
        std::vector<std::string> out;
        for (const auto& b : title()->retryInitializePanel()->buttons()) out.push_back(b.component);
        return out;
    }
    // Raises the button's event directly, so it works whether or not the panel takes touches yet;
    // tests that care wait for touchable() first. The ASSERT leaves only this helper, not the
    // calling test.
    void press(const std::string& component) {
        auto b = title()->retryInitializePanel()->button(component);
        ASSERT_NE(b, nullptr) << component;
        b->dispatchEventWith(platform::DisplayEvents::TRIGGERED, b->data, true);
    }

    // The news between the title and the map, the page loading or failing, then the dialog's OK.
    void newsThenMap(bool pageLoads);

    testsupport::ShopScene shop{false};
    testsupport::SampleTitleGroup titleGroup;
    // Declared after the shop because it is built on the shop's game server, and so it is also
    // destroyed before it.
    testsupport::HandshakeServer handshake{shop.server.game()};
};

// The road a player takes: the logo's entrance, the exchange behind it, the tap, the move to the
// area select where the menu drops in and takes touches, and the key back to the title.
TEST_F(TitleSceneTest, TheTitleRunsTheExchangeAndTheTapLeadsToTheDroppedAreaMenu) {
    auto& t = open();
    EXPECT_EQ(t.currentState(), TitleScene::TITLE_INTRO);
    ASSERT_NE(t.loadingMark(), nullptr) << "the loading mark pulses while the exchange runs";
    ASSERT_NE(t.animationLogic(), nullptr);
    // The logo fades in during the entrance, so after 60 frames it must be more opaque while the
    // state is still the intro.
    const double before = t.titleView()->logoImage()->alpha();
    frames(60);
    EXPECT_GT(t.titleView()->logoImage()->alpha(), before);
    EXPECT_EQ(t.currentState(), TitleScene::TITLE_INTRO);
    ASSERT_TRUE(reaches(TitleScene::TITLE));
    EXPECT_FALSE(t.statusBar()->visible());

    ASSERT_TRUE(settled());
    EXPECT_EQ(t.initializeState(), TitleScene::INIT_DONE);
    EXPECT_EQ(t.loadingMark(), nullptr);
    EXPECT_TRUE(ApplicationInitializer::initialized());
    ASSERT_FALSE(t.areaMenu()->boards().empty());
    // The boards are filled as soon as the exchange succeeds, but the menu waits locked at its
    // starting height until the area select lets it drop.
    EXPECT_EQ(t.areaMenu()->state(), AreaMenu::LOCKED);
    EXPECT_DOUBLE_EQ(t.areaMenu()->y(), TitleScene::AREA_MENU_START_Y);

    t.titleView()->dispatchEventWith(TitleLayout::START);
    EXPECT_EQ(t.currentState(), TitleScene::TITLE_TAPPED);
    // The tapped state lasts for some frames before the area select begins, so the test waits for
    // the state instead of counting.
    ASSERT_TRUE(until([&] { return t.currentState() == TitleScene::SELECT_AREA_INTRO; }));
    EXPECT_EQ(t.titleView(), nullptr) << "the title layout goes once the area select is on its way";
    ASSERT_TRUE(reaches(TitleScene::SELECT_AREA));
    EXPECT_DOUBLE_EQ(t.sceneBackground()->movingValue(), TitleBackground::MAIN);
    EXPECT_TRUE(t.statusBar()->visible());
    EXPECT_TRUE(t.hasKanbanDropped());
    // Reaching SELECT_AREA does not mean the menu is ready; it takes touches only once it has
    // become SCROLLABLE.
    ASSERT_TRUE(until([&] { return t.areaMenu()->state() == AreaMenu::SCROLLABLE; }));
    EXPECT_DOUBLE_EQ(t.areaMenu()->y(), TitleScene::AREA_MENU_Y);
    // The first arrival shows area 0. The offset is compared with a small tolerance because the
    // scroll is a computed value.
    EXPECT_NEAR(t.areaMenu()->scrollOffset(), AreaMenu::getScrollOffsetForAreaId(0), 1e-6);
    EXPECT_FALSE(t.retryInitializePanel()->visible());

    // Back to the title by the key.
    frames(TitleScene::IGNORING_FRAMES);
    shop.frame->loop.notifyBackKey();
    EXPECT_EQ(t.currentState(), TitleScene::BACK_TO_TITLE);
    // Pressed again during the way back it ends on the title at once.
    frames(TitleScene::IGNORING_FRAMES);
    shop.frame->loop.notifyBackKey();
    EXPECT_EQ(t.currentState(), TitleScene::TITLE);
    EXPECT_FALSE(t.transitionRunning());
    // Cutting the way back short has to leave what the full transition would: scenery at its first
    // stop, a new title layout and the menu locked again.
    EXPECT_DOUBLE_EQ(t.sceneBackground()->movingValue(), TitleBackground::FIRST);
    EXPECT_NE(t.titleView(), nullptr);
    EXPECT_EQ(t.areaMenu()->state(), AreaMenu::LOCKED);
}

TEST_F(TitleSceneTest, ATapReleasedDuringTheLogoEntranceStartsTheGame) {
    auto& t = open();
    ASSERT_TRUE(t.transitionSkipper()->visible());
    // Sounds from opening the scene would spoil the count below.
    shop.sounds.clear();
    auto p = testsupport::TouchStage::centreOf(*t.transitionSkipper());
    // The two phases are sent apart, not through tapOn(), so that the state can be checked between
    // press and release.
    shop.frame->graphics.background->handleTouch({0, platform::RuntimeEvents::TouchPhase::Began, p.x, p.y});
    EXPECT_EQ(t.currentState(), TitleScene::TITLE_INTRO) << "a press alone skips nothing";
    shop.frame->graphics.background->handleTouch({0, platform::RuntimeEvents::TouchPhase::Ended, p.x, p.y});
    EXPECT_EQ(t.currentState(), TitleScene::TITLE_TAPPED);
    // One tap both ends the entrance and starts the game, yet the touch sound plays once.
    EXPECT_EQ(std::count(shop.sounds.begin(), shop.sounds.end(), "SE_SYS_TOUCH_2"), 1);
    EXPECT_DOUBLE_EQ(t.titleView()->logoImage()->alpha(), 1) << "the entrance jumped to its end";
}

// The settings and back: the scenery's stops, the buttons' places and the settings menu's slide.
TEST_F(TitleSceneTest, TheSettingsStopAndTheWayBack) {
    auto& t = atAreaSelect();
    const double L = AppInfo::view().left();
    ASSERT_TRUE(until([&] { return t.areaMenu()->state() == AreaMenu::SCROLLABLE; }));
    // The buttons move with the scenery, which shifts by 1430 on the way to the settings: L + 100
    // becomes L - 1330 and L + 1530 becomes L + 100, as checked after the move.
    EXPECT_DOUBLE_EQ(t.fromAreaSelectToTitleButton()->x(), L + 100);
    EXPECT_DOUBLE_EQ(t.fromSettingToAreaSelectButton()->x(), L + 1530);
    t.fromAreaSelectToSettingButton()->dispatchEventWith(platform::DisplayEvents::TRIGGERED);
    EXPECT_EQ(t.currentState(), TitleScene::SETTING_INTRO);
    EXPECT_TRUE(t.settingMenu()->visible());
    // One frame in, the menu is visible but still at its full offset; the slide to 0 comes after.
    frames(1);
    EXPECT_DOUBLE_EQ(t.settingMenu()->offset(), TitleScene::SETTING_BASE_OFFSET);
    ASSERT_TRUE(reaches(TitleScene::SETTING));
    // The key waits ten frames after a change of state (swallowed meanwhile).
    ASSERT_LT(t.count(), TitleScene::IGNORING_FRAMES - 2);
    // Brings the count to two below the limit. With a limit of ten and a count of 1, 10 - 2 - 1 =
    // 7 frames take it to 8, where the key must still be ignored.
    frames(TitleScene::IGNORING_FRAMES - 2 - t.count());
    EXPECT_FALSE(shop.frame->loop.notifyBackKey()) << "swallowed";
    EXPECT_EQ(t.currentState(), TitleScene::SETTING);
    EXPECT_DOUBLE_EQ(t.sceneBackground()->movingValue(), TitleBackground::SETTING);
    EXPECT_DOUBLE_EQ(t.settingMenu()->offset(), 0);
    EXPECT_DOUBLE_EQ(t.fromAreaSelectToTitleButton()->x(), L - 1330);
    EXPECT_DOUBLE_EQ(t.fromSettingToAreaSelectButton()->x(), L + 100);
    EXPECT_FALSE(t.statusBar()->visible());
    EXPECT_DOUBLE_EQ(t.areaMenu()->y(), TitleScene::AREA_MENU_OUT_Y);

    // Now well past the limit, so the same key is taken.
    frames(TitleScene::IGNORING_FRAMES);
    shop.frame->loop.notifyBackKey();
    EXPECT_EQ(t.currentState(), TitleScene::BACK_TO_SELECT_AREA);
    // On the way back the menu starts out swung to 40 and then settles, while the first arrival is
    // checked by its drop.
    EXPECT_DOUBLE_EQ(t.areaMenu()->swingAngle(), 40);
    ASSERT_TRUE(reaches(TitleScene::SELECT_AREA));
    // The settings menu is put back to its starting offset and hidden, so a second visit slides in
    // from the same place.
    EXPECT_DOUBLE_EQ(t.settingMenu()->offset(), TitleScene::SETTING_BASE_OFFSET);
    EXPECT_FALSE(t.settingMenu()->visible());
    EXPECT_TRUE(t.statusBar()->visible());
    EXPECT_DOUBLE_EQ(t.statusBar()->alpha(), 1);
    EXPECT_DOUBLE_EQ(t.areaMenu()->y(), TitleScene::AREA_MENU_Y);
    EXPECT_EQ(t.areaMenu()->state(), AreaMenu::SCROLLABLE);
}

// A chosen board: the jingle, no more touches, and 95 frames plus the 0.8 s fade later the map of
// that area; the title's group goes with the title.
TEST_F(TitleSceneTest, AChosenAreaLeavesForItsMapAfterTheWaitAndTheFade) {
    auto& t = atAreaSelect();
    ASSERT_TRUE(until([&] { return t.areaMenu()->state() == AreaMenu::SCROLLABLE; }));
    auto board = t.areaMenu()->boards().front();
    testsupport::GroupHandles handles(*TitleAssets::assets, testsupport::SampleTitleGroup::titleAssets());
    // An empty list would make the last check of this test pass without proving anything.
    ASSERT_GT(handles.pictures(), 0u);
    shop.sounds.clear();
    // A real touch, as the order of the handlers matters here: the menu has to have noted the
    // board by the time the scene reacts.
    tapOn(*board);
    EXPECT_EQ(t.currentState(), TitleScene::SELECT_AREA_TAPPED);
    EXPECT_EQ(t.selectedAreaId(), std::optional<std::string>(board->id()));
    EXPECT_EQ(t.areaMenu()->state(), AreaMenu::AREA_SELECTED);
    EXPECT_EQ(t.areaMenu()->selectedIndex(), 0) << "the menu recorded the board before the scene's handler";
    EXPECT_NE(std::find(shop.sounds.begin(), shop.sounds.end(), "JINGLE_STAGE_SELECT"), shop.sounds.end());
    EXPECT_FALSE(MasterViewport::backgroundRoot->children().empty());
    // After 94 of the 95 frames the title must still be current.
    frames(TitleScene::SELECT_AREA_TAPPED_DELAY - 1);
    EXPECT_TRUE(title());
    // One frame ends the wait, one is to spare, and 48 are the 0.8 s fade at 60 frames a second.
    // The wait that follows allows 30 more for the change of scene.
    frames(2 + 48);
    ASSERT_TRUE(until([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 30));
    EXPECT_EQ(dynamic_cast<StageSelectScene*>(AbstractScene::current())->areaId(), board->id());
    EXPECT_FALSE(TitleAssets::assets) << "leaving for the map frees the title group";
    frames(2);  // the title itself is freed on a later turn
    EXPECT_EQ(handles.alive(), "") << "still held after the title left";
}

// Announced news come between the title and the map: the back key does nothing there, the
// dialog's OK (after the page loaded or failed) leads to the chosen area's map, and the news are
// shown once for each start-up answer that asked for them.
void TitleSceneTest::newsThenMap(bool pageLoads) {
    // Stays null until the dialog has the factory make its web view, so the wait below checks it
    // before reading its loads.
    platform::ScriptedWebView* view = nullptr;
    platform::WebView::setFactory([&view] {
        auto v = std::make_unique<platform::ScriptedWebView>();
        view = v.get();
        return v;
    });
    // Set before the scene opens, because the flag comes with the start-up answer.
    handshake.update([](testsupport::HandshakeServer::State& s) { s.announcement = 1; });
    auto& t = atAreaSelect();
    ASSERT_TRUE(ApplicationInitializer::announcement());
    ASSERT_TRUE(until([&] { return t.areaMenu()->state() == AreaMenu::SCROLLABLE; }));
    // Copied as a string, since the menu goes away with the title and the id is compared two
    // scenes later.
    const std::string area = t.areaMenu()->boards().front()->id();
    tapOn(*t.areaMenu()->boards().front());
    auto news = [] { return dynamic_cast<NewsScene*>(AbstractScene::current()); };
    // The limit of 400 frames has to cover the 95 frames of waiting and the fade before the news
    // scene even starts.
    ASSERT_TRUE(until([&] { return news() && news()->dialog() && view && !view->loads.empty(); }, 400));
    EXPECT_EQ(news()->areaID(), area);
    // The flag is already cleared while the news are open, so a later visit to a map does not
    // bring them again.
    EXPECT_FALSE(ApplicationInitializer::announcement()) << "shown once for each answer";
    EXPECT_NE(view->loads.front().find("web/"), std::string::npos) << view->loads.front();
    if (pageLoads)
        view->answerLoaded();
    else
        view->answerError();
    frames(5);
    shop.frame->loop.notifyBackKey();
    // Sixty frames give a wrongly accepted key time to change the scene before the check.
    frames(60);
    ASSERT_TRUE(news()) << "the back key does not leave the news";
    auto ok = news()->dialog()->getLayout()->button("buttonOK");
    ASSERT_NE(ok, nullptr);
    ok->dispatchEventWith(platform::DisplayEvents::TRIGGERED, ok->data, true);
    ASSERT_TRUE(until([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 400));
    EXPECT_EQ(dynamic_cast<StageSelectScene*>(AbstractScene::current())->areaId(), area);
    // The scene ends before the factory is taken back, and the factory before `view`, which it
    // refers to, goes out of scope.
    AbstractScene::shutdown();
    platform::WebView::setFactory(nullptr);
}

TEST_F(TitleSceneTest, AnnouncedNewsComeOnceBeforeTheMapAndOnlyTheirOKLeads) { newsThenMap(true); }
TEST_F(TitleSceneTest, NewsThatFailToLoadStillLeadToTheMapOnceClosed) { newsThenMap(false); }

// Code table of the failure panel: which background, text and buttons each code draws.
TEST_F(TitleSceneTest, ThePanelDrawsWhatEachCodeOffers) {
    auto& t = open();
    // The panel is drawn on by hand below; with the exchange over, its outcome cannot come in
    // between and draw something else.
    ASSERT_TRUE(settled());
    auto& panel = *t.retryInitializePanel();
    struct Case {
        int code;
        bool large;
        std::string message;
        std::vector<InitializationFailedPanel::Button> buttons;
    };
    using B = InitializationFailedPanel::Button;
    // The text takes the code as its argument, so it is made for 820 here and for 4301 in the
    // table.
    const std::string retryText = Locales::text("connect_failure", 820);
    // The order of the buttons counts as well: with -1 the "no" on the left at -144 comes before
    // the "yes" at 144. Codes 801, 803, 810, 812 and -1 show the message they are given, the
    // others a local text.
    const std::vector<Case> cases{
        {801, false, "update please", {B{ComponentID::BTN_STORE_GOOGLE, 0, 530, ""}}},
        {803, false, "banned", {B{ComponentID::BTN_RETRY, 0, 530, InitializationFailedPanel::RETRY}}},
        {810, false, "maintenance", {B{ComponentID::BTN_RETRY, 0, 530, InitializationFailedPanel::RETRY}}},
        {812, false, "purchase maintenance", {B{ComponentID::BTN_RETRY, 0, 530, InitializationFailedPanel::RETRY}}},
        {20, true, Locales::text("mig_init_20_text"),
         {B{ComponentID::BTN_MIG_REPUBLISH, 0, 710, InitializationFailedPanel::PUBLISH_MIGRATION_ID},
          B{ComponentID::BTN_MIG_INITIALIZE, 0, 600, InitializationFailedPanel::DATA_INITIALIZE}}},
        {-1, false, "resume?",
         {B{ComponentID::BTN_IIE, -144, 520, InitializationFailedPanel::DONT_GAME_RESUME},
          B{ComponentID::BTN_HAI, 144, 520, InitializationFailedPanel::GAME_RESUME}}},
        {820, false, retryText, {B{ComponentID::BTN_RETRY, 0, 530, InitializationFailedPanel::RETRY}}},
        {4301, false, Locales::text("connect_failure", 4301), {B{ComponentID::BTN_RETRY, 0, 530, InitializationFailedPanel::RETRY}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Where the panel should use its own text, a different one is passed in, so a panel that
        // merely repeated the server would fail. For 820 it gets "server text" and must show the
        // connect_failure text; for 803 it gets "banned" and must show just that.
        panel.draw(platform::Error(c.message == retryText || c.large || c.code == 4301 ? "server text" : c.message, c.code));
        EXPECT_EQ(panel.largeBackground(), c.large);
        EXPECT_EQ(panel.message(), c.message);
        // An ASSERT, because the loop below indexes both lists by the same number.
        ASSERT_EQ(panel.buttons().size(), c.buttons.size());
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            EXPECT_EQ(panel.buttons()[i].component, c.buttons[i].component);
            EXPECT_EQ(panel.buttons()[i].x, c.buttons[i].x);
            EXPECT_EQ(panel.buttons()[i].y, c.buttons[i].y);
            EXPECT_EQ(panel.buttons()[i].event, c.buttons[i].event);
            auto view = panel.button(c.buttons[i].component);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->x(), c.buttons[i].x);
            EXPECT_EQ(view->parent(), panel.container().get());
        }
        // One background at a time, the previous drawing gone.
        EXPECT_EQ(panel.container()->numChildren(), 2 + c.buttons.size());
    }
}

// A failure while the title is shown stays out of sight; the panel hangs on the area select
// only, each retry runs the whole exchange again, and a later success drops the menu.
TEST_F(TitleSceneTest, AFailedExchangeHangsThePanelOnTheAreaSelectAndARetryRunsItAgain) {
    // Set before open(), since the exchange starts with the scene.
    failStatusCheck(810);
    auto& t = open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(t.initializeState(), TitleScene::INIT_FAILED);
    EXPECT_FALSE(t.retryInitializePanel()->visible()) << "nothing shows on the title";
    // The panel is already drawn with the failure while hidden, so the area select only has to
    // show it.
    EXPECT_EQ(t.retryInitializePanel()->message(), "closed for maintenance");
    ASSERT_TRUE(reaches(TitleScene::TITLE));
    t.titleView()->dispatchEventWith(TitleLayout::START);
    ASSERT_TRUE(reaches(TitleScene::SELECT_AREA));
    // The panel comes in with a drop and takes touches only after it.
    ASSERT_TRUE(until([&] { return t.retryInitializePanelDropped() && t.retryInitializePanel()->touchable(); }));
    EXPECT_DOUBLE_EQ(t.retryInitializePanel()->y(), TitleScene::PANEL_Y);
    EXPECT_FALSE(t.statusBar()->visible());
    EXPECT_TRUE(t.areaMenu()->boards().empty()) << "no area menu without the exchange";

    // Hidden on the way to the settings, back on the way back.
    t.fromAreaSelectToSettingButton()->dispatchEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_TRUE(reaches(TitleScene::SETTING));
    EXPECT_FALSE(t.retryInitializePanel()->visible());
    t.fromSettingToAreaSelectButton()->dispatchEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_TRUE(reaches(TitleScene::SELECT_AREA));
    ASSERT_TRUE(until([&] { return t.retryInitializePanel()->visible() && t.retryInitializePanel()->touchable(); }));

    // Counted just before the press, so the comparison below sees only what the retry sends.
    const std::size_t checks = sent("api/game/status_check");
    press(ComponentID::BTN_RETRY);
    // The state goes back to INIT_NOT_YET during the press itself. Without that, settled() would
    // accept the old failure at once and the test would not wait for the new answer.
    EXPECT_EQ(t.initializeState(), TitleScene::INIT_NOT_YET);
    EXPECT_NE(t.loadingMark(), nullptr);
    ASSERT_TRUE(settled());
    EXPECT_EQ(t.initializeState(), TitleScene::INIT_FAILED);
    EXPECT_EQ(sent("api/game/status_check"), checks + 1);

    // The scene is still on the area select, so this success has to swap the panel for the menu in
    // place, with no new arrival to start the drop.
    failStatusCheck(0);
    press(ComponentID::BTN_RETRY);
    ASSERT_TRUE(settled());
    EXPECT_EQ(t.initializeState(), TitleScene::INIT_DONE);
    ASSERT_TRUE(until([&] { return t.areaMenu()->state() == AreaMenu::SCROLLABLE; }));
    EXPECT_FALSE(t.retryInitializePanel()->visible());
    EXPECT_TRUE(t.statusBar()->visible());
    EXPECT_NE(t.userPanel(), nullptr);
}

// Codes that end the application through connect reach the panel here.
TEST_F(TitleSceneTest, TerminatingAndVersionCodesOfTheExchangeReachThePanel) {
    std::optional<testsupport::SampleTitleGroup> group;
    // Code 20 offers the takeover, 802 the store, and 100 and 821 fall to the plain retry.
    for (int code : {20, 100, 802, 821}) {
        SCOPED_TRACE(code);
        // Each title frees the title group when the next one replaces it.
        group.reset();
        group.emplace();
        failStatusCheck(code, "server says " + std::to_string(code));
        auto& t = open();
        // The text after the check is built only when it fails, so the log is gathered just for
        // that case.
        ASSERT_TRUE(settled()) << [&] {
            std::string all;
            for (const auto& l : shop.log.texts()) all += l + "\n";
            return all;
        }();
        EXPECT_EQ(t.initializeState(), TitleScene::INIT_FAILED);
        EXPECT_EQ(t.retryInitializePanel()->buttons().front().component,
                  code == 20    ? ComponentID::BTN_MIG_REPUBLISH
                  : code == 802 ? ComponentID::BTN_STORE_GOOGLE
                                : ComponentID::BTN_RETRY);
        // Comparing addresses shows that this very scene is still current, neither ended nor
        // replaced by another.
        EXPECT_EQ(AbstractScene::current(), &t) << "the application goes on";
    }
}

// An interrupted play: "no" sends the abort until the server takes it (710 first: sent again
// with zero counts), then the suspended play is gone and the menu drops; "yes" resumes it.
TEST_F(TitleSceneTest, AnInterruptedPlayIsAbortedUntilAcceptedOrResumed) {
    // The record goes both into the user data and onto the disk, under the play id the server
    // reports as interrupted; the test later checks that both copies are gone.
    GameProgressSaveData record;
    record.init(NODE, "play-77");
    record.spentItems = std::map<std::string, std::int32_t>{{"skim", 2}};
    shop.user->setGameProgress(record);
    shop.user->writeGameProgressSaveData();
    handshake.update([](testsupport::HandshakeServer::State& s) { s.interrupted = Json{{"node_id", NODE}, {"play_id", "play-77"}}; });
    // The counter lives in the handler and keeps its value between calls: the first abort gets
    // 710, every later one is accepted.
    shop.server.game().on("api/stage/abort", [n = 0](const rabbitserver::GameProtocol::Received&) mutable {
        return ++n == 1 ? Json{{"result_code", 710}, {"result_message", "bad items"}} : Json{{"result_code", 0}, {"result_message", ""}};
    });

    auto& t = atAreaSelect();
    // An interrupted play counts as a failed exchange, which is how its question comes to hang on
    // the panel with "no" first and "yes" second.
    EXPECT_EQ(t.initializeState(), TitleScene::INIT_FAILED);
    EXPECT_EQ(panelComponents(), (std::vector<std::string>{ComponentID::BTN_IIE, ComponentID::BTN_HAI}));
    ASSERT_TRUE(until([&] { return t.retryInitializePanel()->touchable() && t.retryInitializePanelDropped(); }));
    press(ComponentID::BTN_IIE);
    ASSERT_TRUE(shop.tap("buttonOK")) << "the refusal is said";
    // The second abort goes out only after the dialog about the first has been closed, so the tap
    // above has to come before this wait.
    ASSERT_TRUE(until([&] { return sent("api/stage/abort") == 2; }));
    ASSERT_TRUE(until([&] { return t.initializeState() == TitleScene::INIT_DONE; }));
    const auto aborts = shop.server.bodiesTo("api/stage/abort");
    EXPECT_EQ(aborts[0]["player"]["node_id"], NODE);
    EXPECT_EQ(aborts[0]["player"]["play_id"], "play-77");
    // The record counts by item id, the call by the item's kind.
    EXPECT_EQ(aborts[0]["spend_items"]["ITEM_KASHIWA"], 2);
    // The repeated call still names the kind of item but with a count of 0, where the first one
    // sent the 2 that were spent.
    EXPECT_EQ(aborts[1]["spend_items"]["ITEM_KASHIWA"], 0);
    bool said710 = false;
    for (const auto& line : shop.said()) said710 = said710 || line.find("710") != std::string::npos;
    EXPECT_TRUE(said710) << "connect_failure with the code";
    EXPECT_FALSE(shop.user->gameProgress());
    // A fresh object has nothing in memory, so what it finds can only come from the disk.
    UserData stored;
    stored.initializeGameProgressSaveData();
    EXPECT_FALSE(stored.gameProgress()) << "the suspended-play file is gone";
    ASSERT_TRUE(until([&] { return t.areaMenu()->state() == AreaMenu::SCROLLABLE; }));
    EXPECT_FALSE(t.retryInitializePanel()->visible());
}

TEST_F(TitleSceneTest, YesResumesTheInterruptedPlayInTheStageScreen) {
    GameProgressSaveData record;
    record.init(NODE, "play-78");
    shop.user->setGameProgress(record);
    shop.user->writeGameProgressSaveData();
    handshake.update([](testsupport::HandshakeServer::State& s) { s.interrupted = Json{{"node_id", NODE}, {"play_id", "play-78"}}; });
    atAreaSelect();
    ASSERT_TRUE(until([&] { return title()->retryInitializePanel()->touchable() && title()->retryInitializePanelDropped(); }));
    press(ComponentID::BTN_HAI);
    // The limit of 10 frames shows that resuming goes straight to the stage, without the wait and
    // fade of a chosen area.
    ASSERT_TRUE(until([&] { return dynamic_cast<RabbitGameScene*>(AbstractScene::current()) != nullptr; }, 10));
    // The exchange was left as failed by the question; choosing "yes" completes the start-up
    // before the stage opens.
    EXPECT_TRUE(ApplicationInitializer::initialized());
    EXPECT_EQ(shop.user->playId(), "play-78");
}

// An account that moved away: republishing opens the takeover screens (the title group stays),
// resetting wipes only the identity and boots afresh; "no" leaves everything as it was.
TEST_F(TitleSceneTest, TheTakeoverNoticeLeadsToTheTakeoverScreensOrAFreshBoot) {
    failStatusCheck(20);
    // Both files must exist first, or the checks on which one is wiped and which one stays would
    // say nothing.
    shop.user->writeEncryptedStorage();
    shop.user->writeDeviceStorage();
    auto& t = atAreaSelect();
    ASSERT_TRUE(until([&] { return t.retryInitializePanel()->touchable() && t.retryInitializePanelDropped(); }));

    press(ComponentID::BTN_MIG_INITIALIZE);
    ASSERT_TRUE(until([&] { return !shop.windows().empty(); }, 100));
    EXPECT_EQ(shop.windows().back()->getLayout()->componentName(), std::string(ComponentID::MIG_X_0));
    ASSERT_TRUE(shop.tap("buttonYAMERU"));
    // Waits for the lock as well as the window, because the same button is pressed again right
    // after.
    ASSERT_TRUE(until([&] { return shop.windows().empty() && !t.isLocked(); }, 100));
    // Declining must leave the identity file and the current scene untouched.
    EXPECT_TRUE(std::filesystem::exists(shop.frame->storage.path() / platform::EncryptedLocalStore::kFileName));
    EXPECT_EQ(AbstractScene::current(), &t);

    press(ComponentID::BTN_MIG_INITIALIZE);
    // The second time the reset is confirmed, and the notice has to be closed before the boot
    // scene follows.
    ASSERT_TRUE(shop.tap("buttonINIT"));
    ASSERT_TRUE(shop.tap("buttonOK")) << "mig_init_done_text";
    ASSERT_TRUE(until([&] { return dynamic_cast<BootScene*>(AbstractScene::current()) != nullptr; }, 100));
    EXPECT_FALSE(std::filesystem::exists(shop.frame->storage.path() / platform::EncryptedLocalStore::kFileName));
    EXPECT_EQ(shop.said(), (std::vector<std::string>{"says: " + Locales::text("mig_init_done_text")}));
    EXPECT_TRUE(std::filesystem::exists(shop.frame->storage.path() / AppInfo::DS_NAME())) << "the device settings stay";
}

TEST_F(TitleSceneTest, RepublishingOpensTheTakeoverScreensAndKeepsTheTitleGroup) {
    failStatusCheck(20);
    auto& t = atAreaSelect();
    ASSERT_TRUE(until([&] { return t.retryInitializePanel()->touchable() && t.retryInitializePanelDropped(); }));
    // Holding a share of the group keeps it alive through the change of scene. The checks below
    // can then ask whether it was disposed and whether the global still names the same object, not
    // an equal new one.
    auto group = std::shared_ptr<AssetProvider>(TitleAssets::assets);
    press(ComponentID::BTN_MIG_REPUBLISH);
    ASSERT_TRUE(until([&] { return dynamic_cast<MigrationScene*>(AbstractScene::current()) != nullptr; }, 10));
    // From the failure panel the origin is 0, the same as from the title's data button.
    EXPECT_EQ(MigrationScene::FROM(), 0);
    EXPECT_EQ(std::shared_ptr<AssetProvider>(TitleAssets::assets), group);
    EXPECT_FALSE(group->isDisposed());
    // Its back leads to a new title at the title screen, which runs the exchange again.
    frames(2);
    shop.frame->loop.notifyBackKey();
    ASSERT_TRUE(until([&] { return title() != nullptr; }, 10));
    EXPECT_EQ(title()->initialState(), TitleScene::TITLE);
}

// The data button while the exchange runs only says so; once it has settled it opens the
// takeover screens with where they were opened from.
TEST_F(TitleSceneTest, TheTakeoverScreensWaitForTheExchange) {
    auto& t = open();
    // Called right after opening, while the exchange is still on its way: it only puts up a
    // notice, and the scene stays.
    t.showMigrationWindow(1);
    ASSERT_TRUE(shop.tap("buttonOK"));
    EXPECT_EQ(AbstractScene::current(), &t);
    EXPECT_EQ(shop.said(), (std::vector<std::string>{"says: " + Locales::text("mig_s_text")}));
    ASSERT_TRUE(settled());
    // The same call once the exchange has settled now changes the scene and hands on its argument
    // as the origin.
    t.showMigrationWindow(1);
    ASSERT_TRUE(until([&] { return dynamic_cast<MigrationScene*>(AbstractScene::current()) != nullptr; }, 10));
    EXPECT_EQ(MigrationScene::FROM(), 1);
}

// A timeline without the sequences the rabbit plays: the title says which and works without it.
TEST_F(TitleSceneTest, ATimelineLackingASequenceLeavesTheRabbitOutAndSaysWhich) {
    testsupport::TitleRabbitTimeline lacking;
    lacking.withoutLabels = {"sleep"};
    // Replaces the complete timeline the fixture put in, and has to come before open(), where the
    // scene sets up its rabbit.
    SystemAssets::assets->addTimeline(TitleAssets::TITLE_ANIMATION, lacking.build());
    auto& t = open();
    EXPECT_EQ(t.animationLogic(), nullptr);
    EXPECT_TRUE(shop.log.contains("the title rabbit is left out")) << "said";
    bool named = false;
    // Only error lines are searched, so the missing label has to be named there and not in some
    // lesser message.
    for (const auto& line : shop.log.texts(platform::Log::Level::Error))
        named = named || line.find("sleep") != std::string::npos;
    EXPECT_TRUE(named);
    ASSERT_TRUE(reaches(TitleScene::TITLE));
    // Leaving the rabbit out must not hold up the rest: the exchange settles and the tap still
    // leads to the area select.
    ASSERT_TRUE(settled());
    t.titleView()->dispatchEventWith(TitleLayout::START);
    EXPECT_TRUE(reaches(TitleScene::SELECT_AREA));
}

// The sample content's rabbit plays every sequence its states ask for.
TEST(TitleSampleContent, TheRabbitTimelineHasEverySequenceTheStatesPlay) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    // The fixture above always puts in a built timeline, so the one that ships in the sample group
    // is looked at only here, with nothing but that reel loaded.
    testsupport::SampleSystemGroup only({"REEL_TITLE"});
    auto timeline = only.provider()->getReelTimeline(TitleAssets::TITLE_ANIMATION);
    ASSERT_NE(timeline, nullptr);
    EXPECT_NO_THROW(TitleAnimationLogic::checkTimeline(*timeline));
}

TEST_F(TitleSceneTest, OnlyTheThreeScreensOpenTheTitle) {
    // The constructor itself refuses an unknown state, before any scene is launched.
    EXPECT_THROW(TitleScene(shop.user, "map"), std::invalid_argument);
}

}  // namespace
