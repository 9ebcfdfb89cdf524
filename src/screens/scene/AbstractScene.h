// AbstractScene: the base of every screen. A scene attaches its three containers to the shared
// layers and its update to the frame in its constructor, and leaves through changeScene, which
// hands over to the successor the caller has already constructed. Exactly one scene is live at
// a time; the live scene is owned here, and a scene that has left is freed on a later turn, so
// that the code that called changeScene finishes first.
//
// It also gives every screen the screen lock with its dimmer, the tap effect, the wrapper of
// server calls (connect: the spinner, the terminating and version-up answers), the user actions
// run under the lock (exclusiveCommand), the windows and standard dialogs as promises, and the
// iris transitions and colour fades: what the kit's windows and the economy operations use of a
// screen (SceneHost). Nothing of it calls a scene back after its dispose.
//
// A scene holds a Lifetime that ends with its dispose: its requests, timers and promise chains
// given the scene's token (lifetime(), bound(), guarded(), postLater(), setTimeout(),
// setInterval()) are cancelled then, and none of their callbacks runs afterwards. The promises the
// base returns (commands, connect, windows, dialogs, transitions) are the scene's in that way too.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BackKeyListener.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"
#include "platform/tween/Tween.h"
#include "ui/window/CommonSceneEvent.h"
#include "ui/window/SceneHost.h"

namespace platform {
class TouchEvent;
}

namespace rabbit {

class ApplicationContext;
class Dimmer;
class PopupWindow;
class UIWindow;
class UserData;

class AbstractScene : public platform::EventDispatcher, public SceneHost {
public:
    static constexpr double LOCK_FADE_SECONDS = 0.2;
    // The exit status of an application ended by a terminating server answer: not a success.
    static constexpr int TERMINATION_EXIT_CODE = 1;
    // The text of alerts and small dialogs.
    static constexpr double ALERT_TEXT_WIDTH = 550;
    static constexpr double ALERT_TEXT_SIZE = 32;
    // The smallest type a long message is set in to fit its dialog (it is shrunk beyond that).
    static constexpr double ALERT_TEXT_MIN_SIZE = 18;
    static constexpr int TAP_LIGHTS = 10;

    ~AbstractScene() override;

    // Makes `scene` the live scene of the run (the first scene, or a restart); a scene live before
    // is disposed.
    static void launch(std::unique_ptr<AbstractScene> scene);
    // The live scene, or null.
    static AbstractScene* current();
    // Disposes the live scene and frees every scene that has left (end of a run; tests).
    static void shutdown();
    // Sets the run's place of the scenes up in `run` (the run's order of set-up).
    static void setUp(ApplicationContext& run);
    // A point inside a screen a repeatable run may wait for ("TitleScene_selectArea": letters,
    // digits and "_"), reported to the run like the scenes' names; taken once, in order.
    static void reportPoint(const std::string& name);
    static std::vector<std::string> takeReportedPoints();

    platform::Sprite& getNativeContainer() override { return *nativeContainer; }
    // The shared layer over all scene content; windows and progress indicators go there.
    const std::shared_ptr<platform::Sprite>& windowLayer() const override;
    // The scene object itself.
    platform::EventDispatcher& sceneEvents() override { return *this; }
    bool isLocked() const { return lock_; }
    bool isDisposed() const { return lifetime_.ended(); }
    // The scene's token: cancelled when the scene is disposed. Hand it to requests (HttpCancel),
    // timers and later turns (EventLoop) and chains (Promise::bind) that belong to the scene.
    const platform::CancelToken& lifetime() const override { return lifetime_.token(); }

    // The small OK dialog with the text; resolves (with nothing) however it was closed. Before
    // the design document has loaded (early boot) the program's own message box stands in.
    platform::Promise<void> showConfirmSmall(const std::string& text, bool backable,
                                             std::optional<std::string> title = std::nullopt) override;

    // Wraps a server call: the spinner turns while it runs. A null answer fails; an answer
    // without "result_code" passes on after a warning; 20, 100 and 820-822 show their dialog and
    // then end the application; 800-802 leave the player on the version-up window; every other
    // answer and every failure pass on unchanged. The first two kinds never settle.
    platform::Promise<nlohmann::json> connect(platform::Promise<nlohmann::json> command) override;

    // The user actions under the lock (exclusiveCommand, exclusiveCommandWithListener) are the
    // SceneHost's; their chains are the scene's.

