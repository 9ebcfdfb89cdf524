// The stage screen on the program's frame with the sample content: the three roads in (new play,
// retry, resume), the loading behind the curtain with its repeat after a failed download, a
// set-up that cannot finish, the HUD as set up, the fixed-step drive, the timer and meter, the
// item slot, pause and resume, the tutorial hand, and the suspended-play record on the way out.
#include <gtest/gtest.h>

#include <algorithm>

#include "ComponentID.h"
#include "assets/Asset.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "display/CurtainWithRunningUsagi.h"
#include "game/GameEvent.h"
#include "data/GameProgressSaveData.h"
#include "game/RabbitGameBody.h"
#include "game/actor/player/IPlayer.h"
#include "game/level/Level.h"
#include "game/level/StepData.h"
#include "game/ui/IceGauge.h"
#include "game/ui/LevelProgressMeter.h"
#include "game/ui/Lives.h"
#include "game/ui/TutorialCursor.h"
#include "media/MusicPlayer.h"
#include "platform/audio/SoundClip.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "scene/RabbitGameScene.h"
#include "scene/stage/StageHud.h"
#include "scene/StageSelectScene.h"
#include "stage/GameKind.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "input/TouchInput.h"
#include "stage/TimeZone.h"
#include "support/LogRecorder.h"
#include "support/ReadOnlyStorage.h"
#include "support/assets/AssetServer.h"
#include "support/assets/GroupHandles.h"
#include "support/gameserver/LoopbackGameServer.h"
#include "net/RemoteRequest.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "ui/window/GameStageFailedWindow.h"
#include "ui/window/ItemWindow.h"
#include "ui/UserPanel.h"
#include "platform/gpu/GpuTexture.h"
#include "ui/window/PauseWindow.h"
#include "ui/window/ResultWindow.h"
#include "ui/window/WithImageWindow.h"
#include <deque>
#include <mutex>
#include "support/frame/ClockedAudio.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/kit/SampleStage.h"
#include "support/kit/SampleSystemGroup.h"
#include "ui/controll/ClipButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/controll/SimpleButtonController.h"
#include "platform/display/DisplayEvents.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "ui/window/Dimmer.h"
#include "ui/window/PopupWindow.h"

using namespace rabbit;

namespace {

std::vector<std::string> stageAssets() { return testsupport::stageScreenAssets(); }

// With no arguments this is node A1_S02 under the parent A1_S01, shown as "STAGE 1-2". Passing
// std::nullopt as the parent gives a node at the root of the tree, which is how the tutorial-hand
// test gets a first node without changing the id.
std::shared_ptr<const GameNode> sampleNode(const std::string& id = "A1_S02", std::optional<std::string> parent = "A1_S01",
                                           const std::string& name = "2") {
    return testsupport::sampleStageNode(id, std::move(parent), name);
}

// The file the asset server serves for an entry of the catalogue.
std::string levelMapFile(const std::string& id) {
    // The prefix is cut off by its length, without comparing it. An entry with no remote falls
    // back to an empty text, and substr throws std::out_of_range as soon as the text is shorter
    // than the prefix, so a wrong id stops the test here instead of asking the server for a bad
    // name.
    const std::string remote = Assets::getByName(id).getRemote().value_or("");
    return remote.substr(std::string(AssetProvider::REMOTE_PREFIX_FS).size());
}

// Base of the stage tests. Members are built in the order frame, group, userdata and destroyed in
// the reverse order, so the loop outlives what runs on it. The destructor body runs before that
// and takes down the current screen and the global objects while the members still exist; the next
// test then builds its own.
struct RabbitGameSceneTest : ::testing::Test {
    // withGpu: the render step runs on a small headless context, and the play draws its water.
    explicit RabbitGameSceneTest(bool withGpu = false)
        : frame(std::make_unique<testsupport::FrameFixture>(357, 640, withGpu)) {
        // This runs in the constructor body, when the members are already built, because it
        // dereferences SystemAssets::assets and the document found there. Moving it in front of
        // the group's construction would read both too early.
        StageTree::init(*SystemAssets::assets->getJSON(SystemAssets::STAGE_TREE));
    }
    std::unique_ptr<testsupport::FrameFixture> frame;
    testsupport::SampleSystemGroup group{stageAssets()};
    // One user record is shared by the screens a test opens in turn. That is how a play saved by
    // one screen can be resumed by the next, and how a test can edit the record between the two.
    std::shared_ptr<UserData> userdata = std::make_shared<UserData>();

    ~RabbitGameSceneTest() override {
        // The screen goes first, since it still uses the assets, the stage tree and the music that
        // the following statements release.
        AbstractScene::shutdown();
        // The play's music belongs to this program's focus listeners: it goes with it.
        MusicPlayer::reset();
        GameAssets::assets.reset();
        StageTree::reset();
    }

