/*
 * Keeps listeners by event type in the order they were added and delivers an event to them, then
 * along the bubbleParent chain if it bubbles. A listener may be tied to an owner's token: its
 * entry remembers a hook there, so cancelling the token removes the listener, and removing the
 * listener takes the hook back. The dispatcher's own lifetime tells hooks and running dispatches
 * that it is gone, since a listener may destroy it during delivery.
 */
#include "platform/runtime/EventDispatcher.h"

#include <algorithm>
#include <iterator>

namespace platform {

EventDispatcher::~EventDispatcher() {
    // A cancel in progress has already moved its hooks out of the token, so removeHook cannot
    // reach them; ending the lifetime first is what makes them do nothing.
    lifetime_.end();
    for (auto& [type, list] : listeners_)
        for (auto& e : list) forgetOwner(e);
}

void EventDispatcher::forgetOwner(const Entry& e) {
    if (e.owner) e.owner->removeHook(e.hook);
}

EventDispatcher::ListenerId EventDispatcher::addEventListener(const std::string& type, Listener listener) {
    return addEventListener(type, nullptr, std::move(listener));
}

EventDispatcher::ListenerId EventDispatcher::addEventListener(const std::string& type, const void* key,
                                                              Listener listener) {
    auto& list = listeners_[type];
    // A key already present under this type keeps its old listener and id, and the new listener is
    // discarded. Null keys are not compared, so keyless listeners are added each time.
    if (key) {
        for (auto& e : list)
            if (e.key == key) return e.id;
    }
    ListenerId id = nextId_++;
    // The function is shared so that a dispatch's snapshot keeps it alive while it runs, even if
    // the listener removes itself.
    list.push_back(Entry{id, key, std::make_shared<Listener>(std::move(listener)), std::nullopt, 0});
    return id;
}

EventDispatcher::ListenerId EventDispatcher::addEventListener(const std::string& type, const CancelToken& owner,
                                                              Listener listener) {
    // onCancel would run the hook at once on a cancelled token, so nothing is added and 0 is
    // returned.
    if (owner.isCancelled()) return 0;
    ListenerId id = addEventListener(type, nullptr, std::move(listener));
    // A null key means the entry was appended, so back() is the one just added.
    Entry& entry = listeners_[type].back();
    entry.owner = owner;
    // The hook runs only while this dispatcher lives: a cancel that destroys it part-way through
    // the owner's hooks leaves the rest alone.
    entry.hook = owner.onCancel([this, id, alive = lifetime_.token()] {
        if (!alive.isCancelled()) removeEventListener(id);
    });
    return id;
}

// Removed entries are destroyed last, once the dispatcher is no longer touched: a listener may
// hold the last reference to the dispatcher itself.
void EventDispatcher::removeEventListener(ListenerId id) {
    for (auto& [type, list] : listeners_) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.id == id; });
        if (it != list.end()) {
            Entry gone = std::move(*it);
            list.erase(it);
            forgetOwner(gone);
            return;
        }
    }
}

void EventDispatcher::removeEventListener(const std::string& type, const void* key) {
    auto found = listeners_.find(type);
    if (found == listeners_.end()) return;
    auto& list = found->second;
    std::vector<Entry> gone;
    // Stable, so the remaining listeners keep their calling order. A null key matches the keyless
    // entries, owner-bound ones included.
    auto kept = std::stable_partition(list.begin(), list.end(), [&](const Entry& e) { return e.key != key; });
    std::move(kept, list.end(), std::back_inserter(gone));
    list.erase(kept, list.end());
    std::for_each(gone.begin(), gone.end(), forgetOwner);
}

void EventDispatcher::removeEventListeners(const std::string& type) {
    std::map<std::string, std::vector<Entry>> gone;
    // An empty type removes the listeners of all types.
    if (type.empty()) {
        gone.swap(listeners_);
    } else if (auto found = listeners_.find(type); found != listeners_.end()) {
        gone.insert(listeners_.extract(found));
    }
    for (auto& [t, list] : gone) std::for_each(list.begin(), list.end(), forgetOwner);
}

bool EventDispatcher::hasEventListener(const std::string& type) const { return listenerCount(type) > 0; }

std::size_t EventDispatcher::listenerCount(const std::string& type) const {
    auto found = listeners_.find(type);
    return found == listeners_.end() ? 0 : found->second.size();
}

void EventDispatcher::invokeListeners(Event& event) {
    auto found = listeners_.find(event.type());
    if (found == listeners_.end()) return;
    // Work on a snapshot so listeners may add or remove listeners (or dispose this object);
    // a listener removed during the dispatch is not called afterwards.
    std::vector<Entry> snapshot = found->second;
    // A copy of the token, because the member goes away with the dispatcher.
    const CancelToken alive = lifetime_.token();
    event.currentTarget_ = this;
    for (auto& e : snapshot) {
        if (alive.isCancelled()) return;
        // Looked up afresh for each listener, since the one before may have taken the whole list
        // out of the map. If A removes B and adds C, B is skipped here and C, not in the snapshot,
        // waits for the next dispatch.
        auto& now = listeners_[event.type()];
        bool still = std::any_of(now.begin(), now.end(), [&](const Entry& x) { return x.id == e.id; });
        if (!still) continue;
        (*e.fn)(event);
        if (event.isImmediatePropagationStopped()) return;
    }
}

bool EventDispatcher::dispatchEvent(Event& event) {
    event.target_ = this;
    const CancelToken alive = lifetime_.token();
    invokeListeners(event);
    if (event.bubbles() && !alive.isCancelled()) {
        // target_ stays the dispatcher where the event began, while currentTarget_ changes with
        // each parent that has listeners for the type.
        for (EventDispatcher* p = bubbleParent(); p && !event.isPropagationStopped(); p = p->bubbleParent())
            p->invokeListeners(event);
    }
    return !event.isDefaultPrevented();
}

bool EventDispatcher::dispatchEventWith(const std::string& type, std::any data, bool bubbles) {
    Event e(type, std::move(data));
    e.setBubbles(bubbles);
    return dispatchEvent(e);
}

}  // namespace platform
