// AbstractScene: the base of every screen. A scene attaches its three containers to the shared
// layers and its update to the frame in its constructor, and leaves through changeScene, which
// hands over to the successor the caller has already constructed. Exactly one scene is live at
// a time; the live scene is owned here, and a scene that has left is freed on a later turn, so
// that the code that called changeScene finishes first.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BackKeyListener.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class AbstractScene : public platform::EventDispatcher {
public:
    // The screen lock's default brightness.
    static constexpr double LOCK_BRIGHTNESS = 0.6;

    ~AbstractScene() override;

    // Makes `scene` the live scene of the run (the first scene, or a restart); a scene live before
    // is disposed.
    static void launch(std::unique_ptr<AbstractScene> scene);
    // The live scene, or null.
    static AbstractScene* current();
    // Disposes the live scene and frees every scene that has left (end of a run; tests).
    static void shutdown();

    platform::Sprite& getNativeContainer() { return *nativeContainer; }
    // The shared layer over all scene content; windows and progress indicators go there.
    const std::shared_ptr<platform::Sprite>& windowLayer() const;
    bool isLocked() const { return lock_; }
    bool isDisposed() const { return disposed_; }

    // The small OK popup with the text, in the window layer; resolves when it has been closed.
    // A backable popup also closes on the back key.
    platform::Promise<void> showConfirmSmall(const std::string& text, bool backable,
                                             std::optional<std::string> title = std::nullopt);

protected:
    // Only subclasses construct a scene: the base by itself is no screen.
    AbstractScene();

    // The per-frame hook, skipped while the screen is locked.
    virtual void onUpdate() {}
    // Teardown: an override releases its own objects and then calls the base.
    virtual void dispose();
    // Pushed on the back-key stack it swallows the back key.
    void preventBackKey(const platform::Event*) {}
    // The lock is one flag, not a count: a second lock changes nothing and the first unlock ends it.
    // While locked, onUpdate pauses and the back key is swallowed.
    virtual void lockScreen(bool value, double brightness = LOCK_BRIGHTNESS);
    // Hands over to `nextScene`, which the caller has constructed (and which is already live).
    virtual void changeScene(std::unique_ptr<AbstractScene> nextScene);

    std::shared_ptr<platform::Sprite> background;
    std::shared_ptr<platform::Sprite> foreground;
    std::shared_ptr<platform::Sprite> nativeContainer;

private:
    void update();
    static void retire(std::unique_ptr<AbstractScene> scene);

    bool lock_ = false;
    bool disposed_ = false;
    BackKeyListenerRef preventBackKeyListener_;
    platform::EventLoop* loop_;
    platform::EventLoop::FrameListenerId frameListener_ = 0;
};

}  // namespace rabbit