    // The cast gives null when another screen is current, for example the map after a play has
    // been left.
    RabbitGameScene* scene() const { return dynamic_cast<RabbitGameScene*>(AbstractScene::current()); }
    // Launches a stage screen and returns the one that is current afterwards. The reference
    // belongs to that screen, so it must not be used once another has been launched. A null node
    // goes together with suspended = true: the node is then taken from the saved record.
    RabbitGameScene& open(std::shared_ptr<const GameNode> node, bool retry = false, bool suspended = false) {
        AbstractScene::launch(std::make_unique<RabbitGameScene>(userdata, std::move(node), retry, suspended));
        return *scene();
    }
    // Runs the downloads until the screen has set up its play (the clock stands still meanwhile).
    bool settle(RabbitGameScene& s) {
        // An open dialog ends the wait too, so true does not yet mean that the play is set up.
        // Tests of failures rely on this: settle returns true there while isLoading() still holds.
        // Tests that need a body go on to check the state they want.
        return frame->loop.advanceWhenIdleUntil([&] { return !s.isLoading() || !popups().empty(); });
    }
    // The loop counts in milliseconds, so seconds(0.15) advances it by 150.
    void seconds(double s) { frame->loop.advance(s * 1000); }
    void frames(int n) { frame->loop.advanceFrames(static_cast<std::uint64_t>(n)); }
    // Collects the open dialogs of the shared window layer, bottom to top, so back() is the
    // topmost. A window that is closing is left out, which lets a test wait for the next dialog
    // while the last one still fades. Windows in the screen's own layer, such as pause and result,
    // are found through window<W>() instead.
    std::vector<std::shared_ptr<PopupWindow>> popups() const {
        std::vector<std::shared_ptr<PopupWindow>> out;
        for (auto& c : MasterViewport::windowLayer->children())
            if (auto w = std::dynamic_pointer_cast<PopupWindow>(c); w && !w->isClosing()) out.push_back(w);
        return out;
    }
    void press(const std::string& button) {
        // back() on an empty vector is undefined behaviour, so a caller first makes sure that a
        // dialog is open.
        auto w = popups().back();
        w->getLayout()->button(button)->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    }
    // The play's steps until the body is in that state (or the limit).
    bool stepUntilState(RabbitGameScene& s, GameBodyState state, int limit = 400) {
        // The state is checked before a frame is run: a body already in the wanted state costs no
        // frame, and a state left over from before a jump counts as reached. A body that does not
        // exist yet is simply waited for.
        for (int i = 0; i < limit; ++i) {
            if (s.body() && s.body()->state() == state) return true;
            frames(1);
        }
        // One more look, because the last frame of the loop may be the one that reached the state.
        return s.body() && s.body()->state() == state;
    }
};

TEST_F(RabbitGameSceneTest, ANewPlayLoadsBehindTheCurtainSwallowsTheBackKeyAndSetsUpTheHud) {
    auto& s = open(sampleNode());
    // Checked before the first frame: launching alone already puts the screen into loading, with
    // its curtain up.
    EXPECT_TRUE(s.isLoading());
    ASSERT_NE(s.curtain(), nullptr);
    EXPECT_FALSE(frame->loop.notifyBackKey()) << "the back key does nothing while loading";
    ASSERT_TRUE(settle(s));
    ASSERT_FALSE(s.isLoading());
    EXPECT_EQ(s.curtain(), nullptr) << "the curtain is gone";
    EXPECT_EQ(s.body()->state(), GameBodyState::Enter) << "a new play begins with the entry run";
    // The frame is 357 pixels wide and one pixel is two logical units, so the stage is 714 units
    // wide and 357 is its middle.
    EXPECT_DOUBLE_EQ(s.gameBackground()->x(), 357);
    EXPECT_DOUBLE_EQ(s.gameForeground()->x(), 357);
    EXPECT_DOUBLE_EQ(MusicPlayer::volume(), 1);

    // Layers from bottom to top (the HUD's own order and places are the HUD's test).
    auto& fg = *s.gameForeground()->parent();
    // Child indexes compare only among siblings, so the four checks assume that these layers share
    // the foreground's parent. Each check starts from the layer the last one ended on, which fixes
    // the whole order of the five.
    EXPECT_LT(fg.getChildIndex(s.gameForeground().get()), fg.getChildIndex(s.windows().get()));
    EXPECT_LT(fg.getChildIndex(s.windows().get()), fg.getChildIndex(s.transitions().get()));
    EXPECT_LT(fg.getChildIndex(s.transitions().get()), fg.getChildIndex(s.hud()->layer().get()));
    EXPECT_LT(fg.getChildIndex(s.hud()->layer().get()), fg.getChildIndex(s.stageName().get())) << "the stage name on top";
    EXPECT_FALSE(s.transitions()->touchable());
    EXPECT_EQ(s.hud()->lives()->value(), 3);
    EXPECT_EQ(s.stageName()->text(), "STAGE 1-2");

    // The HUD fades in over 0.3 s while the stage name grows, holds and blows away (1.5 s).
    EXPECT_DOUBLE_EQ(s.hud()->layer()->alpha(), 0);
    // Half of the 0.3 s fade, so the alpha is somewhere near 0.5; the band from 0.3 to 0.7 leaves
    // room for the frame on which the fade began. After another 0.2 s the clock is at 0.35 s, past
    // the end, and the alpha has to be exactly 1.
    seconds(0.15);
    EXPECT_GT(s.hud()->layer()->alpha(), 0.3);
    EXPECT_LT(s.hud()->layer()->alpha(), 0.7);
    seconds(0.2);
    EXPECT_DOUBLE_EQ(s.hud()->layer()->alpha(), 1);
    seconds(0.1);
    EXPECT_NEAR(s.stageName()->scaleX(), 1, 1e-9) << "grown, and held";
    // The steps so far add up to 0.15 + 0.2 + 0.1 = 0.45 s; with 1.1 s more the clock stands at
    // 1.55 s, just beyond the 1.5 s of the stage name, which by then has been removed and not
    // merely hidden.
    seconds(1.1);
    EXPECT_EQ(s.stageName(), nullptr);
    EXPECT_EQ(s.hud()->timerText()->text(), "0:00") << "the entry run does not count as play time";
}

TEST_F(RabbitGameSceneTest, TheStageNameNamesTheAreaDigitAndTheNodeName) {
    // AREA1 and AREA5 shorten to their digit while AREA9 is kept whole, so the shortening goes by
    // the known areas and is not a plain cut of the last character.
    const std::pair<const char*, const char*> cases[] = {{"AREA1", "STAGE 1-3"}, {"AREA5", "STAGE 5-3"}, {"AREA9", "STAGE AREA9-3"}};
    for (auto [area, text] : cases) {
        // The name is made by a static function from the node alone, so no screen is launched; the
        // area is the one value that changes between the cases.
        GameNode n("X", area, std::nullopt, TimeZone::NOON, 0, 0, "3", GameKind::NORMAL, 60, 5);
        EXPECT_EQ(RabbitGameScene::stageNameOf(n), text) << area;
    }
}
TEST_F(RabbitGameSceneTest, ARetryKeepsThePreviousPlaysAssetsAndFetchesNothingAgain) {
    auto& first = open(sampleNode());
    ASSERT_TRUE(settle(first));
    // This reference also keeps the first provider alive to the end of the test. A later provider
    // therefore cannot be given the same address, and the comparison for inequality further down
    // means what it says.
    const std::shared_ptr<AssetProvider> provider = GameAssets::assets;
    // The first play's downloads are forgotten here, so the zero checked later covers the retry
    // alone.
    group.server().resetCounts();
    auto& again = open(sampleNode(), true);
    EXPECT_TRUE(again.isLoading()) << "the curtain shows for a moment";
    ASSERT_TRUE(settle(again));
    EXPECT_EQ(std::shared_ptr<AssetProvider>(GameAssets::assets), provider);
    EXPECT_EQ(group.server().totalRequests(), 0u) << "every load step found its assets deployed";
    EXPECT_EQ(again.body()->state(), GameBodyState::Enter) << "a new play";
    // A play from the map brings a provider of its own.
    auto& fresh = open(sampleNode());
    EXPECT_NE(std::shared_ptr<AssetProvider>(GameAssets::assets), provider);
    ASSERT_TRUE(settle(fresh));
}

// A screen that goes while its group still loads keeps nothing for good: once the loads it began
// have ended, nothing but the group's place holds the group, and the next play's group taking that
// place frees every object of it.
TEST_F(RabbitGameSceneTest, AGroupLeftWhileLoadingIsFreedOnceItsLoadsEndAndTheNextPlayTakesItsPlace) {
    auto node = sampleNode();
    open(node);
    // A weak pointer, so that the test itself does not keep the group alive.
    std::weak_ptr<AssetProvider> left = std::shared_ptr<AssetProvider>(GameAssets::assets);
    // The level map is deployed before the common family, so stopping at this moment leaves the
    // group half loaded. The next check makes sure that it really is half loaded; without it the
    // shutdown could come after the loading and prove nothing.
    ASSERT_TRUE(frame->loop.advanceWhenIdleUntil([&] { return GameAssets::assets->isDeployed(node->nodeId); }));
    ASSERT_FALSE(GameAssets::assets->isDeployed("SHEET_GAME")) << "the common family is still to come";
    AbstractScene::shutdown();
    // The loads end, by running out or by being cut short with the group (the sample node's
    // family is the sample stages').
    const std::vector<std::string> ids = testsupport::GroupHandles::familyIds({GameAssets::FAMILY_COMMON, "GAME_STAGE_SAMPLE"});
    // The loads have ended when the group is freed, when it is disposed, or when every listed
    // asset is deployed. The shared pointer taken by lock() lives for one call, so asking does not
    // prolong the group's life.
    const auto ended = [&] {
        auto group = left.lock();
        return !group || group->isDisposed() || std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return group->isDeployed(id); });
    };
    ASSERT_TRUE(frame->loop.advanceWhenIdleUntil(ended));
    frames(2);
    // Stays empty when the group is already gone, since there is then nothing left to follow.
    std::optional<testsupport::GroupHandles> handles;
    if (auto group = left.lock()) {
        handles.emplace(*group, ids);
        // One count is the place GameAssets::assets, the other the local pointer of this block.
        // The block has to end before the next play is opened, or that local pointer would itself
        // keep the group from expiring.
        EXPECT_EQ(group.use_count(), 2) << "held by its place alone (and here)";
    }
    auto& next = open(node);
    ASSERT_TRUE(settle(next));
    frames(2);
    EXPECT_TRUE(left.expired()) << "the group that was left";
    if (handles) {
        EXPECT_EQ(handles->alive(), "") << "still held after the next play took its place";
    }
}

