/*
 * Tests the entry object Rabbit with a graphics provider that logs each request and draws nothing
 * of its own. Start-up is a chain of promises: billing, 3D scene, camera, background tree,
 * foreground tree, then the layers and the boot scene. The loop's clock is manual, so a test can
 * stop the chain between steps, and the chain waits at the 3D scene until scene3dReady is
 * resolved. Once running, each frame calls the three draw functions, which note the GL state they
 * were given. Activation, uncaught errors, failure and early destruction are checked through the
 * same log and the loop's counters.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rabbit.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/InvokeObserver.h"
#include "core/MasterViewport.h"
#include "display/CustomBlendMode.h"
#include "media/MusicPlayer.h"
#include "media/VolumeContainer.h"
#include "payment/PaymentService.h"
#include "platform/display/BlendMode.h"
#include "platform/display/Sprite.h"
#include "platform/files/Settings.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "scene/AbstractScene.h"
#include "scene/BootScene.h"
#include "support/ReportRecorder.h"
#include "support/TestSupport.h"

using namespace rabbit;
using platform::Deferred;
using platform::Error;
using platform::EventLoop;
using platform::Promise;

namespace {

// The GL state a pass finds when it starts drawing.
struct PassState {
    std::string pass;
    bool cull;
    GLint cullFace;
    bool depthTest;
    bool depthWrite;
    GLint depthFunc;
    bool blend;
    // Memberwise equality lets whole lists of passes be compared in one check.
    bool operator==(const PassState&) const = default;
};

PassState readState(const std::string& pass) {
    GLint cullFace = 0, depthFunc = 0;
    GLboolean depthWrite = GL_FALSE;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    bool cull = glIsEnabled(GL_CULL_FACE);
    bool depth = glIsEnabled(GL_DEPTH_TEST);
    // The cull face and the depth function have no effect while their tests are off, so they are
    // recorded as 0 then. Otherwise a leftover value would make two equivalent states compare as
    // different.
    return {pass, cull, cull ? cullFace : 0, depth, depthWrite == GL_TRUE, depth ? depthFunc : 0,
            glIsEnabled(GL_BLEND) == GL_TRUE};
}

// A provider that records what the entry object asks of it, drawing on a real headless context
// so that each pass can read the GL state it was given.
struct RecordingGraphics : GraphicsProvider {
    std::uint32_t W, H;
    std::unique_ptr<platform::GpuContext> gpu;
    // Setting this to false makes context() return null, as if the GPU context were lost, while
    // gpu itself stays alive for counting presents.
    bool contextReady = true;
    // Start-up stands still after createScene3D until a test resolves this, which makes the middle
    // of the chain a place to deactivate or destroy the entry object.
    Deferred<void> scene3dReady;
    std::vector<std::string> calls;
    std::vector<PassState> passes;
    std::vector<std::uint32_t> pixelBeforeBackground;
    std::optional<Error> failBackground;
    GameCamera camera;
    Viewport viewport;
    std::shared_ptr<platform::Sprite> bgRoot = std::make_shared<platform::Sprite>();
    std::shared_ptr<platform::Sprite> fgRoot = std::make_shared<platform::Sprite>();

    RecordingGraphics(std::uint32_t w, std::uint32_t h) : W(w), H(h), gpu(platform::GpuContext::createHeadless(w, h)) {}

    Terminal::Stage stage() override {
        // The sizes are handed out as functions bound to this provider, so it has to stay in place
        // for as long as the stage is used.
        return {[this] { return W; }, [this] { return H; }};
    }
    Promise<void> createScene3D() override {
        calls.push_back("createScene3D");
        return scene3dReady.promise();
    }
    void setUpCamera(const GameCamera& c) override {
        calls.push_back("setUpCamera");
        camera = c;
    }
    Promise<void> createBackgroundTree(const Viewport& v) override {
        calls.push_back("createBackgroundTree");
        viewport = v;
        // A set error rejects this step of the chain, and the steps behind it must then not run.
        if (failBackground) return Promise<void>::rejected(*failBackground);
        return Promise<void>::resolved();
    }
    Promise<void> createForegroundTree(const Viewport&) override {
        calls.push_back("createForegroundTree");
        return Promise<void>::resolved();
    }
    void stopTrees() override { calls.push_back("stopTrees"); }
    void startTrees() override { calls.push_back("startTrees"); }
    void resizeTrees(const Viewport& v) override {
        calls.push_back("resizeTrees");
        viewport = v;
    }
    platform::GpuContext* context() override { return contextReady ? gpu.get() : nullptr; }
    void drawBackgroundTree() override {
        // The pixel is read before anything is drawn, so it shows what the frame's clear left
        // behind.
        pixelBeforeBackground.push_back(gpu->readPixels(0, 0, 1, 1).getPixel32(0, 0));
        // Leave states a tree might leave behind; the render step must set the next pass's own.
        passes.push_back(readState("background"));
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    void drawScene3D() override {
        passes.push_back(readState("scene3d"));
        // The scene pass is given depth test and culling on; leaving them changed here proves that
        // the foreground pass gets its state set and does not inherit it.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
    void drawForegroundTree() override { passes.push_back(readState("foreground")); }
    platform::Scene3D* scene3d() override { return nullptr; }
    std::shared_ptr<platform::Sprite> backgroundRoot() override {
        // This getter is logged and foregroundRoot is not, so a complete start-up log ends with
        // "backgroundRoot".
        calls.push_back("backgroundRoot");
        return bgRoot;
    }
    std::shared_ptr<platform::Sprite> foregroundRoot() override { return fgRoot; }
};

struct RabbitTest : ::testing::Test {
    // Members are destroyed in reverse order, so the loop has to be declared before everything
    // that may still use it on the way out.
    EventLoop loop{EventLoop::ClockMode::Manual};
    // The run's state, fresh for each test and shut down while the loop exists.
    ApplicationContext context;
    testsupport::ReportRecorder recorder;
    testsupport::TempDir storage;

    void SetUp() override {
        // Points the program's storage at a temporary directory, so a test neither reads nor
        // leaves files elsewhere. TearDown drops the setting again.
        platform::Settings::set("STORAGE_DIR", storage.path().string());
    }
    // "description:playData:code" of each report; none carries an identity before the player
    // object exists.
    std::vector<std::string> reports() const {
        std::vector<std::string> out;
        for (const auto& r : recorder.sent) {
            EXPECT_FALSE(r.uuid.has_value());
            EXPECT_FALSE(r.userID.has_value());
            out.push_back(r.description + ":" + r.playData + ":" + std::to_string(r.code));
        }
        return out;
    }
    void TearDown() override {
        platform::Settings::reset();
    }
    // Runs the start-up chain to its end.
    void startUp(RecordingGraphics& g) {
        // The first drain takes the chain to the 3D scene and the second takes it from there to
        // the end. A chain with a failing step simply stops earlier.
        loop.drain();
        g.scene3dReady.resolve();
        loop.drain();
    }
};

TEST_F(RabbitTest, ConstructionFitsTheScreenAndLeavesTheChainPending) {
    RecordingGraphics g(357, 714);
    Rabbit rabbit(g);
    EXPECT_TRUE(g.calls.empty());  // every start-up step runs on a later turn
    EXPECT_NE(InvokeObserver::instance(), nullptr);
    EXPECT_EQ(Terminal::height, 640u);
    // The width decides the scale here: 357 / 714 is 0.5, and 1280 * 0.5 gives the height of 640
    // out of the 714 available.
    EXPECT_DOUBLE_EQ(Terminal::contentScaleFactor, 0.5);
    EXPECT_EQ(*AppInfo::currentView, (AppInfo::View{0, 0, 714, 1280}));
    // The 2D viewport is the full screen, taken before the fit.
    EXPECT_EQ(rabbit.viewport2D().width, 357);
    EXPECT_EQ(rabbit.viewport2D().height, 714);
    EXPECT_FALSE(rabbit.running());
}

TEST_F(RabbitTest, TheStartUpStepsRunInOrderEachAfterThePreviousOne) {
    RecordingGraphics g(360, 640);
    Rabbit rabbit(g);
    loop.drain();
    // The billing start was answered; the 3D scene waits for its context.
    EXPECT_EQ(g.calls, std::vector<std::string>{"createScene3D"});
    // Passing time does not move the chain on; it waits for the promise and not for a timer.
    loop.advance(100);
    EXPECT_EQ(g.calls.size(), 1u);
    g.scene3dReady.resolve();
    loop.drain();
    EXPECT_EQ(g.calls, (std::vector<std::string>{"createScene3D", "setUpCamera", "createBackgroundTree",
                                                 "createForegroundTree", "backgroundRoot"}));
    // The camera takes half of the fitted size, 640 / 2 and 360 / 2.
    EXPECT_EQ(g.camera.halfHeight, 320);
    EXPECT_EQ(g.camera.halfWidth, 180);
    EXPECT_EQ(g.camera.distance, 750);
    EXPECT_EQ(g.viewport.width, 360);
    EXPECT_TRUE(rabbit.running());
    EXPECT_TRUE(rabbit.renderStepRegistered());
    // The layer tree is built on the trees' roots and the first scene is the boot scene.
    EXPECT_EQ(MasterViewport::uncaughtErrors, &rabbit.uncaughtErrorEvents());
    // Compares parents to show that the layers hang on this provider's own roots and not on some
    // other tree.
    EXPECT_EQ(MasterViewport::backgroundRoot->parent(), g.bgRoot.get());
    EXPECT_EQ(MasterViewport::windowLayer->parent(), g.fgRoot.get());
    EXPECT_NE(dynamic_cast<BootScene*>(AbstractScene::current()), nullptr);
}

TEST_F(RabbitTest, TheBlendModesAreRegisteredAtConstruction) {
    RecordingGraphics g(64, 96);
    Rabbit rabbit(g);
    struct Case {
        const char* name;
        platform::BlendFactor source, destination;
    };
    using F = platform::BlendFactor;
    // A blend adds source times the first factor to destination times the second. So "subtract"
    // keeps destination * (1 - source), and "CUSTOM_MASK" keeps destination * source alpha and
    // none of the source colour.
    for (auto c : {Case{"subtract", F::Zero, F::OneMinusSourceColor}, Case{"CUSTOM_ADD", F::SourceAlpha, F::One},
                   Case{"CUSTOM_MULTIPLY", F::DestinationColor, F::Zero}, Case{"CUSTOM_MASK", F::Zero, F::SourceAlpha}}) {
        const platform::BlendMode* mode = platform::BlendMode::get(c.name);
        ASSERT_NE(mode, nullptr) << c.name;
        EXPECT_EQ(mode->sourceFactor(), c.source) << c.name;
        EXPECT_EQ(mode->destinationFactor(), c.destination) << c.name;
    }
}

TEST_F(RabbitTest, EachFrameClearsThenDrawsBackgroundSceneForegroundWithTheirStatesAndPresents) {
    RecordingGraphics g(64, 96);
    Rabbit rabbit(g);
    startUp(g);
    // Only the difference is checked later, so presents made before this point do not matter.
    auto presents = g.gpu->presentCount();
    // Something red left in the back buffer: the clear must make it black.
    g.gpu->clear(1, 0, 0, 1);
    loop.advanceFrames(1);
    // Blending of the 2D passes is the trees' own business; the render step leaves it.
    for (auto& p : g.passes)
        if (p.pass != "scene3d") p.blend = false;
    // The background pass leaves the depth test on, yet the foreground is expected to find it off;
    // each state must therefore be set before its pass. The zeros stand for values that readState
    // leaves out.
    EXPECT_EQ(g.passes, (std::vector<PassState>{{"background", false, 0, false, false, 0, false},
                                                {"scene3d", true, GL_BACK, true, true, GL_LEQUAL, false},
                                                {"foreground", false, 0, false, false, 0, false}}));
    // The value is opaque black in ARGB order, so the red was cleared before the first pass.
    EXPECT_EQ(g.pixelBeforeBackground, std::vector<std::uint32_t>{0xFF000000u});
    EXPECT_EQ(g.gpu->presentCount(), presents + 1);
    loop.advanceFrames(2);
    // Three frames with three passes each make nine.
    EXPECT_EQ(g.passes.size(), 9u);
    EXPECT_EQ(g.gpu->presentCount(), presents + 3);
}

TEST_F(RabbitTest, TheRenderStepRunsAfterTheScenesUpdateWhateverTheOrderOfAdding) {
    RecordingGraphics g(64, 96);
    Rabbit rabbit(g);
    startUp(g);
    std::vector<std::string> order;
    // This listener is added after the render step but belongs to the Scene phase. It must still
    // see 0 passes in the frame, so the phase decides the order and not the time of adding.
    loop.addFrameListener(platform::FramePhase::Scene, [&] { order.push_back("scene update, passes so far " + std::to_string(g.passes.size())); });
    loop.advanceFrames(1);
    EXPECT_EQ(order, std::vector<std::string>{"scene update, passes so far 0"});
    EXPECT_EQ(g.passes.size(), 3u);
}

TEST_F(RabbitTest, WithoutAContextNothingIsDrawnAndDrawingResumesWithOne) {
    RecordingGraphics g(64, 96);
    Rabbit rabbit(g);
    startUp(g);
    g.contextReady = false;
    auto presents = g.gpu->presentCount();
    loop.advanceFrames(3);
    // The frame listeners keep running without a context, but none of the three passes is called.
    EXPECT_TRUE(g.passes.empty());
    g.contextReady = true;
    loop.advanceFrames(1);
    EXPECT_EQ(g.passes.size(), 3u);
    // A lower bound suffices here; the check does not settle whether the three frames without a
    // context were presented.
    EXPECT_GE(g.gpu->presentCount(), presents + 1);
}

TEST_F(RabbitTest, DeactivateAndActivateLeaveExactlyOneRenderStepAndFrameRateSixty) {
    RecordingGraphics g(64, 96);
    Rabbit rabbit(g);
    startUp(g);
    // The count includes the render step, so it should fall by one on each deactivation and return
    // to the same number on activation.
    std::size_t listeners = loop.frameListenerCount();
    // Repeating the change three times would reveal a listener that piles up or gets lost with
    // each round.
    for (int i = 0; i < 3; ++i) {
        loop.notifyDeactivate();
        EXPECT_EQ(loop.frameRate(), 0);
        EXPECT_EQ(MusicPlayer::volumes()->backgroundVolume(), 0);  // music silenced
        EXPECT_FALSE(rabbit.renderStepRegistered());
        EXPECT_EQ(loop.frameListenerCount(), listeners - 1);
        loop.notifyActivate();
        EXPECT_EQ(loop.frameRate(), 60);
        EXPECT_EQ(MusicPlayer::volumes()->backgroundVolume(), 1);
        EXPECT_EQ(loop.frameListenerCount(), listeners);
    }
    loop.notifyActivate();  // an activate without a deactivate changes nothing
    EXPECT_EQ(loop.frameListenerCount(), listeners);
    g.passes.clear();
    loop.advanceFrames(1);
    // Two render steps would give six passes in this one frame.
    EXPECT_EQ(g.passes.size(), 3u);  // drawn once, not twice
    EXPECT_EQ(std::count(g.calls.begin(), g.calls.end(), "stopTrees"), 3);
    EXPECT_EQ(std::count(g.calls.begin(), g.calls.end(), "startTrees"), 3);
}

TEST_F(RabbitTest, ADeactivationDuringStartUpDefersTheRenderStepToTheActivation) {
    RecordingGraphics g(64, 96);
    Rabbit rabbit(g);
    // Stops the chain at the pending 3D scene, so the deactivation falls into the middle of the
    // start-up.
    loop.drain();
    loop.notifyDeactivate();
    g.scene3dReady.resolve();
    loop.drain();  // the chain goes on while inactive
    EXPECT_TRUE(rabbit.running());
    // Running and drawing are separate: the chain has finished, but the render step waits for the
    // activation.
    EXPECT_FALSE(rabbit.renderStepRegistered());
    loop.notifyActivate();
    EXPECT_TRUE(rabbit.renderStepRegistered());
    loop.advanceFrames(1);
    EXPECT_EQ(g.passes.size(), 3u);
}

TEST_F(RabbitTest, TheSixthUncaughtErrorBeforeTheLayerTreeIsSuppressedAndABareTextSendsNothing) {
    RecordingGraphics g(64, 96);
    Rabbit rabbit(g);
    // No drain has run yet, so the layer tree is missing and these errors go to the entry object's
    // own reporter.
    loop.reportUncaughtError(Error("first", 1));
    loop.reportUncaughtError(Error::value("a thrown text"));
    loop.reportUncaughtError(Error::event("an error event", 2032));
    loop.reportUncaughtError(Error("fourth", 4));
    loop.reportUncaughtError(Error("fifth", 5));
    loop.reportUncaughtError(Error("sixth", 6));
    // The bare text counts towards the limit of five although it sends nothing. That leaves four
    // reports, and the sixth error is dropped altogether.
    EXPECT_EQ(Rabbit::errorReportCount(), 5);
    // An error is sent with description 10 and its stack trace, an error event with description 11
    // and its text. The error's own code follows in both.
    EXPECT_EQ(reports(), (std::vector<std::string>{"10:" + Error("first", 1).stackTrace() + ":1",
                                                 "11:an error event:2032", "10:" + Error("fourth", 4).stackTrace() + ":4",
                                                 "10:" + Error("fifth", 5).stackTrace() + ":5"}));
}

TEST_F(RabbitTest, OnceTheLayerTreeExistsTheBootScenesReporterTakesOver) {
    RecordingGraphics g(64, 96);
    Rabbit rabbit(g);
    startUp(g);
    loop.reportUncaughtError(Error("after"));
    // The two reporters keep separate counts, and the change of hands leaves this one at 0.
    EXPECT_EQ(Rabbit::errorReportCount(), 0);
    EXPECT_EQ(BootScene::errorReportCount(), 1);
}

TEST_F(RabbitTest, AFailedStartUpStepLeavesTheScreenEmptyAndSendsNoReport) {
    RecordingGraphics g(64, 96);
    g.failBackground = Error("no 2D tree", 3);
    Rabbit rabbit(g);
    startUp(g);
    loop.advanceFrames(2);
    // The rejection ends the chain, so createForegroundTree is missing and no layers or scene are
    // built.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"createScene3D", "setUpCamera", "createBackgroundTree"}));
    EXPECT_EQ(MasterViewport::uncaughtErrors, nullptr);
    EXPECT_EQ(AbstractScene::current(), nullptr);
    EXPECT_FALSE(rabbit.running());
    EXPECT_FALSE(rabbit.renderStepRegistered());
    EXPECT_TRUE(g.passes.empty());
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(Rabbit::errorReportCount(), 1);  // the failure came back as an uncaught text
}

TEST_F(RabbitTest, ADestroyedEntryObjectIsNeverCalledBack) {
    struct Case {
        // Each case stops the start-up at another pending promise, destroys the entry object there
        // and then lets the promise go on.
        const char* name;
        bool billingAnswered;  // destroyed after the billing start's turn, while the 3D scene waits
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"billing start pending", false, {}},
        {"3D scene pending", true, {"createScene3D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationContext run;  // each case a run of its own
        // The provider lives outside the inner scope, so it can still record a call made after the
        // entry object is gone.
        RecordingGraphics g(64, 96);
        {
            Rabbit rabbit(g);
            if (c.billingAnswered) loop.drain();
        }
        // Resolving now fires whatever is still attached to the promise. A continuation that used
        // the destroyed object would add calls such as setUpCamera to the log.
        g.scene3dReady.resolve();
        loop.drain();
        loop.advanceFrames(1);
        EXPECT_EQ(g.calls, c.calls);
        EXPECT_TRUE(g.passes.empty());
        loop.notifyDeactivate();
        // While an entry object lives, a deactivation sets the rate to 0; here it stays at 60
        // because nobody reacts.
        EXPECT_EQ(loop.frameRate(), 60) << "its focus listeners went with it";
        // Makes the shared loop active again for the next case.
        loop.notifyActivate();
    }
}

}  // namespace
