// EventDispatcher: listeners by event type; adding or removing listeners during a dispatch is safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Event.h"

namespace platform {

class EventDispatcher {
public:
    using Listener = std::function<void(Event&)>;
    using ListenerId = std::uint64_t;

    EventDispatcher() = default;
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Adds a listener; returns an id that removes it. Listeners run in the order they were added.
    ListenerId addEventListener(const std::string& type, Listener listener);
    // Adds a listener under a caller's key: the same key added twice for one type counts once,
    // which is what "one listener added twice" means for callbacks that are not comparable.
    ListenerId addEventListener(const std::string& type, const void* key, Listener listener);
    // Adds a listener for an owner: it is removed when the owner's token is cancelled (and never
    // added, returning 0, when it already is). Removing it by hand, or the dispatcher going
    // first, forgets the owner's hook.
    ListenerId addEventListener(const std::string& type, const CancelToken& owner, Listener listener);
    void removeEventListener(ListenerId id);
    void removeEventListener(const std::string& type, const void* key);
    void removeEventListeners(const std::string& type = {});
    bool hasEventListener(const std::string& type) const;
    std::size_t listenerCount(const std::string& type) const;

    // Delivers the event to this dispatcher's listeners (and, for bubbling events, to the
    // dispatchers bubbleParent() returns). Returns false when a listener prevented the default.
    bool dispatchEvent(Event& event);
    bool dispatchEventWith(const std::string& type, std::any data = {}, bool bubbles = false);

protected:
    // The next dispatcher a bubbling event visits; display objects return their parent.
    virtual EventDispatcher* bubbleParent() const { return nullptr; }
    void invokeListeners(Event& event);

private:
    struct Entry {
        ListenerId id;
        const void* key;
        std::shared_ptr<Listener> fn;
        // The owner's token and its hook, when an owner added the listener.
        std::optional<CancelToken> owner;
        CancelToken::HookId hook = 0;
    };
    static void forgetOwner(const Entry& e);
    std::map<std::string, std::vector<Entry>> listeners_;
    ListenerId nextId_ = 1;
    // Ends when the dispatcher goes: a dispatch in progress stops calling listeners then.
    Lifetime lifetime_;
};

}  // namespace platform