TEST_F(RabbitGameSceneTest, AResumedPlayStartsFromItsRecordAndARecordOfAStartIsANewPlay) {
    auto& first = open(sampleNode());
    ASSERT_TRUE(settle(first));
    ASSERT_TRUE(stepUntilState(first, GameBodyState::Neutral));
    // The record is taken in neutral and goes into the shared user data, where the next screen
    // finds it.
    first.body()->saveGameProgressTo(*userdata, GameProgressSaveData::STATE_NEUTRAL);
    ASSERT_TRUE(userdata->gameProgress());

    // No node is given. The check that follows runs before any download, so the node has to be
    // known from the record as soon as the screen is launched.
    auto& resumed = open(nullptr, false, true);
    EXPECT_EQ(resumed.playedNode()->nodeId, "A1_S02") << "the node comes from the record";
    ASSERT_TRUE(settle(resumed));
    EXPECT_EQ(resumed.body()->state(), GameBodyState::Neutral) << "restored, without the entry run";

    // Changing the record in memory is enough, because the next screen is given the same user
    // data. Only the state differs from an ordinary resume, so the entry run that follows is due
    // to it alone.
    userdata->gameProgress()->state = GameProgressSaveData::STATE_START;
    auto& started = open(nullptr, false, true);
    ASSERT_TRUE(settle(started));
    EXPECT_EQ(started.body()->state(), GameBodyState::Enter) << "a record of a start is a new play";
}

TEST_F(RabbitGameSceneTest, AFailedDownloadIsConfirmedAndTheWholeLoadStartsAgainWithTheLevelMap) {
    const std::string mapFile = levelMapFile("A1_S02");
    // The fault is set before the screen opens, because the level map is requested early in the
    // load.
    group.server().setFault(mapFile, testsupport::AssetServer::Fault::Fail);
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    // settle ended on the dialog here, not on a finished load.
    ASSERT_TRUE(s.isLoading());
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups().back()->getLayout()->componentName(), std::string(ComponentID::DG_CONFIRM_S));
    EXPECT_EQ(s.loadAttempts(), 1);
    group.server().clearFaults();
    press("buttonOK");
    // This waits for the end of the loading itself and not through settle, which would also be
    // content with a second dialog.
    ASSERT_TRUE(frame->loop.advanceWhenIdleUntil([&] { return !s.isLoading(); }));
    EXPECT_EQ(s.loadAttempts(), 2) << "from the level map again";
    // One request for each of the two attempts at least; the bound is open above, so a request
    // repeated within an attempt does no harm.
    EXPECT_GE(group.server().requests(mapFile), 2u);
}

// The stage screen that counts what its dispose leaves of the status bar's listeners.
struct WatchedGameScene : RabbitGameScene {
    using RabbitGameScene::RabbitGameScene;
    static constexpr const char* STATUS_BAR_EVENTS[] = {"rubyShopOpened", "staminaHealOpened", "rubyShopClosed",
                                                        "staminaHealClosed"};
    // Adds up the listeners over the four event names, so one complete set gives 4 and two sets
    // would give 8.
    std::size_t statusBarListeners() const {
        std::size_t n = 0;
        for (const char* type : STATUS_BAR_EVENTS) n += listenerCount(type);
        return n;
    }
    // The count is kept behind a shared pointer because it is read after the screen has been
    // disposed of. A test copies the pointer while the screen still lives.
    std::shared_ptr<std::size_t> leftAfterDispose = std::make_shared<std::size_t>(0);
    void dispose() override {
        // The base class cleans up first and the listeners are counted after it, so the number is
        // what its dispose left behind. Counting before would give the listeners of the running
        // play.
        RabbitGameScene::dispose();
        *leftAfterDispose = statusBarListeners();
    }
};

TEST_F(RabbitGameSceneTest, ASetUpTriedAgainBuildsOneStatusBarWithOneSetOfListenersAndDisposeTakesThemAway) {
    auto& first = open(sampleNode());
    ASSERT_TRUE(settle(first));
    // A copy and not a reference: the entry is replaced in the next statement, and the intact map
    // is needed again for the attempt that is to succeed.
    const nlohmann::json map = *GameAssets::assets->getJSON("A1_S02");
    // A retry keeps the assets: a level map without its start makes the set-up fail after the HUD.
    GameAssets::assets->addJSON("A1_S02", nlohmann::json::object());
    // Launched by hand because open() builds the plain screen. The retry flag is essential: a new
    // play would bring a provider of its own and load the intact map again.
    AbstractScene::launch(std::make_unique<WatchedGameScene>(userdata, sampleNode(), true));
    auto& s = dynamic_cast<WatchedGameScene&>(*scene());
    const auto leftAfterDispose = s.leftAfterDispose;
    // Counts the status bars among the children of the current bar's parent. It dereferences the
    // status bar, so it can be called only after a set-up has succeeded.
    auto statusBars = [&] {
        int n = 0;
        for (auto& c : s.statusBar()->parent()->children()) n += std::dynamic_pointer_cast<UserPanel>(c) != nullptr;
        return n;
    };
    // Attempt 0 fails and is repeated with the damaged map; attempt 1 fails too, but the intact
    // map is put back before its OK. The third set-up then succeeds after two failed ones, and
    // anything these had left behind would show in the counts below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(frame->loop.advanceWhenIdleUntil([&] { return !popups().empty(); }));
        EXPECT_EQ(popups().back()->getLayout()->componentName(), std::string(ComponentID::DG_DECIDE_Y_S));
        EXPECT_FALSE(s.statusBar()) << "the failed set-up's status bar is gone";
        EXPECT_EQ(s.statusBarListeners(), 0u);
        // The map has to be back before the button is pressed, since the press is what starts the
        // next attempt.
        if (attempt == 1) GameAssets::assets->addJSON("A1_S02", map);
        press("buttonOK");
    }
    ASSERT_TRUE(frame->loop.advanceWhenIdleUntil([&] { return s.body() != nullptr; }));
    ASSERT_NE(s.statusBar(), nullptr);
    EXPECT_EQ(statusBars(), 1) << "one status bar";
    // Listeners left over from the two failed set-ups would raise this to 8 or 12.
    EXPECT_EQ(s.statusBarListeners(), 4u) << "one listener of each";
    // Launching another screen disposes of the watched one. From here on s is not to be used, so
    // the result is read through the pointer copied at the start.
    open(sampleNode());
    EXPECT_EQ(*leftAfterDispose, 0u) << "dispose takes the status bar's listeners away";
}

TEST_F(RabbitGameSceneTest, PauseStopsTheStepsButNotTheDrawingAndResumeRunsNoCatchUpSteps) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
    // At 60 frames a second one frame brings one fixed step, the normal measure against which the
    // paused and the resumed play are compared.
    frames(1);
    EXPECT_EQ(s.lastFrameSteps(), 1);
    s.pause();
    EXPECT_TRUE(s.isPaused());
    EXPECT_FALSE(s.hud()->layer()->visible());
    EXPECT_FALSE(s.hud()->pauseButton()->visible());
    EXPECT_DOUBLE_EQ(MusicPlayer::volume(), 0.5);
    EXPECT_TRUE(s.statusBar()->visible()) << "the status bar slides in";
    ASSERT_NE(s.pauseDimmer(), nullptr);
    EXPECT_EQ(MasterViewport::stillUnder.value().lock(), s.pauseDimmer()) << "the play under the dimmer stands still";
    // lastFrameSteps() speaks for the latest frame alone. Comparing the body's own count before
    // and after the three seconds covers all the frames between.
    const int count = s.body()->count();
    seconds(3);
    EXPECT_DOUBLE_EQ(s.pauseDimmer()->brightness(), 0.6);
    EXPECT_EQ(s.lastFrameSteps(), 0) << "the body is drawn, not stepped";
    EXPECT_EQ(s.body()->count(), count);
    s.resume();
    // Checked before a frame has run: the mark has to be taken away by resume() itself.
    EXPECT_EQ(MasterViewport::stillUnder.value().lock(), nullptr) << "drawn every frame again";
    frames(1);
    // Three seconds have passed during the pause. Had they been kept as backlog, this frame would
    // run far more than one step to make up for them.
    EXPECT_LE(s.lastFrameSteps(), 1) << "no catch-up for the pause";
    EXPECT_TRUE(s.hud()->layer()->visible());
    EXPECT_FALSE(s.statusBar()->visible());
    EXPECT_DOUBLE_EQ(MusicPlayer::volume(), 1);
    // The dimmer outlives resume() by its fade, so it is looked for again only after a quarter of
    // a second.
    seconds(0.25);
    EXPECT_EQ(s.pauseDimmer(), nullptr);
}

