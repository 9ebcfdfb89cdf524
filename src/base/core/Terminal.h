// Terminal: the device facade: platform code, device model and OS release, screen size and
// content scale factor, the back-key listener stack and the paired deactivate/activate listeners.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BackKeyListener.h"
#include "core/GetBuild.h"
#include "core/LoopWatch.h"
#include "core/RunValue.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {
class EventLoop;
}

namespace rabbit {

class Terminal {
public:
    // What Terminal reads of the runtime's stage: its full-screen size in pixels, read anew at
    // every access.
    struct Stage {
        std::function<std::uint32_t()> fullScreenWidth;
        std::function<std::uint32_t()> fullScreenHeight;
    };

    // A deactivate or activate function; pairs are registered and removed by identity.
    using FocusListener = std::shared_ptr<const std::function<void()>>;

private:
    struct Pair {
        FocusListener deactivate;
        FocusListener activate;
        platform::EventDispatcher::ListenerId deactivateId = 0;
        platform::EventDispatcher::ListenerId activateId = 0;
    };
    // The run's device state, kept by the application context; it stops listening when the run
    // ends.
    struct State {
        State() = default;
        State& operator=(State&&) = default;
        ~State();
        bool initialized = false;
        Stage stage;
        std::string osDescription;
        // The loop initialize listened on; null before, and once that loop has closed.
        std::shared_ptr<LoopWatch> watch;
        platform::EventLoop* loop() const { return watch ? watch->loop() : nullptr; }
        platform::EventDispatcher::ListenerId backKeyId = 0;
        std::vector<BackKeyListenerRef> backKeys;
        std::map<const void*, std::shared_ptr<Pair>> deactivatePairs;
        std::map<const void*, std::shared_ptr<Pair>> activatePairs;
        std::optional<std::string> deviceModel;
        std::optional<std::string> deviceOs;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        double contentScaleFactor = 1;
    };
    // The current application context's state.
    static State& state();

public:
    // Sets the run's device state up in `run` (the run's order of set-up).
    static void setUp(ApplicationContext& run);

    static FocusListener focusListener(std::function<void()> fn) {
        return std::make_shared<const std::function<void()>>(std::move(fn));
    }

    // The platform code sent to the server and the web links: "2" in this build ("1" is iOS).
    static constexpr const char* PLATFORM = "2";
    static constexpr const char* UNKNOWN = "<unknown>";
    static constexpr const char* UNPAIRED_FOCUS_LISTENERS =
        "deactivateとactivateが対応したリスナーではありません";

    // The run's device values (each run starts them afresh). Device model and OS release;
    // nullopt before initialize (or when the extension gave no text).
    static inline const RunValue<State, std::optional<std::string>> DEVICE_MODEL{&State::deviceModel};
    static inline const RunValue<State, std::optional<std::string>> DEVICE_OS{&State::deviceOs};
    // Full-screen size after initialize; after the screen fit the used size (one may be cut).
    static inline const RunValue<State, std::uint32_t> width{&State::width};
    static inline const RunValue<State, std::uint32_t> height{&State::height};
    // Pixels per logical unit, set by the screen fit.
    static inline const RunValue<State, double> contentScaleFactor{&State::contentScaleFactor};

    // Keeps the stage, listens to the current loop's back-key notices, reads the screen size and
    // the device model and release. Every later call does nothing (until shutdown).
    static void initialize(Stage stage, GetBuild build = GetBuild(),
                           std::string osDescription = GetBuild::machineOsDescription());
    static bool initialized() { return state().initialized; }
    // Forgets everything initialize set up and unsubscribes from the loop, so that a later
    // initialize starts afresh. Call it before the loop goes away (end of the run, tests).
    static void shutdown();

    static std::uint32_t fullScreenWidth();
    static std::uint32_t fullScreenHeight();
    // True when the runtime's OS description, lower-cased, contains "windows" or "mac".
    static bool isDesktop();
    static bool isDesktopOs(const std::string& osDescription);

    // Back-key stack, newest first. The back key calls only the front listener.
    static void resetBackKeyListeners();
    static void attachBackKeyListener(const BackKeyListenerRef& listener);
    // Removes the front-most occurrence; a listener not on the stack is ignored.
    static void detachBackKeyListener(const BackKeyListenerRef& listener);
    static std::size_t backKeyListenerCount() { return state().backKeys.size(); }

    // Deactivate/activate pairs, called strictly alternately (deactivate first), pairs in the
    // order they were registered. No effect on a desktop OS.
    static void registerFocusListeners(const FocusListener& deactivate, const FocusListener& activate);
    // Throws UNPAIRED_FOCUS_LISTENERS (a bare text) when the two were not registered as one pair.
    static void unregisterFocusListeners(const FocusListener& deactivate, const FocusListener& activate);

private:
    static void onBackKey(platform::Event& event);
    static void subscribeDeactivate(const std::shared_ptr<Pair>& pair);
    static void subscribeActivate(const std::shared_ptr<Pair>& pair);
    // Removes the state's listeners from its loop while that loop exists.
    static void unsubscribe(State& s);
};

}  // namespace rabbit
