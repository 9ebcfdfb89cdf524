// Rabbit: the application's document object. It sets the program up (device facade, screen
// fit, focus handling, the start-up chain that makes the 3D scene, the camera and the two 2D
// trees and then the layer tree with the first scene) and owns the one render step of every
// frame: clear, background tree, 3D scene, foreground tree, present. Until the layer tree exists
// it reports uncaught errors to the game server.
#pragma once

#include <functional>
#include <memory>

#include "core/GameCamera.h"
#include "core/GraphicsProvider.h"
#include "core/ScreenFit.h"
#include "core/Terminal.h"
#include "core/UncaughtErrorReporter.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"

namespace rabbit {

class Rabbit : public platform::EventDispatcher {
public:
    // Runs the construction steps and returns while the start-up chain is still pending.
    // `graphics` must outlive this object.
    explicit Rabbit(GraphicsProvider& graphics);
    ~Rabbit() override;
    Rabbit(const Rabbit&) = delete;
    Rabbit& operator=(const Rabbit&) = delete;

    // The uncaught errors the document object has handled in this run (kept by the application
    // context, so that each run counts afresh).
    static int errorReportCount();
    // For tests that run several programs in one process.
    static void resetErrorReportCount();

    // The document's uncaught-error notices (the boot scene listens here from the layer tree on).
    platform::EventDispatcher& uncaughtErrorEvents() { return *loop_; }
    GraphicsProvider& graphics() { return *graphics_; }
    const ScreenFit& screenFit() const { return fit_; }
    const GameCamera& camera() const { return camera_; }
    const GraphicsProvider::Viewport& viewport2D() const { return viewport_; }

    // The start-up chain has finished (layer tree built, render step registered).
    bool running() const { return running_; }
    bool renderStepRegistered() const { return renderStep_ != 0; }

    // "subtract": the destination darkened by the source colour.
    static constexpr const char* SUBTRACT = "subtract";

private:
    void onDeactive();
    void onActive();
    void onEnterFrame();
    // Fits the picture again when the screen's size is no longer the one it was fitted to.
    void refitToScreen();
    void addRenderStep();
    void removeRenderStep();
    void initializeComplete();
    void startUpFailed(const platform::Error& error);

    static int& reportCount();

    GraphicsProvider* graphics_;
    platform::EventLoop* loop_;
    // The tween clock of the interface (windows, buttons, fades), moved by the loop's frames.
    platform::FrameTweenClock tweens_;
    ScreenFit fit_;
    GameCamera camera_;
    GraphicsProvider::Viewport viewport_;
    UncaughtErrorReporter reporter_;
    platform::EventDispatcher::ListenerId uncaughtListener_ = 0;
    // The render step comes and goes with focus; it is the frame's draw phase.
    platform::EventLoop::FrameListenerId renderStep_ = 0;
    Terminal::FocusListener deactivate_;
    Terminal::FocusListener activate_;
    bool running_ = false;
    bool inactive_ = false;
    // Start-up steps and focus changes run on later turns: none of them once this has ended.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