struct RabbitGameSceneOnGpuTest : RabbitGameSceneTest {
    RabbitGameSceneOnGpuTest() : RabbitGameSceneTest(true) {}
    // How often pictures were drawn into or uploaded over `n` frames.
    std::uint64_t pictureChanges(int n) {
        const auto before = platform::GpuTexture::contentRevision();
        frames(n);
        return platform::GpuTexture::contentRevision() - before;
    }
};

TEST_F(RabbitGameSceneOnGpuTest, APausedPlayShownAsAPictureIsNotDrawnAgain) {
    // The flag belongs to the test's graphics and stands for a render step that can show a still
    // picture. Turning it off later plays the part of a picture that has to be taken again.
    frame->graphics.holdsStillPicture = true;
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
    EXPECT_GT(pictureChanges(5), 0u) << "in play the water is drawn every frame";
    s.pause();
    frames(2);  // the render step has taken its picture
    ASSERT_NE(s.pauseDimmer(), nullptr);
    EXPECT_EQ(MasterViewport::stillShown.value(), s.pauseDimmer().get());
    EXPECT_EQ(pictureChanges(5), 0u) << "while the picture is shown nothing is drawn under it";
    // A picture to be taken again (a new size, say): the play under it is drawn for it.
    frame->graphics.holdsStillPicture = false;
    EXPECT_GT(pictureChanges(2), 0u);
    frame->graphics.holdsStillPicture = true;
    // The frame that takes the picture still draws the play once, so it is run before the counting
    // begins.
    frames(1);  // the picture taken again
    EXPECT_EQ(pictureChanges(5), 0u);
    s.resume();
    EXPECT_GT(pictureChanges(5), 0u) << "and in play again";
}

TEST_F(RabbitGameSceneTest, AStallOfTwoSecondsRunsSixtyStepsInTheNextFrameAndDropsTheRest) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
    // No frame for two seconds (the loop stops its frames), then one.
    frame->loop.setFrameRate(0);
    seconds(2);
    frame->loop.setFrameRate(60);
    frames(1);
    EXPECT_EQ(s.lastFrameSteps(), 60);
    // The step clock is set to the present, cut to whole milliseconds, instead of being moved on
    // by the 60 steps that ran. If the other 60 stayed due, the frame after this one would be as
    // long again; it may run 2 at most.
    EXPECT_DOUBLE_EQ(s.preTimer(), std::floor(frame->loop.now())) << "the rest of the backlog is dropped";
    frames(1);
    EXPECT_LE(s.lastFrameSteps(), 2);
}

TEST_F(RabbitGameSceneTest, TheTimerShowsTheTargetTimeOnlyOnANodeClearedBefore) {
    // The record is written before the screen opens, since the screen takes the previous record
    // over for its play. The 0:55 expected below is not the 40 given here: the timer shows the
    // node's target and not the earlier time.
    userdata->updateRecord("A1_S02", GameNodeRecordData(true, 40, 0));
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    EXPECT_TRUE(s.previousRecord().clear);
    frames(1);
    EXPECT_EQ(s.hud()->timerText()->text(), "0:00 / 0:55");
}

TEST_F(RabbitGameSceneTest, OnTheTreesFirstNodeTheHandComesBackAtEveryReturnToNeutralUntilTheFirstStroke) {
    // The missing parent is what makes this node the first of the tree; its id and name are those
    // of the other tests.
    auto& s = open(sampleNode("A1_S02", std::nullopt));
    ASSERT_TRUE(settle(s));
    EXPECT_EQ(s.hud()->tutorialHand(), nullptr) << "not during the entry run";
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
    frames(1);
    ASSERT_NE(s.hud()->tutorialHand(), nullptr);
    EXPECT_TRUE(s.tutorialMode());
    EXPECT_DOUBLE_EQ(s.hud()->tutorialHand()->x(), 357);
    EXPECT_DOUBLE_EQ(s.hud()->tutorialHand()->y(), 950);
    // The HUD lets go of its hand as soon as the drag begins, while the sprite goes on fading.
    // Holding the old sprite here makes it possible to see later that it really left the display
    // tree.
    auto first = s.hud()->tutorialHand();
    // A drag of the view far from the rabbit scrolls; the hand vanishes, and comes back after.
    auto& input = s.body()->input();
    // The touch goes straight into the body's input, past the loop's touch events. Frames are run
    // between the phases so that the steps see the press before the movement; 60 units downwards
    // are enough to turn it into a scroll.
    input.onTouch(TouchInput::Phase::Began, {0, 200}, {0, 200});
    frames(3);
    input.onTouch(TouchInput::Phase::Moved, {0, 260}, {0, 260});
    frames(3);
    EXPECT_EQ(s.body()->state(), GameBodyState::Userscroll);
    EXPECT_EQ(s.hud()->tutorialHand(), nullptr);
    EXPECT_FALSE(s.tutorialMode());
    frames(30);
    EXPECT_EQ(first->parent(), nullptr) << "faded out and gone";
    // The finger is lifted where it last was, so the end of the touch adds no movement. With it
    // the scroll can end and the body return to neutral, which brings a new hand.
    input.onTouch(TouchInput::Phase::Ended, {0, 260}, {0, 260});
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
    frames(1);
    EXPECT_NE(s.hud()->tutorialHand(), nullptr) << "back with the return to neutral";
}

TEST_F(RabbitGameSceneTest, OtherNodesShowNoHandAndTheEmptySlotFollowsWhereTheRabbitStands) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    frames(1);
    // The slot's touchability and the forbidden mark are opposites: the mark shows while the empty
    // slot cannot be used. Both follow the rabbit's state and are brought up to date by a frame,
    // hence the single frames before the checks.
    EXPECT_FALSE(s.hud()->itemSlot()->touchable()) << "not while the rabbit runs in";
    EXPECT_TRUE(s.hud()->forbiddenMark()->visible());
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
    frames(1);
    EXPECT_EQ(s.hud()->tutorialHand(), nullptr);
    EXPECT_TRUE(s.hud()->itemSlot()->touchable()) << "on the start step, in neutral";
    EXPECT_FALSE(s.hud()->forbiddenMark()->visible());
}

