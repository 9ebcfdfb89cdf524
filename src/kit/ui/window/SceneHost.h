// SceneHost: what the windows, the status bar, the purchase chain and the economy operations use
// of the screen they stand on: its lifetime, its window layer and native container, its events,
// its windows and standard dialogs as promises, the wrapper of server calls and the user actions
// run under its screen lock. The scene base implements it; nothing here knows a scene.
//
// Every promise it returns belongs to the screen: once the screen is disposed it, and every chain
// derived from it, settles as cancelled and none of their handlers runs.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/Promise.h"

namespace platform {
class Sprite;
}

namespace rabbit {

class UIWindow;

class SceneHost {
public:
    // The screen lock's default brightness.
    static constexpr double LOCK_BRIGHTNESS = 0.6;
    // The window back button's place: right of the view's left edge, on the frame's bottom.
    static constexpr double BACK_BUTTON_X = 100;
    static constexpr double BACK_BUTTON_Y = 1280;

    virtual ~SceneHost() = default;

    // The screen's token: cancelled when the screen is disposed.
    virtual const platform::CancelToken& lifetime() const = 0;
    // The shared layer over all scene content; windows and progress indicators go there.
    virtual const std::shared_ptr<platform::Sprite>& windowLayer() const = 0;
    // The screen's container on the native layer (the birthday entry's fields).
    virtual platform::Sprite& getNativeContainer() = 0;
    // Where the screen's own events (CommonSceneEvent) are dispatched and listened to.
    virtual platform::EventDispatcher& sceneEvents() = 0;

    // The small OK dialog with the text; resolves (with nothing) however it was closed.
    virtual platform::Promise<void> showConfirmSmall(const std::string& text, bool backable,
                                                     std::optional<std::string> title = std::nullopt) = 0;
    // The text in a dialog of that kind; resolves with the chosen button's ButtonType.
    virtual platform::Promise<std::string> showAlert(const std::string& windowType, std::optional<std::string> title,
                                                     const std::string& text, bool backable,
                                                     std::shared_ptr<platform::Sprite> dimmerLayer = nullptr,
                                                     bool multiline = false, bool htmlText = false) = 0;
    // Shows the window in the target (the window layer by default), with a back button and the
    // back key when backable; resolves once: "BUTTON_CLOSE" from the back button or key, else the
    // data of the window's "window_touch".
    virtual platform::Promise<std::any> showUIWindow(std::shared_ptr<UIWindow> window, bool backable = true,
                                                     std::shared_ptr<platform::Sprite> target = nullptr) = 0;
    // The error's message in a small dialog; nothing for no error.
    virtual std::optional<platform::Promise<void>> showErrorDialog(const std::optional<platform::Error>& error) = 0;

    // Wraps a server call: the spinner turns while it runs, terminating and version-up answers
    // never settle, every other answer and every failure passes on.
    virtual platform::Promise<nlohmann::json> connect(platform::Promise<nlohmann::json> command) = 0;

    // Runs a user action under the screen lock: "exclusiveCommandStart", the lock, and when the
    // command has settled the unlock and "exclusiveCommandEnd". A failure is shown in a small
    // dialog (the lock stays until it is closed) and the chain then yields none. Overlapping
    // commands share the lock: it lasts until the last of them has settled.
    template <class T> platform::Promise<std::optional<T>> exclusiveCommand(platform::Promise<T> command,
                                                                           double brightness = LOCK_BRIGHTNESS) {
        beginExclusive(brightness);
        return command.bind(lifetime())
            .then([](const T& v) { return std::optional<T>(v); })
            .otherwise([this](const platform::Error& e) -> platform::Promise<std::optional<T>> {
                return showErrorDialog(e)->then([] { return std::optional<T>(); });
            })
            .always([this] { endExclusive(); });
    }
    platform::Promise<void> exclusiveCommand(platform::Promise<void> command, double brightness = LOCK_BRIGHTNESS);

    // As exclusiveCommand, but the command's value goes to onSuccess and a failure of the command
    // or of onSuccess to onFailed; the chain yields what they return. Neither runs once the screen
    // is disposed.
    template <class T, class S, class F>
    auto exclusiveCommandWithListener(platform::Promise<T> command, S onSuccess, F onFailed, double brightness = LOCK_BRIGHTNESS) {
        beginExclusive(brightness);
        return command.bind(lifetime()).then(std::move(onSuccess)).otherwise(std::move(onFailed)).always([this] {
            endExclusive();
        });
    }

protected:
    // The start and the end of one user action under the lock.
    virtual void beginExclusive(double brightness) = 0;
    virtual void endExclusive() = 0;
};

}  // namespace rabbit
