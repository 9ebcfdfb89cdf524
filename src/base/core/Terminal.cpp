/*
 * Keeps what the run knows of its device and passes the loop's back key and focus events on to
 * listeners. initialize stores the stage functions and subscribes to the loop; the other methods
 * work on the same State, found through the current application context. The back key goes to the
 * front of a stack of listeners, while focus listeners come in pairs that take turns on the loop.
 * Focus registration needs initialize first, and does nothing on a desktop system.
 */
#include "core/Terminal.h"

#include <algorithm>
#include <cctype>

#include "core/ApplicationContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"

namespace rabbit {

namespace {
// Turns the build's placeholder text into UNKNOWN; an absent answer stays absent and is logged as
// null.
std::optional<std::string> orUnknown(std::optional<std::string> answer, const char* stubText) {
    if (answer && *answer == stubText) return std::string(Terminal::UNKNOWN);
    return answer;
}
}  // namespace

Terminal::State& Terminal::state() { return ApplicationContext::current().state<State>(); }

void Terminal::setUp(ApplicationContext& run) { run.setUp<State>(); }

Terminal::State::~State() { unsubscribe(*this); }

void Terminal::initialize(Stage stage, GetBuild build, std::string osDescription) {
    State& s = state();
    if (s.initialized) return;
    s.initialized = true;
    s.stage = std::move(stage);
    s.osDescription = std::move(osDescription);
    s.watch = std::make_shared<LoopWatch>(platform::EventLoop::current());
    s.backKeyId = s.loop()->addEventListener(platform::RuntimeEvents::BACK_KEY, &onBackKey);
    // The size functions read the stage from the state, so it is stored above. The whole screen
    // counts as used until a ScreenFit is applied.
    s.width = fullScreenWidth();
    s.height = fullScreenHeight();
    s.backKeys.clear();
    s.deactivatePairs.clear();
    s.activatePairs.clear();
    s.deviceModel = orUnknown(build.getModel(), GetBuild::NONE_MODEL);
    s.deviceOs = orUnknown(build.getVersionRelease(), GetBuild::NONE_VERSION_RELEASE);
    platform::Log::debug("[Terminal] DEVICE_MODEL = " + s.deviceModel.value_or("null"));
    platform::Log::debug("[Terminal] DEVICE_OS = " + s.deviceOs.value_or("null"));
}

void Terminal::shutdown() {
    State& s = state();
    // Must precede the reset, which drops the listener ids needed to unsubscribe.
    unsubscribe(s);
    s = State{};
}

void Terminal::unsubscribe(State& s) {
    if (auto* loop = s.loop()) {
        loop->removeEventListener(s.backKeyId);
        // Registering a listener again with another partner replaces its pair in one map only, so
        // both maps are walked to reach every pair still held.
        for (auto* map : {&s.deactivatePairs, &s.activatePairs})
            for (auto& [key, pair] : *map) {
                loop->removeEventListener(pair->deactivateId);
                loop->removeEventListener(pair->activateId);
            }
    }
}

std::uint32_t Terminal::fullScreenWidth() {
    auto& f = state().stage.fullScreenWidth;
    return f ? f() : 0;
}

std::uint32_t Terminal::fullScreenHeight() {
    auto& f = state().stage.fullScreenHeight;
    return f ? f() : 0;
}

bool Terminal::isDesktopOs(const std::string& osDescription) {
    std::string lower = osDescription;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A match anywhere in the text counts, whatever its case: "macOS" is a desktop, "Linux" is
    // not.
    return lower.find("windows") != std::string::npos || lower.find("mac") != std::string::npos;
}

bool Terminal::isDesktop() {
    const State& s = state();
    // Before initialize no description is stored, so the machine is asked directly.
    return isDesktopOs(s.initialized ? s.osDescription : GetBuild::machineOsDescription());
}

void Terminal::resetBackKeyListeners() { state().backKeys.clear(); }

void Terminal::attachBackKeyListener(const BackKeyListenerRef& listener) {
    if (!listener) return;
    auto& keys = state().backKeys;
    // The newest listener goes to the front and is the only one to hear the key until it is
    // detached. A listener attached twice has two entries, and detaching removes the one nearest
    // the front.
    keys.insert(keys.begin(), listener);
}

void Terminal::detachBackKeyListener(const BackKeyListenerRef& listener) {
    auto& keys = state().backKeys;
    auto it = std::find(keys.begin(), keys.end(), listener);
    if (it != keys.end()) keys.erase(it);
}

void Terminal::onBackKey(platform::Event& event) {
    auto& keys = state().backKeys;
    if (keys.empty()) return;  // the key keeps the system's default action
    // Hold the listener: it may detach itself (or reset the stack) while it runs.
    BackKeyListenerRef front = keys.front();
    event.preventDefault();
    front->invoke();
}

void Terminal::subscribeDeactivate(const std::shared_ptr<Pair>& pair) {
    State& s = state();
    // The loop's callback holds the pair weakly, so the maps decide how long it lives; once it is
    // dropped from them the callback does nothing.
    std::weak_ptr<Pair> weak = pair;
    pair->deactivateId = s.loop()->addEventListener(platform::RuntimeEvents::DEACTIVATE, [weak](platform::Event&) {
        auto p = weak.lock();
        if (!p) return;
        State& st = state();
        st.loop()->removeEventListener(p->deactivateId);
        p->deactivateId = 0;
        // The pair now waits for activation, so deactivate cannot run twice without an activate
        // between. Subscribing comes before the listener's call: if the listener unregisters the
        // pair, the new subscription is already there to be removed.
        subscribeActivate(p);
        (*p->deactivate)();
    });
}

void Terminal::subscribeActivate(const std::shared_ptr<Pair>& pair) {
    State& s = state();
    std::weak_ptr<Pair> weak = pair;
    pair->activateId = s.loop()->addEventListener(platform::RuntimeEvents::ACTIVATE, [weak](platform::Event&) {
        auto p = weak.lock();
        if (!p) return;
        State& st = state();
        st.loop()->removeEventListener(p->activateId);
        p->activateId = 0;
        // The mirror of the step in subscribeDeactivate: the pair waits for the next deactivation
        // before its listener runs.
        subscribeDeactivate(p);
        (*p->activate)();
    });
}

void Terminal::registerFocusListeners(const FocusListener& deactivate, const FocusListener& activate) {
    if (isDesktop()) return;
    State& s = state();
    if (!s.loop()) throw std::logic_error("[Terminal] registerFocusListeners before initialize");
    if (!deactivate || !activate) throw std::invalid_argument("[Terminal] registerFocusListeners with an empty listener");
    auto pair = std::make_shared<Pair>();
    pair->deactivate = deactivate;
    pair->activate = activate;
    // The keys are the listeners' addresses, so unregistering needs the same listener objects, not
    // equal copies.
    s.deactivatePairs[deactivate.get()] = pair;
    s.activatePairs[activate.get()] = pair;
    subscribeDeactivate(pair);
}

void Terminal::unregisterFocusListeners(const FocusListener& deactivate, const FocusListener& activate) {
    if (isDesktop()) return;
    State& s = state();
    auto d = s.deactivatePairs.find(deactivate.get());
    auto a = s.activatePairs.find(activate.get());
    // Both listeners must belong to one pair: after registering (d1, a1) and (d2, a2),
    // unregistering (d1, a2) throws and leaves both pairs in place.
    if (d == s.deactivatePairs.end() || a == s.activatePairs.end() || d->second != a->second)
        throw platform::Error::value(UNPAIRED_FOCUS_LISTENERS);
    auto pair = d->second;
    if (auto* loop = s.loop()) {
        // Either event may be the one the pair waits for, so both ids are removed.
        loop->removeEventListener(pair->deactivateId);
        loop->removeEventListener(pair->activateId);
    }
    pair->deactivateId = pair->activateId = 0;
    s.deactivatePairs.erase(d);
    s.activatePairs.erase(a);
}

}  // namespace rabbit