TEST_F(RabbitGameSceneTest, AnItemInHandShowsItsIconAndTheSkateItsGauge) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
    struct Case {
        const char* item;
        // Bought from the menu (or taken from a step).
        bool fromMenu;
        const char* component;
    };
    const Case cases[] = {{"skim", false, ComponentID::BTN_ITEM_KASHIWA_OFF},
                          {"pestle", true, ComponentID::BTN_ITEM_KINAKO_OFF},
                          {"cloud", true, ComponentID::BTN_ITEM_TSUKIMI_OFF},
                          {"balloon", false, ComponentID::BTN_ITEM_ISOBE_OFF}};
    // The items follow each other with no ItemEnd between them, so each purchase also has to
    // replace the icon of the one before. The two events differ in what isItemFromMenu() reports
    // afterwards, not in how the slot looks.
    for (const auto& c : cases) {
        if (c.fromMenu) {
            s.body()->send(GameEvent::PurchaseItemFromMenu{c.item});
        } else {
            s.body()->send(GameEvent::PurchaseItem{c.item});
        }
        EXPECT_EQ(s.isItemFromMenu(), c.fromMenu) << c.item;
        EXPECT_FALSE(s.hud()->itemButton()->visible()) << c.item;
        auto icon = std::dynamic_pointer_cast<DesignedSprite>(s.hud()->itemIcon());
        ASSERT_NE(icon, nullptr) << c.item;
        EXPECT_EQ(icon->componentName(), c.component);
        ASSERT_NE(s.hud()->itemIconController(), nullptr) << "a tap asks to cancel it";
    }
    // A tap on the icon asks; the answer resumes the play (the rabbit holds nothing to cancel).
    s.hud()->itemIconController()->dispatchEventWith(platform::DisplayEvents::TRIGGERED);
    EXPECT_TRUE(s.isPaused());
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups().back()->getLayout()->componentName(), std::string(ComponentID::DG_DECIDE_Y_S));
    frames(2);
    EXPECT_FALSE(frame->loop.notifyBackKey()) << "the back key answers the question";
    frames(2);
    EXPECT_FALSE(s.isPaused());
    s.body()->send(GameEvent::PurchaseItem{"skate"});
    EXPECT_NE(s.hud()->iceGauge(), nullptr);
    // For the skate the gauge itself takes the icon's place, so both accessors give the same
    // object, and ItemEnd has to clear just that one.
    EXPECT_EQ(s.hud()->itemIcon(), s.hud()->iceGauge());
    s.body()->send(GameEvent::ItemEnd{});
    EXPECT_EQ(s.hud()->itemIcon(), nullptr);
    EXPECT_TRUE(s.hud()->itemButton()->visible());
}

TEST_F(RabbitGameSceneTest, TheBalloonInUseShowsTheLandingIcon) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    s.body()->send(GameEvent::PurchaseItemFromMenu{"balloon"});
    // A use of something other than the balloon comes first, with the balloon in the slot: the
    // icon has to stay as it was. The same event with "balloon" then changes it to the landing
    // icon.
    s.body()->send(GameEvent::UseItem{"skim"});
    EXPECT_EQ(std::dynamic_pointer_cast<DesignedSprite>(s.hud()->itemIcon())->componentName(), ComponentID::BTN_ITEM_ISOBE_OFF)
        << "only the balloon's use changes the slot";
    s.body()->send(GameEvent::UseItem{"balloon"});
    EXPECT_EQ(std::dynamic_pointer_cast<DesignedSprite>(s.hud()->itemIcon())->componentName(), ComponentID::BTN_ITEM_ISOBE_LANDING);
    EXPECT_FALSE(s.hud()->forbiddenMark()->visible());
    EXPECT_FALSE(s.hud()->itemButton()->visible());
}


// The roads out of a play, against a loopback game server that answers every closing call.
struct RabbitGameSceneRoadsTest : RabbitGameSceneTest {
    // The server is declared before the client, so it is built first and destroyed last, and the
    // client has no moment at which its server is gone.
    testsupport::LoopbackGameServer server;
    std::unique_ptr<platform::HttpClient> client;
    std::mutex mutex;
    // Result codes for the coming closing calls, oldest first. The server's handler and the test
    // both touch the queue, so both take the mutex.
    std::deque<int> codes;

    RabbitGameSceneRoadsTest() {
        client = testsupport::connectStagePlayer(server, frame->loop, *userdata);
        for (const char* path : {"api/stage/finish", "api/stage/again", "api/stage/cancel", "api/stage/abort"})
            server.game().on(path, [this](const testsupport::GameServer::Received&) {
                std::lock_guard<std::mutex> lock(mutex);
                // An empty queue means 0, so tests that put nothing in get each closing call
                // accepted. With 50, 50 queued the first two calls get 50 and the third gets 0,
                // whichever of the four paths they use.
                const int code = codes.empty() ? 0 : codes.front();
                if (!codes.empty()) codes.pop_front();
                return nlohmann::json{{"result_code", code}, {"result_message", "refused " + std::to_string(code)}, {"message", "welcome back"}};
            });
    }
    ~RabbitGameSceneRoadsTest() override {
        // The screen goes before the client it may still be sending through. The client is then
        // taken out of RemoteRequest before it is freed, so no pointer to it is left there. The
        // base destructor calls shutdown() once more afterwards, so that call has to bear being
        // repeated.
        AbstractScene::shutdown();
        RemoteRequest::setHttpClient(nullptr);
        client.reset();
    }
    // The bodies pile up over the whole test. A test that loops over cases clears the requests or
    // subtracts the earlier count before it expects an exact number.
    std::vector<nlohmann::json> sent(const std::string& path) const { return server.bodiesTo(path); }
    // Looks for an open window of the given class in the screen's own layer, not in the shared one
    // that popups() reads. A closing window counts as gone, so after a window has been replaced
    // this finds its successor.
    template <class W> std::shared_ptr<W> window(RabbitGameScene& s) const {
        for (auto& c : s.windows()->children())
            if (auto w = std::dynamic_pointer_cast<W>(c); w && !w->isClosing()) return w;
        return nullptr;
    }
    // Pulls the rabbit straight down by `pull` and lets go, as a finger would, a frame a move: the
    // touches come as the device sends them, in screen pixels (half the logical units here).
    void jump(RabbitGameScene& s, double pull) {
        using Phase = platform::RuntimeEvents::TouchPhase;
        // The body's coordinates become screen pixels: the game's origin is added to x, then both
        // are halved. The position is read once at the start, so the finger moves straight down
        // even if the rabbit moves. A pull of 116 units ends 58 pixels below the start.
        const double x = (s.body()->player()->x() + RabbitGameScene::GAME_ORIGIN_X) / 2, y = s.body()->player()->y() / 2;
        auto touch = [&](Phase phase, double dy) { frame->loop.notifyTouch({0, phase, x, y + dy / 2}); };
        touch(Phase::Began, 0);
        frames(2);
        // The pull comes in two moves, half and whole, with frames between, so that the input sees
        // a drag growing and not a single leap.
        touch(Phase::Moved, pull / 2);
        frames(1);
        touch(Phase::Moved, pull);
        frames(1);
        touch(Phase::Ended, pull);
        frames(1);
    }
    // Plays on, waiting for the server's answers with the clock stopped, until done holds or
    // frameLimit frames have run: bounded by the play's own time, not the machine's speed.
    bool waitFor(const std::function<bool()>& done, int frameLimit = 2000) {
        // The limit is turned into an absolute frame number, because the loop may run any number
        // of frames between two looks at the condition.
        const std::uint64_t last = frame->loop.frameCount() + static_cast<std::uint64_t>(frameLimit);
        frame->loop.advanceWhenIdleUntil([&] { return done() || frame->loop.frameCount() >= last; });
        // The loop also stops at the limit, so the condition is asked again to tell success from
        // time running out. It can therefore be called once more after it has held, and must not
        // change anything.
        return done();
    }
    // Short pulls: the rabbit falls into the water between the steps until its lives are gone.
    void loseEveryLife(RabbitGameScene& s) {
        // Six attempts for three lives leave room for pulls that cost no life. The ASSERT inside
        // ends this helper only, not the calling test, so callers check what they need afterwards.
        for (int attempt = 0; attempt < 6 && s.body()->player()->life() > 0; ++attempt) {
            ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral, 900)) << "attempt " << attempt;
            frames(30);
            const int before = s.body()->player()->life();
            jump(s, 95);
            // Ends as soon as a life is gone, or after 300 frames if the jump landed well; the
            // next attempt then starts from wherever the rabbit stands.
            for (int i = 0; i < 300 && s.body()->player()->life() == before; ++i) frames(1);
        }
    }
    // The picture windows (tutorials) open on the shared window layer.
    static int tutorialWindows() {
        int n = 0;
        for (auto& c : MasterViewport::windowLayer->children())
            if (auto w = std::dynamic_pointer_cast<WithImageWindow>(c); w && !w->isClosing()) ++n;
        return n;
    }
    // The sample level: four pulls of 116 reach the goal line.
    void playToClear(RabbitGameScene& s) {
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral, 600)) << "jump " << i;
            jump(s, 116);
            // The body must have left neutral before the next round asks for it, or stepUntilState
            // would return at once and the next pull would start in the middle of the jump. After
            // the fourth jump nobody waits for the landing; the caller waits for the result
            // window.
            frames(10);
        }
    }
};