    // The text (word-wrapped, 550 wide, white, size 32) in a dialog of that kind; resolves with
    // the chosen button's ButtonType.
    platform::Promise<std::string> showAlert(const std::string& windowType, std::optional<std::string> title,
                                             const std::string& text, bool backable,
                                             std::shared_ptr<platform::Sprite> dimmerLayer = nullptr,
                                             bool multiline = false, bool htmlText = false) override;
    platform::Promise<std::string> showPopupWindow(const std::string& windowType, std::optional<std::string> title,
                                                   std::shared_ptr<platform::DisplayObject> content, bool backable,
                                                   std::shared_ptr<platform::Sprite> dimmerLayer = nullptr);
    // Shows a dialog made beforehand, as showPopupWindow does.
    platform::Promise<std::string> showPopup(std::shared_ptr<PopupWindow> window, bool backable,
                                             std::shared_ptr<platform::Sprite> dimmerLayer = nullptr);
    // Shows the window in the target (the window layer by default): with a back button and the
    // back key when backable. Resolves once: "BUTTON_CLOSE" from the back button or key, else the
    // data of the window's "window_touch".
    platform::Promise<std::any> showUIWindow(std::shared_ptr<UIWindow> window, bool backable = true,
                                             std::shared_ptr<platform::Sprite> target = nullptr) override;
    // The error's message in a small dialog; nothing for no error.
    std::optional<platform::Promise<void>> showErrorDialog(const std::optional<platform::Error>& error) override;

    // The dimmer of the current (or last) lock, the running iris of transitionOut.
    const std::shared_ptr<Dimmer>& lockDimmer() const { return dimmer_; }
    // User actions under way.
    int exclusiveCommandsRunning() const { return exclusiveCommands_; }

protected:
    // Only subclasses construct a scene: the base by itself is no screen.
    AbstractScene();

    // The promise given to the scene: once the scene is disposed it, and every chain derived from
    // it, settles as cancelled and none of their handlers runs.
    template <class T> platform::Promise<T> bound(const platform::Promise<T>& promise) const {
        return promise.bind(lifetime());
    }
    // fn as a callback that does nothing once the scene is disposed: for listeners on objects
    // that outlive the scene.
    template <class F> auto guarded(F fn) const { return lifetime_.guard(std::move(fn)); }
    // A later turn, a timeout and an interval of the scene: dropped when it is disposed.
    void postLater(platform::EventLoop::Callback fn);
    platform::EventLoop::TimerId setTimeout(double ms, platform::EventLoop::Callback fn);
    platform::EventLoop::TimerId setInterval(double ms, platform::EventLoop::Callback fn);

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
    // The tap effect: a circle where a touch begins, a burst of lights where it ends.
    virtual void showEffectOnTap(platform::TouchEvent& event);

    // An iris opening from closed at (x, y) (right of the view's centre, below its top) in 0.6 s.
    platform::Promise<void> transitionIn(double x, double y, std::shared_ptr<platform::Sprite> target = nullptr);
    // An iris closing onto (x, y) in 0.8 s; the closed iris stays and the layers stay untouchable.
    platform::Promise<void> transitionOut(double x, double y, std::shared_ptr<platform::Sprite> target = nullptr);
    // A colour over the view fading out (in) over `time`; the tween is returned unplayed. It makes
    // the foreground untouchable, which the caller restores when it wants input again.
    platform::Tween fadeInTween(unsigned color, double time, std::shared_ptr<platform::Sprite> target = nullptr,
                                std::function<void()> onEndTween = nullptr);
    platform::Tween fadeOutTween(unsigned color, double time, std::shared_ptr<platform::Sprite> target = nullptr,
                                 std::function<void()> onEndTween = nullptr);

    std::shared_ptr<platform::Sprite> background;
    std::shared_ptr<platform::Sprite> foreground;
    std::shared_ptr<platform::Sprite> nativeContainer;

private:
    void update();
    static void retire(std::unique_ptr<AbstractScene> scene);
    void beginExclusive(double brightness) override;
    void endExclusive() override;
    platform::Promise<void> showTerminationDialog(int code);
    void terminateApplication();
    platform::Tween fadeTween(unsigned color, double time, std::shared_ptr<platform::Sprite> target,
                              std::function<void()> onEndTween, double from, double to);

    bool lock_ = false;
    int exclusiveCommands_ = 0;
    std::shared_ptr<Dimmer> dimmer_;
    platform::Tween dimmerTween_;
    // Ends with dispose: everything given its token is cancelled then.
    platform::Lifetime lifetime_;
    BackKeyListenerRef preventBackKeyListener_;
    platform::EventLoop* loop_;
};

}  // namespace rabbit
