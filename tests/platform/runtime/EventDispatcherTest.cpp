// Listeners added for an owner: they go with the owner's token, and leave no hook behind when
// they go first.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventDispatcher.h"

using namespace platform;

namespace {

TEST(EventDispatcherOwner, AListenerIsRemovedWhenItsOwnerEnds) {
    EventDispatcher d;
    auto owner = std::make_unique<Lifetime>();
    int owned = 0, plain = 0;
    d.addEventListener("ping", owner->token(), [&](Event&) { ++owned; });
    d.addEventListener("ping", [&](Event&) { ++plain; });
    d.dispatchEventWith("ping");
    EXPECT_EQ(owned, 1);
    // One owned listener puts one hook on the token; the plain listener has no owner and adds
    // none.
    EXPECT_EQ(owner->token().hookCount(), 1u);
    owner->end();
    EXPECT_EQ(d.listenerCount("ping"), 1u);  // removed, not just muted
    d.dispatchEventWith("ping");
    EXPECT_EQ(owned, 1);
    // The plain listener heard both dispatches, the owned one just the first.
    EXPECT_EQ(plain, 2);
    // A destroyed owner ends the same way.
    auto second = std::make_unique<Lifetime>();
    d.addEventListener("ping", second->token(), [&](Event&) { ++owned; });
    second.reset();
    EXPECT_EQ(d.listenerCount("ping"), 1u);
}

TEST(EventDispatcherOwner, AnOwnerEndedDuringADispatchStopsItsLaterListenersAtOnce) {
    EventDispatcher d;
    Lifetime owner;
    std::vector<std::string> log;
    // Listeners run in the order they were added, so this one ends the owner while the owned
    // listener is still waiting for its turn in the same pass. That listener must be skipped
    // without disturbing the one behind it.
    d.addEventListener("ping", [&](Event&) {
        log.push_back("plain");
        owner.end();
    });
    d.addEventListener("ping", owner.token(), [&](Event&) { log.push_back("owned"); });
    d.addEventListener("ping", [&](Event&) { log.push_back("after"); });
    d.dispatchEventWith("ping");
    EXPECT_EQ(log, (std::vector<std::string>{"plain", "after"}));
    EXPECT_EQ(d.listenerCount("ping"), 2u);
}

TEST(EventDispatcherOwner, AnOwnerThatHasEndedAddsNothing) {
    EventDispatcher d;
    Lifetime owner;
    owner.end();
    bool called = false;
    // The id 0 means that nothing was added.
    EXPECT_EQ(d.addEventListener("ping", owner.token(), [&](Event&) { called = true; }), 0u);
    EXPECT_FALSE(d.hasEventListener("ping"));
    d.dispatchEventWith("ping");
    EXPECT_FALSE(called);
}

TEST(EventDispatcherOwner, EveryWayOfRemovingByHandForgetsTheOwnersHook) {
    // Each entry removes the same single listener by another route. It was added without a key,
    // and the "by key" entry shows that a null key matches such a listener. The last entry does
    // nothing by itself: there the dispatcher's destructor has to take the hook off.
    const std::vector<std::pair<std::string, std::function<void(EventDispatcher&, EventDispatcher::ListenerId)>>> ways{
        {"by id", [](EventDispatcher& d, EventDispatcher::ListenerId id) { d.removeEventListener(id); }},
        {"by type", [](EventDispatcher& d, EventDispatcher::ListenerId) { d.removeEventListeners("ping"); }},
        {"all", [](EventDispatcher& d, EventDispatcher::ListenerId) { d.removeEventListeners(); }},
        {"by key", [](EventDispatcher& d, EventDispatcher::ListenerId) { d.removeEventListener("ping", nullptr); }},
        {"dispatcher destroyed", [](EventDispatcher&, EventDispatcher::ListenerId) {}},
    };
    for (const auto& [name, remove] : ways) {
        SCOPED_TRACE(name);
        Lifetime owner;
        int calls = 0;
        {
            EventDispatcher d;
            auto id = d.addEventListener("ping", owner.token(), [&](Event&) { ++calls; });
            EXPECT_EQ(owner.token().hookCount(), 1u);
            remove(d, id);
            // In the destructor case the listener is still in place here, so its hook count can be
            // checked only after the closing brace.
            if (name != "dispatcher destroyed") {
                EXPECT_EQ(owner.token().hookCount(), 0u);
                d.dispatchEventWith("ping");
            }
        }
        EXPECT_EQ(owner.token().hookCount(), 0u);  // no hook into a dispatcher that has gone
        owner.end();
        EXPECT_EQ(calls, 0);
    }
}

TEST(EventDispatcherOwner, AnOwnerWhoseEndDestroysTheDispatcherLeavesTheRestAlone) {
    // The newest listener holds the last reference to its dispatcher: the owner's end removes it
    // first, which destroys the dispatcher while the owner's older hook is still to run.
    Lifetime owner;
    auto d = std::make_shared<EventDispatcher>();
    int calls = 0;
    d->addEventListener("ping", owner.token(), [&](Event&) { ++calls; });
    // The dispatcher holds this callback and the callback holds the dispatcher, a cycle that keeps
    // both alive until the listener is removed.
    d->addEventListener("pong", owner.token(), [keep = d](Event&) {});
    std::weak_ptr<EventDispatcher> watch = d;
    // From here on the capture in the "pong" listener is the only strong reference, which is why
    // watch has not expired yet.
    d.reset();
    EXPECT_FALSE(watch.expired());
    // Hooks run newest first. The "pong" hook goes first and frees the dispatcher, so the "ping"
    // hook that was registered earlier must not reach into it any more.
    owner.end();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(calls, 0);
}

}  // namespace