TEST_F(RabbitGameSceneRoadsTest, AClearOpensTheResultWindowAndNextSendsTheFinishAndLeavesWithoutARecord) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    playToClear(s);
    ASSERT_TRUE(waitFor([&] { return window<ResultWindow>(s) != nullptr; }, 1200)) << "the clear opens the result window";
    // Read before the next button is pressed, so the record can only come from the clear itself.
    auto record = std::dynamic_pointer_cast<const GameNodeRecordData>(userdata->getRecord("A1_S02"));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->clear) << "the clear is kept at once";
    EXPECT_FALSE(frame->loop.notifyBackKey()) << "the back key does nothing after the goal";
    auto result = window<ResultWindow>(s);
    EXPECT_EQ(result->btn_retry, nullptr) << "a first clear has no retry";
    seconds(3);
    result->btn_next->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 600));
    {
        const auto& back = dynamic_cast<StageSelectScene*>(AbstractScene::current())->start();
        EXPECT_EQ(back.nodeId, "A1_S02") << "the map opens on the cleared stage";
        // The pointer-like value is tested before it is read: the map needs a next node, and one
        // different from the stage just cleared, for the rabbit to walk.
        EXPECT_TRUE(back.nextNodeId && *back.nextNodeId != "A1_S02") << "and the rabbit walks on from it";
    }
    const auto finish = sent("api/stage/finish");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0]["player"]["node_id"], "A1_S02");
    EXPECT_EQ(finish[0]["player"]["play_id"], "play-1");
    EXPECT_EQ(finish[0]["player"]["num_miss"], 0);
    // The call carries whole seconds, cut and not rounded: a record of 12.7 is sent as 12.
    EXPECT_EQ(finish[0]["player"]["clear_time"], static_cast<int>(std::floor(record->time)));
    EXPECT_EQ(finish[0]["spend_items"]["ITEM_KASHIWA"], 0);
    EXPECT_FALSE(userdata->gameProgress()) << "no suspended play after leaving";
}

TEST_F(RabbitGameSceneRoadsTest, StorageThatStopsTakingWritesMidPlayIsSaidOnceAndThePlayGoesOnToItsFinish) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    // Recording starts after the set-up, so the count of error lines covers the play and its way
    // out. The storage is closed to writes after that, which makes the refusals fall in the middle
    // of a play.
    testsupport::LogRecorder errors{platform::Log::Level::Error};
    testsupport::ReadOnlyStorage readOnly;
    const double before = s.body()->time();
    playToClear(s);
    EXPECT_GT(s.body()->time(), before) << "the clock runs on";
    ASSERT_TRUE(waitFor([&] { return window<ResultWindow>(s) != nullptr; }, 1200)) << "the clear is reached";
    // At least two writes are refused, yet one message is expected at the end: that difference is
    // what shows that the loss is reported once and not at each write.
    EXPECT_GE(readOnly.refused(), 2) << "the jumps' autosaves and the clear's record were tried";
    seconds(3);
    window<ResultWindow>(s)->btn_next->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 600));
    ASSERT_EQ(sent("api/stage/finish").size(), 1u) << "the finish is sent";
    EXPECT_EQ(sent("api/stage/finish")[0]["player"]["play_id"], "play-1");
    const auto lines = errors.texts(platform::Log::Level::Error);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    // The two counts complement each other: this one finds the message exactly once, the next
    // makes sure that no other error stands beside it. The joined text is there to explain a
    // failure.
    EXPECT_EQ(errors.count("cannot be kept on this device"), 1u) << all;
    EXPECT_EQ(lines.size(), 1u) << "one line, no uncaught errors: " << all;
}

TEST_F(RabbitGameSceneRoadsTest, TheItemButtonOpensTheItemWindowPausedAndItsBackButtonResumes) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
    frames(1);
    ASSERT_TRUE(s.hud()->itemSlot()->touchable());
    s.hud()->itemButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_NE(s.itemWindowOpen(), nullptr);
    EXPECT_TRUE(s.isPaused());
    EXPECT_EQ(s.itemWindowOpen()->parent(), s.windows().get());
    const int before = s.itemWindowOpen()->frameCount();
    frames(5);
    // The play is paused, so its steps cannot drive the window; its count has to rise all the
    // same, or an open item window would stand still.
    EXPECT_GT(s.itemWindowOpen()->frameCount(), before) << "stepped by the screen's frame";
    // A second tap while the window is open. One back key is enough afterwards to close it and
    // resume, so the tap has not stacked another window on top.
    s.hud()->itemButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    frames(2);
    frame->loop.notifyBackKey();
    frames(2);
    EXPECT_FALSE(s.isPaused()) << "its back button closes it and the play goes on";
    EXPECT_EQ(s.itemWindowOpen(), nullptr);
}

TEST_F(RabbitGameSceneRoadsTest, TheBackKeyPausesAndResumesAndAbandonBeforeTheFirstJumpCancelsWithoutAQuestion) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
    // The call returns false when the key is ignored and also when, as here, it opens a window;
    // the check of the window is what tells the two apart.
    EXPECT_FALSE(frame->loop.notifyBackKey());
    ASSERT_NE(window<PauseWindow>(s), nullptr) << "the back key opens the pause window";
    EXPECT_TRUE(s.isPaused());
    frames(2);
    frame->loop.notifyBackKey();
    frames(2);
    EXPECT_FALSE(s.isPaused()) << "and the back key closes it again";
    frames(20);

    s.hud()->pauseButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    auto pause = window<PauseWindow>(s);
    ASSERT_NE(pause, nullptr);
    seconds(1);
    pause->getLayout()->button("buttonAbandon")->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 600));
    // No jump has been made, so the play can still be cancelled: one cancel goes out, no abort,
    // and no question stands between the button and the map. The test of the first jump has the
    // opposite of each.
    EXPECT_EQ(sent("api/stage/cancel").size(), 1u);
    EXPECT_TRUE(sent("api/stage/abort").empty());
}

// Every sheet, picture, sound, track, timeline, model and document of the stage's groups (the
// node's own, the common family and the node's family) is freed once the screen has gone to the
// map, on the road of a play given up and on that of a clear: the effects once played, the music
// once faded out, whoever held them during the play.
TEST_F(RabbitGameSceneRoadsTest, TheStagesGroupsAreFreedOnceTheScreenHasGoneToTheMap) {
    enum class Road { GiveUp, ClearAndNext };
    for (Road road : {Road::GiveUp, Road::ClearAndNext}) {
        SCOPED_TRACE(road == Road::GiveUp ? "given up" : "cleared");
        testsupport::ClockedAudio audio{frame->loop};
        // The level before the play is opened, taken anew for each road, since the sounds in use
        // may differ between the two.
        const std::size_t soundBytes = platform::SoundClip::bytesInUse();
        auto node = sampleNode();
        // Declared outside the block because it is asked after the screen has gone. The block
        // itself ends the life of the local family name and of the reference to the screen.
        std::optional<testsupport::GroupHandles> handles;
        {
            auto& s = open(node);
            ASSERT_TRUE(settle(s));
            auto family = GameAssets::getFamilyNameByNode(*GameAssets::assets->getXML(GameAssets::NODE_RELATION), *node);
            ASSERT_TRUE(family);
            auto ids = testsupport::GroupHandles::familyIds({GameAssets::FAMILY_COMMON, *family});
            // The level map is stored under the node's own id and belongs to neither family, so it
            // is added by hand.
            ids.push_back(node->nodeId);
            handles.emplace(*GameAssets::assets, ids);
            // Guards against an empty list: if no picture or sound had been found, nothing could
            // be reported as still held and the test would pass without having looked at anything.
            ASSERT_GT(handles->pictures(), 0u);
            ASSERT_GT(handles->sounds(), 0u);
            ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
            if (road == Road::GiveUp) {
                s.hud()->pauseButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
                seconds(1);
                window<PauseWindow>(s)->getLayout()->button("buttonAbandon")->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
            } else {
                playToClear(s);
                ASSERT_TRUE(waitFor([&] { return window<ResultWindow>(s) != nullptr; }, 1200));
                seconds(3);
                window<ResultWindow>(s)->btn_next->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
            }
        }
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 600));
        // The stage screen is freed on a later turn; its music fades out over five seconds.
        seconds(6);
        EXPECT_EQ(handles->alive(), "") << "still held after the stage left";
        EXPECT_LE(platform::SoundClip::bytesInUse(), soundBytes) << "no sound of the stage is counted any more";
        // The map is taken down as well, so the second road starts without a current screen, like
        // the first.
        AbstractScene::shutdown();
        frames(2);
    }
}

