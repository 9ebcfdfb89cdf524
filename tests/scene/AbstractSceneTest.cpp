/*
 * Runs small logging scenes through launch, lock, change and disposal, and checks their effect on
 * the viewport layers, the frame order and the back-key stack. Scenes write to whatever log g_log
 * points at, and their destructor counts in g_destroyed, so tests can see both when a scene runs
 * and when it is freed. Frames and deferred work happen only when a test advances or drains the
 * loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "scene/AbstractScene.h"
#include "support/frame/TreeOnlyGraphics.h"

using namespace rabbit;

namespace {

// Tests may point this at another list to merge updates with other calls; while it is null,
// updates are counted but not logged.
std::vector<std::string>* g_log = nullptr;
int g_destroyed = 0;

// Counts and logs its updates, and its using-declarations make the base members the tests need
// publicly reachable.
struct TestScene : AbstractScene {
    explicit TestScene(std::string n) : name(std::move(n)) {}
    ~TestScene() override { ++g_destroyed; }
    std::string name;
    int updates = 0;
    void onUpdate() override {
        ++updates;
        if (g_log) g_log->push_back(name + ".update");
    }
    using AbstractScene::background;
    using AbstractScene::changeScene;
    using AbstractScene::foreground;
    using AbstractScene::lockScreen;
    using AbstractScene::nativeContainer;
};

struct AbstractSceneTest : ::testing::Test {
    testsupport::FrameFixture frame{360, 640, true};
    std::vector<std::string> log;
    void SetUp() override {
        g_log = &log;
        // Scenes freed by earlier tests would otherwise be included in the count.
        g_destroyed = 0;
    }
    // The fixture's log is destroyed after this and before frame, so the pointer must not outlive
    // the test body.
    void TearDown() override { g_log = nullptr; }
    TestScene& launch(const std::string& name) {
        AbstractScene::launch(std::make_unique<TestScene>(name));
        // The cast holds because launch has just made a TestScene current. AbstractScene owns the
        // scene, so the reference is dead once a successor has taken over and the loop has
        // drained.
        return *static_cast<TestScene*>(AbstractScene::current());
    }
};

TEST_F(AbstractSceneTest, ConstructionEmptiesTheBackKeyStackAndAttachesToTheLayers) {
    // Attached before the launch, so that the zero below shows the scene's constructor removing
    // it.
    Terminal::attachBackKeyListener(BackKeyListener::make([&] { log.push_back("old listener"); }));
    auto& scene = launch("A");
    EXPECT_EQ(Terminal::backKeyListenerCount(), 0u);
    EXPECT_EQ(scene.background->parent(), MasterViewport::backgroundRoot.get());
    EXPECT_EQ(scene.foreground->parent(), MasterViewport::foregroundRoot.get());
    EXPECT_EQ(scene.nativeContainer->parent(), MasterViewport::nativeLayer.get());
    EXPECT_EQ(&scene.getNativeContainer(), scene.nativeContainer.get());
    EXPECT_EQ(scene.windowLayer(), MasterViewport::windowLayer);
    EXPECT_TRUE(frame.loop.notifyBackKey());  // nothing swallows it
}

TEST_F(AbstractSceneTest, TheScenesUpdateRunsBeforeTheRenderStepEveryFrame) {
    launch("A");  // added after the render step was registered
    frame.graphics.calls.clear();
    log.clear();
    frame.loop.advanceFrames(2);
    std::vector<std::string> frameOrder;
    for (auto& c : frame.graphics.calls) frameOrder.push_back(c);
    EXPECT_EQ(log.size(), 2u);
    // Interleave by recording the update into the same log as the passes.
    g_log = &frame.graphics.calls;
    // Cleared after the redirection, so that the list holds the entries of a single frame, with
    // the update ahead of the three passes.
    frame.graphics.calls.clear();
    frame.loop.advanceFrames(1);
    EXPECT_EQ(frame.graphics.calls,
              (std::vector<std::string>{"A.update", "render:background", "render:scene3d", "render:foreground"}));
}

TEST_F(AbstractSceneTest, TheLockIsOneFlagThatPausesTheUpdateAndSwallowsTheBackKey) {
    auto& scene = launch("A");
    scene.lockScreen(true);
    scene.lockScreen(true, 1.0);  // a second lock changes nothing
    EXPECT_TRUE(scene.isLocked());
    // Two lock calls leave one listener, which is why a single unlock is enough to remove it.
    EXPECT_EQ(Terminal::backKeyListenerCount(), 1u);
    EXPECT_FALSE(frame.loop.notifyBackKey());  // swallowed
    frame.loop.advanceFrames(3);
    EXPECT_EQ(scene.updates, 0);
    scene.lockScreen(false);  // the first unlock ends it
    EXPECT_FALSE(scene.isLocked());
    EXPECT_EQ(Terminal::backKeyListenerCount(), 0u);
    EXPECT_TRUE(frame.loop.notifyBackKey());
    scene.lockScreen(false);  // unlocking while unlocked does nothing
    frame.loop.advanceFrames(2);
    // Exactly two updates for two frames: the three frames that passed under the lock are not made
    // up.
    EXPECT_EQ(scene.updates, 2);
}

TEST_F(AbstractSceneTest, ALockKeepsAListenerPushedAfterItInFront) {
    auto& scene = launch("A");
    scene.lockScreen(true);
    Terminal::attachBackKeyListener(BackKeyListener::make([&] { log.push_back("window"); }));
    frame.loop.notifyBackKey();
    // The newest listener gets the key first, so the lock's own listener beneath it does not
    // swallow this press. No frame has run, so no update is logged either.
    EXPECT_EQ(log, std::vector<std::string>{"window"});
}

TEST_F(AbstractSceneTest, ChangeSceneHandsOverInTheSameTurnAndFreesTheOldSceneLater) {
    auto& a = launch("A");
    // This shared copy keeps the container alive, so its parent and disposed state can still be
    // checked after the scene lets go of it.
    auto aBackground = a.background;
    // Constructing B already attaches its containers, before it becomes the current scene; hence
    // the two children below.
    auto next = std::make_unique<TestScene>("B");
    // Taken now because the unique_ptr is empty after the move into changeScene.
    TestScene* b = next.get();
    // The successor's containers lie above the old ones until the old ones leave.
    EXPECT_EQ(MasterViewport::backgroundRoot->numChildren(), 2);
    EXPECT_EQ(MasterViewport::backgroundRoot->children().back(), b->background);
    a.changeScene(std::move(next));
    EXPECT_EQ(AbstractScene::current(), b);
    EXPECT_EQ(MasterViewport::backgroundRoot->numChildren(), 1);
    EXPECT_EQ(aBackground->parent(), nullptr);
    EXPECT_TRUE(aBackground->isDisposed());
    EXPECT_EQ(g_destroyed, 0);  // still valid memory in the turn that called changeScene
    // The old scene is released by work queued on the loop, so its destructor runs here and not
    // inside changeScene.
    frame.loop.drain();
    EXPECT_EQ(g_destroyed, 1);
    log.clear();
    frame.loop.advanceFrames(1);
    EXPECT_EQ(log, std::vector<std::string>{"B.update"});  // the old frame hook is gone
}

TEST_F(AbstractSceneTest, DisposeLeavesTheBackKeyStackToTheNextScene) {
    auto& a = launch("A");
    // The lock puts a listener on the stack, which gives B's constructor something to remove.
    a.lockScreen(true);
    auto next = std::make_unique<TestScene>("B");
    EXPECT_EQ(Terminal::backKeyListenerCount(), 0u);  // emptied by the successor's constructor
    a.changeScene(std::move(next));
    // Disposing the scene that was still locked neither brings its listener back nor disturbs the
    // emptied stack.
    EXPECT_EQ(Terminal::backKeyListenerCount(), 0u);
}

TEST_F(AbstractSceneTest, OnlyTheLiveSceneCanChange) {
    launch("A");
    // Constructing a scene does not make it current; A still is, so the stray one's request is
    // refused with a logic_error.
    TestScene stray("stray");
    EXPECT_THROW(stray.changeScene(std::make_unique<TestScene>("C")), std::logic_error);
}

}  // namespace
