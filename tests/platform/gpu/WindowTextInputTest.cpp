// The window backend's text entry and second finger, through SDL's offscreen driver: SDL events
// pushed into its queue come out as the runtime's notices.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gpu/GpuContext.h"
#include "platform/input/RecordingTextInput.h"
#include "platform/input/SdlTextInput.h"
#include "platform/input/TouchMirror.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "support/gpu/SdlEvents.h"

using namespace platform;
using testsupport::SdlEvents;

namespace {

// Pushes SDL events into the queue, drains the manual-clock loop and compares the notices that
// come out, each written as a line in one log. SetUp opens a 40 by 30 window, installs the SDL
// text entry and attaches the window to the loop before it adds the listeners. TearDown undoes the
// global parts, since text entry and modifier keys outlive a single test.
struct WindowInputTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::unique_ptr<GpuContext> gpu;
    std::unique_ptr<TextInput> previous;
    std::vector<std::string> log;

    void SetUp() override {
        // The last argument 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        try {
            gpu = GpuContext::createWindow("test", 40, 30);
        } catch (const Error& e) {
            // The skip returns from SetUp with gpu still null, which is what TearDown tests before
            // it touches anything.
            GTEST_SKIP() << "no window backend here: " << e.message();
        }
        previous = TextInput::install(std::make_unique<SdlTextInput>());
        gpu->attach(loop);
        loop.addEventListener(RuntimeEvents::TOUCH, [this](Event& e) {
            auto t = e.dataAs<RuntimeEvents::TouchData>();
            log.push_back("touch " + std::to_string(t->id) + " " + std::to_string(int(t->phase)) + " " +
                          std::to_string(int(t->x)) + "," + std::to_string(int(t->y)));
        });
        loop.addEventListener(RuntimeEvents::BACK_KEY, [this](Event&) { log.push_back("back"); });
        loop.addEventListener(RuntimeEvents::TEXT_INPUT, [this](Event& e) {
            log.push_back("text " + e.dataAs<RuntimeEvents::TextInputData>()->text);
        });
        loop.addEventListener(RuntimeEvents::TEXT_COMPOSITION, [this](Event& e) {
            log.push_back("compose " + e.dataAs<RuntimeEvents::TextCompositionData>()->text);
        });
        loop.addEventListener(RuntimeEvents::TEXT_EDIT_KEY, [this](Event& e) {
            log.push_back("edit " + std::to_string(int(*e.dataAs<RuntimeEvents::TextEditKey>())));
        });
    }
    void TearDown() override {
        if (!gpu) return;
        // Text entry is stopped while the SDL instance is still installed; after the next line the
        // call would reach the previous one.
        TextInput::instance().stop();
        TextInput::install(std::move(previous));
        SDL_SetModState(KMOD_NONE);
        gpu->detach();
    }
};

TEST_F(WindowInputTest, WithTextEntryOnTypedTextCompositionAndEditingKeysAreTextNotices) {
    SdlEvents::text("ignored");  // no field asked for text entry
    SdlEvents::key(SDLK_BACKSPACE);
    loop.drain();
    EXPECT_EQ(log, std::vector<std::string>{"back"}) << "without text entry Backspace is the back key";
    log.clear();

    TextInput::instance().start(Rectangle(1, 2, 30, 10));
    EXPECT_TRUE(SDL_IsTextInputActive());
    SdlEvents::editing("か");
    SdlEvents::text("漢字");
    SdlEvents::key(SDLK_BACKSPACE);
    SdlEvents::key(SDLK_LEFT);
    SdlEvents::key(SDLK_RETURN);
    SdlEvents::key(SDLK_ESCAPE);
    loop.drain();
    // The numbers are the key enum's values in the order pressed: Backspace 0, Left 2, Return 6.
    // The same Backspace gave "back" before text entry was started.
    EXPECT_EQ(log, (std::vector<std::string>{"compose か", "text 漢字", "edit 0", "edit 2", "edit 6", "back"}))
        << "Escape stays the back key";
    TextInput::instance().stop();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(WindowInputTest, CtrlWithTheMouseAddsASecondFingerMirroredAboutTheWindowCentre) {
    const std::string m = std::to_string(TouchMirror::MIRRORED_TOUCH_ID);
    SDL_SetModState(KMOD_LCTRL);
    SdlEvents::mouse(SDL_MOUSEBUTTONDOWN, 10, 5);
    // The press is handled while Ctrl is still down. Ctrl is then released, and the second finger
    // must still follow until the button goes up.
    loop.drain();
    SDL_SetModState(KMOD_NONE);
    SdlEvents::mouse(SDL_MOUSEMOTION, 12, 6);
    SdlEvents::mouse(SDL_MOUSEBUTTONUP, 14, 7);
    SdlEvents::mouse(SDL_MOUSEBUTTONDOWN, 3, 3);
    SdlEvents::mouse(SDL_MOUSEBUTTONUP, 3, 3);
    loop.drain();
    // The mirrored point is the window size minus the finger: 40-10 and 30-5 give 30,25. Phases 0,
    // 1 and 2 are press, move and release. The last click, made without Ctrl, has one finger only.
    EXPECT_EQ(log, (std::vector<std::string>{"touch 0 0 10,5", "touch " + m + " 0 30,25", "touch 0 1 12,6",
                                             "touch " + m + " 1 28,24", "touch 0 2 14,7", "touch " + m + " 2 26,23",
                                             "touch 0 0 3,3", "touch 0 2 3,3"}));
}

}  // namespace