TEST_F(RabbitGameSceneRoadsTest, AfterTheFirstJumpAbandonAsksFirstAndDecliningLeavesAPausedPlayWithANewWindow) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral));
    jump(s, 116);
    ASSERT_TRUE(stepUntilState(s, GameBodyState::Neutral, 600));
    // Landing after the first jump makes the play one that can no longer be cancelled; this is the
    // condition that brings the question and sends an abort in place of a cancel.
    ASSERT_FALSE(s.body()->cancelable());
    s.hud()->pauseButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    seconds(1);
    window<PauseWindow>(s)->getLayout()->button("buttonAbandon")->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    frames(2);
    ASSERT_EQ(popups().size(), 1u) << "the abort question";
    press("buttonYAMERU");
    frames(2);
    EXPECT_TRUE(s.isPaused());
    // The old pause window was closed by its abandon button, and window<W>() passes over closing
    // windows, so what is found here is the one opened after the answer.
    auto again = window<PauseWindow>(s);
    ASSERT_NE(again, nullptr) << "a new pause window";
    seconds(1);
    again->getLayout()->button("buttonAbandon")->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    frames(2);
    press("buttonOK");
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 600));
    const auto abort = sent("api/stage/abort");
    ASSERT_EQ(abort.size(), 1u);
    EXPECT_TRUE(abort[0].contains("spend_items"));
    EXPECT_TRUE(abort[0]["log"].is_array());
    EXPECT_TRUE(sent("api/stage/cancel").empty());
}

TEST_F(RabbitGameSceneRoadsTest, TheLastLifeLostOpensTheFailureWindowWhoseAbandonAbortsWithoutAQuestion) {
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    loseEveryLife(s);
    EXPECT_EQ(s.body()->missCount(), 3);
    ASSERT_TRUE(waitFor([&] { return window<GameStageFailedWindow>(s) != nullptr; }, 900));
    EXPECT_EQ(s.hud()->lives()->value(), 0);
    EXPECT_DOUBLE_EQ(s.hud()->layer()->alpha(), 0);
    EXPECT_FALSE(frame->loop.notifyBackKey()) << "the back key does nothing under the failure window";
    EXPECT_EQ(window<PauseWindow>(s), nullptr);
    seconds(1);
    window<GameStageFailedWindow>(s)->getLayout()->button("buttonAbandon")->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 600));
    EXPECT_EQ(sent("api/stage/abort").size(), 1u);
    // The log holds one entry for each miss, and three lives were lost.
    EXPECT_EQ(sent("api/stage/abort")[0]["log"].size(), 3u) << "the three misses";
}

TEST_F(RabbitGameSceneRoadsTest, ANewPlayOfANodeWithATutorialShowsItPausedAndAResumedPlayDoesNot) {
    auto& s = open(sampleNode("A1_S01", "A1_START", "1"));
    ASSERT_TRUE(settle(s));
    ASSERT_TRUE(waitFor([&] { return s.isPaused(); }, 300)) << "the node's tutorial pauses the play";
    EXPECT_EQ(tutorialWindows(), 1);
    EXPECT_FALSE(s.hud()->layer()->visible());

    // The same node resumed: the body starts after the entry run, and no tutorial comes.
    s.body()->saveGameProgressTo(*userdata, GameProgressSaveData::STATE_NEUTRAL);
    auto& resumed = open(nullptr, false, true);
    ASSERT_TRUE(settle(resumed));
    // A tutorial that should not come can only be waited out; 120 frames are run before the count
    // is trusted.
    frames(120);
    EXPECT_FALSE(resumed.isPaused());
    EXPECT_EQ(tutorialWindows(), 0);
}

// What is under test is the number of items reported, whatever happens before the play closes.
// With two declined retries three calls go out in all, and each has to say 1; adding up from call
// to call would give 1, 2, 3.
TEST_F(RabbitGameSceneRoadsTest, AMenuItemSpentAtTheGoalCountsOnceInEveryClosingCallOfThePlay) {
    struct Press {
        int code;            // the again's answer
        const char* button;  // how its question is answered
    };
    struct Case {
        const char* name;
        std::vector<Press> agains;
    };
    const Case cases[] = {
        {"next at once", {}},
        {"a retry without stamina declined twice, then next", {{50, "buttonNO"}, {50, "buttonNO"}}},
        {"a retry refused for good, then next", {{9003, "buttonOK"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case checks exact numbers of requests, so those of the case before are removed.
        server.game().clearRequests();
        // A play resumed with a skim from the item window in hand, which the rabbit has marked
        // spent for now.
        auto& first = open(sampleNode());
        ASSERT_TRUE(settle(first));
        ASSERT_TRUE(stepUntilState(first, GameBodyState::Neutral));
        first.body()->saveGameProgressTo(*userdata, GameProgressSaveData::STATE_NEUTRAL);
        // The saved record is edited rather than buying an item in play. The item is entered
        // twice, as the one in hand and as the one restored at a respawn, each with the mark that
        // it came from the menu.
        userdata->gameProgress()->usingItem = "skim";
        userdata->gameProgress()->itemPurchasedFromMenu = true;
        userdata->gameProgress()->respawnStatus_item = "skim";
        userdata->gameProgress()->respawnStatus_itemUsedFromMenu = true;
        auto& s = open(nullptr, false, true);
        ASSERT_TRUE(settle(s));
        ASSERT_TRUE(s.isItemFromMenu());
        s.body()->player()->spendItemTemp();
        {
            // The queue is set after the play is open and under the lock that the handler takes.
            // Codes not used up by the case before are dropped, so the first retry gets this
            // case's first answer.
            std::lock_guard<std::mutex> lock(mutex);
            codes.clear();
            for (const auto& a : c.agains) codes.push_back(a.code);
        }
        for (const auto& a : c.agains) {
            s.playAgain();
            ASSERT_TRUE(waitFor([&] { return !popups().empty(); }, 600));
            press(a.button);
            // The screen counts as leaving while the retry is under way. After the answer it must
            // drop that state again, or the next call would start from a screen on its way out.
            ASSERT_TRUE(waitFor([&] { return !s.isLeaving(); }, 600)) << "the result stays";
            frames(5);
        }
        s.gotoNextStage();
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 600));
        const auto agains = sent("api/stage/again");
        ASSERT_EQ(agains.size(), c.agains.size());
        for (const auto& a : agains) EXPECT_EQ(a["spend_items"]["ITEM_KASHIWA"], 1);
        const auto finish = sent("api/stage/finish");
        ASSERT_EQ(finish.size(), 1u);
        EXPECT_EQ(finish[0]["spend_items"]["ITEM_KASHIWA"], 1) << "the skim is taken once";
    }
}

TEST_F(RabbitGameSceneRoadsTest, ARetryOfANodeWithATutorialShowsItAgain) {
    // The new play comes first, so that the retry has the assets of an earlier play to keep. The
    // retry replaces a play whose tutorial is still open, and the count of one shows that the old
    // window went with it.
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "new play");
        auto& s = open(sampleNode("A1_S01", "A1_START", "1"), retry);
        ASSERT_TRUE(settle(s));
        ASSERT_TRUE(waitFor([&] { return s.isPaused(); }, 300)) << "the node's tutorial pauses the play";
        EXPECT_EQ(tutorialWindows(), 1);
    }
}

