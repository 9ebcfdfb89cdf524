/*
 * Checks what an event loop runs and in which order, with a manual clock that moves only when a
 * test advances it, so that every expected time and count is exact. Timers, posted turns and frame
 * listeners write to a shared log or to counters, which are compared after advance() or
 * advanceFrames(). Other cases follow listeners through removal: by id, by the end of their owner,
 * or by the loss of the loop itself. The rest cover exceptions and runtime notices, which reach
 * listeners as events, and a dispatcher used without a loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"

using namespace platform;

namespace {

// Each test gets a fresh loop at time 0. Time moves in advance() and advanceFrames(), and
// callbacks run inside those calls on the test's own thread, so log needs no locking.
struct EventLoopTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::vector<std::string> log;
};

TEST_F(EventLoopTest, TimersFramesAndLaterTurnsRunInADeterministicOrder) {
    loop.setFrameRate(10);  // a frame every 100 ms
    loop.setTimeout(250, [&] { log.push_back("t250@" + std::to_string(int(loop.now()))); });
    loop.setTimeout(100, [&] {
        log.push_back("t100");
        loop.post([&] { log.push_back("turn after t100"); });
    });
    auto iv = loop.setInterval(120, [&] { log.push_back("iv@" + std::to_string(int(loop.now()))); });
    loop.addFrameListener(FramePhase::Scene, [&] { log.push_back("frame@" + std::to_string(int(loop.now()))); });
    // At 100 both a timer and a frame are due: the timer goes first, then the turn it posted, then
    // the frame. The interval follows at 120 and 240, and the one-shot timer at 250.
    loop.advance(260);
    loop.clearTimer(iv);
    // The cleared interval would have been due next at 360. The clock goes from 260 to 460, which
    // leaves just the frames at 300 and 400.
    loop.advance(200);
    std::vector<std::string> expected{"t100", "turn after t100", "frame@100", "iv@120", "frame@200",
                                      "iv@240", "t250@250", "frame@300", "frame@400"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(loop.now(), 460);
}

TEST_F(EventLoopTest, FrameListenersRunInPhaseOrderWhateverTheOrderOfAdding) {
    // Every phase twice, added in a shuffled order: the frame runs them phase by phase, and the
    // two of one phase in the order they were added.
    struct Added {
        FramePhase phase;
        const char* name;
    };
    const std::vector<Added> added{
        {FramePhase::Draw, "draw A"},     {FramePhase::Scene, "scene A"},   {FramePhase::Scene3D, "3d A"},
        {FramePhase::Tweens, "tweens A"}, {FramePhase::Input, "input A"},   {FramePhase::Draw, "draw B"},
        {FramePhase::Input, "input B"},   {FramePhase::Scene3D, "3d B"},    {FramePhase::Scene, "scene B"},
        {FramePhase::Tweens, "tweens B"},
    };
    for (const auto& a : added) loop.addFrameListener(a.phase, [this, name = a.name] { log.push_back(name); });
    // The ENTER_FRAME notice comes after the listeners of all phases, although it is sent for the
    // same frame.
    loop.addEventListener(RuntimeEvents::ENTER_FRAME, [&](Event&) { log.push_back("notice"); });
    loop.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"input A", "input B", "tweens A", "tweens B", "scene A", "scene B",
                                             "3d A", "3d B", "draw A", "draw B", "notice"}));
    // A listener added during a frame takes its phase's place from the next frame on.
    log.clear();
    // Keeps the listener below from adding another "input C" in every frame.
    bool grown = false;
    loop.addFrameListener(FramePhase::Scene, [&] {
        if (!grown) loop.addFrameListener(FramePhase::Input, [&] { log.push_back("input C"); });
        grown = true;
    });
    loop.advanceFrames(2);
    // The first frame logs ten listeners and the notice, 11 entries. The second has "input C" as
    // well, 12 entries, which makes 23.
    ASSERT_EQ(log.size(), 23u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "input C"), 1);
    // Index 11 is the first entry of the second frame. "input C" was added last but stands with
    // its phase, behind the two older input listeners.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 11, log.begin() + 15),
              (std::vector<std::string>{"input A", "input B", "input C", "tweens A"}));
}

TEST_F(EventLoopTest, AnOwnersFrameListenersGoWhenItsTokenIsCancelled) {
    auto owner = std::make_unique<Lifetime>();
    int owned = 0, other = 0;
    auto id = loop.addFrameListener(FramePhase::Scene, owner->token(), [&] { ++owned; });
    loop.addFrameListener(FramePhase::Scene, [&] { ++other; });
    loop.advanceFrames(2);
    EXPECT_EQ(owned, 2);
    EXPECT_EQ(owner->token().hookCount(), 1u);
    owner->end();
    EXPECT_FALSE(loop.hasFrameListener(id));  // removed, not just muted
    EXPECT_EQ(loop.frameListenerCount(), 1u);
    loop.advanceFrames(1);
    EXPECT_EQ(owned, 2);
    // The listener without an owner ran in all three frames, 2 + 1.
    EXPECT_EQ(other, 3);
    // An owner that has ended adds nothing.
    EXPECT_EQ(loop.addFrameListener(FramePhase::Scene, owner->token(), [&] { ++owned; }), 0u);
    EXPECT_EQ(loop.frameListenerCount(), 1u);
    // Removing by hand forgets the owner's hook.
    Lifetime second;
    auto byHand = loop.addFrameListener(FramePhase::Draw, second.token(), [&] { ++owned; });
    EXPECT_EQ(second.token().hookCount(), 1u);
    loop.removeFrameListener(byHand);
    EXPECT_EQ(second.token().hookCount(), 0u);
}

// The owner ends in the Tweens phase, before the Scene phase of the same frame is reached, so its
// scene listener does not run even once. In the second frame end() is called again on an owner
// that has already ended, which changes nothing.
TEST_F(EventLoopTest, AnOwnerCancelledDuringAFrameStopsItsLaterListenersThatFrame) {
    Lifetime owner;
    loop.addFrameListener(FramePhase::Tweens, [&] {
        log.push_back("tweens");
        owner.end();
    });
    loop.addFrameListener(FramePhase::Scene, owner.token(), [&] { log.push_back("owned scene"); });
    loop.advanceFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"tweens", "tweens"}));
}

TEST(EventLoopOwners, AnOwnerThatOutlivesTheLoopKeepsNoHookIntoIt) {
    Lifetime owner;
    {
        EventLoop loop{EventLoop::ClockMode::Manual};
        loop.addFrameListener(FramePhase::Scene, owner.token(), [] {});
        EXPECT_EQ(owner.token().hookCount(), 1u);
    }
    // The loop's destructor took the hook off, although the owner itself is still alive.
    EXPECT_EQ(owner.token().hookCount(), 0u);
    owner.end();  // nothing left to touch the loop that has gone
}

TEST_F(EventLoopTest, FrameRateZeroStopsFramesAndSixtyRestartsThem) {
    int frames = 0;
    auto id = loop.addFrameListener(FramePhase::Scene, [&] { ++frames; });
    loop.advance(1000);
    // No rate has been set yet, so this also fixes the default of 60 frames a second.
    EXPECT_EQ(frames, 60);
    loop.setFrameRate(0);
    loop.advance(1000);
    EXPECT_EQ(frames, 60);
    loop.setFrameRate(60);
    loop.advance(1000);
    // The second without frames is not made up for: restarting gives 60 more, not 120.
    EXPECT_EQ(frames, 120);
    loop.removeFrameListener(id);
    // 100 ms still holds frames at this rate, but the removed listener hears none of them.
    loop.advance(100);
    EXPECT_EQ(frames, 120);
}

TEST_F(EventLoopTest, ListenerRemovedDuringAFrameIsNotCalled) {
    // Declared ahead of the first listener, which captures it by reference and reads the id during
    // the frame, when it has been filled in. In the second frame the same id is removed again,
    // without effect.
    EventLoop::FrameListenerId second = 0;
    loop.addFrameListener(FramePhase::Scene, [&] {
        log.push_back("first");
        loop.removeFrameListener(second);
    });
    second = loop.addFrameListener(FramePhase::Scene, [&] { log.push_back("second"); });
    loop.advanceFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first"}));
}

TEST_F(EventLoopTest, ExceptionsInCallbacksBecomeUncaughtErrorNotices) {
    std::vector<std::string> errors;
    loop.addEventListener(RuntimeEvents::UNCAUGHT_ERROR, [&](Event& e) {
        // The payload is an Error for both throws, including the std::runtime_error from the
        // posted turn, and keeps the original message.
        errors.push_back(e.dataAs<Error>()->message());
        e.preventDefault();
    });
    loop.post([] { throw std::runtime_error("from a turn"); });
    loop.setTimeout(5, [] { throw Error("from a timer", 7); });
    // The turn throws first, yet the timer due at 5 still runs: an exception ends its own callback
    // and not the loop.
    loop.advance(10);
    EXPECT_EQ(errors, (std::vector<std::string>{"from a turn", "from a timer"}));
}

TEST_F(EventLoopTest, RuntimeNoticesCarryTheirPayloads) {
    std::string invoked;
    int backs = 0;
    loop.addEventListener(RuntimeEvents::INVOKE, [&](Event& e) {
        auto* d = e.dataAs<RuntimeEvents::InvokeData>();
        // The reason is the text of OPEN_URL, "openUrl", and the address is the first argument.
        invoked = d->reason + " " + d->arguments.at(0);
    });
    loop.addEventListener(RuntimeEvents::BACK_KEY, [&](Event&) { ++backs; });
    loop.notifyInvoke(RuntimeEvents::OPEN_URL, {"zembrola://verify?oauth_verifier=x"});
    loop.notifyBackKey();
    EXPECT_EQ(invoked, "openUrl zembrola://verify?oauth_verifier=x");
    EXPECT_EQ(backs, 1);
}

TEST(EventDispatcherTest, AddAndRemoveDuringDispatchAndKeyedListenersCountOnce) {
    EventDispatcher d;
    std::vector<std::string> log;
    // Its address serves as the listener key; the value is not used.
    int key = 0;
    d.addEventListener("x", &key, [&](Event&) { log.push_back("keyed"); });
    // The same type and key are already taken, so this call adds nothing and the first callback
    // stays.
    d.addEventListener("x", &key, [&](Event&) { log.push_back("keyed again"); });
    EventDispatcher::ListenerId late = 0;
    d.addEventListener("x", [&](Event&) {
        log.push_back("adder");
        // A listener added during a dispatch is not called in that pass, so "late" is missing from
        // the log both times.
        late = d.addEventListener("x", [&](Event&) { log.push_back("late"); });
    });
    d.dispatchEventWith("x");
    EXPECT_EQ(log, (std::vector<std::string>{"keyed", "adder"}));
    // Without this removal the second dispatch would log "late" from the first pass.
    d.removeEventListener(late);
    d.removeEventListener("x", &key);
    log.clear();
    d.dispatchEventWith("x");
    EXPECT_EQ(log, (std::vector<std::string>{"adder"}));
}

}  // namespace