// A play the server opened and whose set-up never finished: going back cancels it, which gives
// its stamina back; a resumed play that had begun is not closed from a body never built.
TEST_F(RabbitGameSceneRoadsTest, ASetUpThatCannotFinishOffersARetryAndTheWayBackWhichCancelsAndClearsTheRecord) {
    struct Case {
        const char* state;
        std::size_t cancels;
    };
    // A record of a start gives one cancel, a record in neutral gives none. The rest of the road
    // is the same for both: question, second attempt, question, map, record gone.
    for (const Case c : {Case{GameProgressSaveData::STATE_START, 1u}, Case{GameProgressSaveData::STATE_NEUTRAL, 0u}}) {
        SCOPED_TRACE(c.state);
        // The requests are not cleared between the cases: the first leaves one cancel behind, so
        // the second starts from 1 and expects the difference to be 0.
        const std::size_t before = sent("api/stage/cancel").size();
        GameProgressSaveData record;
        record.init("A1_S02", "play-1");
        record.state = std::string(c.state);
        userdata->setGameProgress(record);
        // The record is written to storage too, so that the later check for the stored one has
        // something that must have been removed.
        userdata->writeGameProgressSaveData();
        // The node relation table has no family for the first area at night.
        auto night = std::make_shared<GameNode>("A1_S02", "AREA1", "A1_S01", TimeZone::NIGHT, 0, 0, "2", GameKind::NORMAL, 55, 5);
        auto& s = open(night);
        ASSERT_TRUE(settle(s));
        ASSERT_EQ(popups().size(), 1u);
        EXPECT_EQ(popups().back()->getLayout()->componentName(), std::string(ComponentID::DG_DECIDE_Y_S));
        press("buttonOK");
        // The first question is closing by now and no longer counted, so this waits for the one
        // raised by the second attempt.
        ASSERT_TRUE(frame->loop.advanceWhenIdleUntil([&] { return !popups().empty(); }));
        EXPECT_EQ(s.loadAttempts(), 2) << "tried again";
        EXPECT_TRUE(s.isLoading());
        press("buttonYAMERU");
        ASSERT_TRUE(waitFor([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 600));
        auto* map = dynamic_cast<StageSelectScene*>(AbstractScene::current());
        // Both optional places are empty: after a set-up that failed there is no next node to walk
        // to, unlike after a clear.
        EXPECT_EQ(map->start(), (StageSelectScene::StartPosition{"AREA1", "A1_S02", std::nullopt, std::nullopt}))
            << "the map of the stage's area, the rabbit standing on the stage left";
        EXPECT_FALSE(userdata->gameProgress()) << "no suspended play is left";
        // A new object reads the record from storage, so the check does not rest on the copy held
        // in memory.
        UserData stored;
        stored.initializeGameProgressSaveData();
        EXPECT_FALSE(stored.gameProgress()) << "its file is gone";
        const auto cancels = sent("api/stage/cancel");
        ASSERT_EQ(cancels.size() - before, c.cancels);
        if (c.cancels) {
            EXPECT_EQ(cancels.back()["player"].value("node_id", ""), "A1_S02");
            EXPECT_EQ(cancels.back()["player"].value("play_id", ""), "play-1");
        }
        EXPECT_TRUE(sent("api/stage/abort").empty());
    }
}

TEST_F(RabbitGameSceneRoadsTest, AnItemTutorialShowsOncePerDeviceAndAMissingOneLetsThePlayGoOn) {
    struct Case {
        const char* name;
        const char* itemId;
        bool newPlay;  // raised in a play of its own
        bool shows;
    };
    const Case cases[] = {
        {"an item without a tutorial", "teapot", true, false},
        {"the first skim", "skim", false, true},
        {"the skim again", "skim", false, false},
        {"the skim in another play", "skim", true, false},
    };
    // A pointer, because the cases without a play of their own go on with the screen of the case
    // before, while the others replace it.
    RabbitGameScene* s = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.newPlay) {
            s = &open(sampleNode());
            ASSERT_TRUE(settle(*s));
            ASSERT_TRUE(stepUntilState(*s, GameBodyState::Neutral));
        }
        // The tutorial of the second case stays open into the third: there the count is 1 before
        // and has to be 1 after. Comparing the difference keeps the cases independent of what is
        // still open.
        const int before = tutorialWindows();
        s->body()->send(GameEvent::ItemTutorial{c.itemId});
        frames(2);
        EXPECT_EQ(tutorialWindows(), before + (c.shows ? 1 : 0));
        if (c.shows) {
            EXPECT_TRUE(s->isPaused());
        } else if (c.newPlay) {
            EXPECT_FALSE(s->isPaused()) << "the play goes on";
        }
        EXPECT_TRUE(userdata->getTutorialShown(c.itemId)) << "flagged, shown or not";
        UserData stored;
        stored.initializeDeviceStorage();
        EXPECT_TRUE(stored.getTutorialShown(c.itemId)) << "and written to the device record";
    }
}

TEST_F(RabbitGameSceneRoadsTest, AContinueDeclinedOrFailedLeavesTheFailureWindowWithBothButtons) {
    server.game().answer("api/stage/play_continue", {{"result_code", 101}, {"result_message", "コンティニューできません"}});
    auto& s = open(sampleNode());
    ASSERT_TRUE(settle(s));
    loseEveryLife(s);
    ASSERT_TRUE(waitFor([&] { return window<GameStageFailedWindow>(s) != nullptr; }, 900));
    // The window itself is kept, so that each case can check that the very same one is still there
    // and not a new one in its place.
    const auto failed = window<GameStageFailedWindow>(s);
    seconds(1);
    struct Case {
        const char* name;
        int rubies;
        bool lostConnection;
        std::vector<const char*> answers;  // the buttons of each question, in turn
        // The number is a running total: the third case brings it to 1 and the fourth to 2,
        // because the server counts a request even when it closes the connection on it.
        std::size_t continuesSent;
    };
    const Case cases[] = {
        {"too few rubies and the ruby offer declined", 0, false, {"buttonNO"}, 0},
        {"the price declined", 10, false, {"buttonNO"}, 0},
        {"the continue refused", 10, false, {"buttonYES", "buttonOK"}, 1},
        {"the continue's request failed", 10, true, {"buttonYES", "buttonOK"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        userdata->syncRemoteProperties({{"vmoney", c.rubies}, {"fvmoney", 0}});
        // The fault hits the next request the server gets. It is set before the button is pressed,
        // and the continue's own request is the one meant to meet it.
        if (c.lostConnection) server.breakNext(testsupport::GameServer::Fault::Close);
        failed->getLayout()->button("buttonContinue")->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
        for (const char* answer : c.answers) {
            ASSERT_TRUE(waitFor([&] { return !popups().empty(); }, 600)) << answer;
            press(answer);
            frames(20);
        }
        // After the last answer no dialog may be left open, or the next case would take it for its
        // own question.
        ASSERT_TRUE(waitFor([&] { return popups().empty(); }, 600));
        frames(5);
        EXPECT_EQ(window<GameStageFailedWindow>(s), failed) << "the failure window stays";
        EXPECT_EQ(s.body()->player()->life(), 0) << "no revive";
        EXPECT_EQ(sent("api/stage/play_continue").size(), c.continuesSent);
        EXPECT_FALSE(s.isLeaving());
    }
    failed->getLayout()->button("buttonAbandon")->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }, 600));
    EXPECT_EQ(sent("api/stage/abort").size(), 1u) << "abandon still leaves";
}

}  // namespace
