// Tweens on hand-stepped clocks, on the loop's frames and stepped by hand.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/Easing.h"
#include "platform/tween/FrameTweenClock.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenClock.h"

using platform::Easing;
using platform::EventLoop;
using platform::FrameTweenClock;
using platform::Tween;
using platform::TweenClock;
using platform::Lifetime;
using platform::TweenProperty;

namespace {

// A number behind a getter/setter pair that counts its writes.
struct Value {
    double v = 0;
    // Counts writes made through prop() only; a test that assigns v directly leaves it alone. It
    // tells a value that was never written from one written with the number it already had.
    int writes = 0;
    explicit Value(double start = 0) : v(start) {}
    // Both closures capture this, so the Value must stay at its address for as long as a tween may
    // still call them.
    TweenProperty prop() {
        return {[this] { return v; }, [this](double x) {
                    v = x;
                    ++writes;
                }};
    }
};

}  // namespace

TEST(Tween, TimeTweenMovesWithItsClockAndLandsExactlyOnTheTarget) {
    TweenClock clock;
    Value x(10);
    int completions = 0;
    auto t = Tween::seconds(2).to(x.prop(), 30).onComplete([&] { ++completions; });
    EXPECT_FALSE(t.isPlaying());
    t.play(clock);
    EXPECT_TRUE(t.isPlaying());
    EXPECT_DOUBLE_EQ(x.v, 10);
    // A quarter of the two seconds, so a quarter of the way from 10 to 30.
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(x.v, 15);
    clock.advanceFrames(5);  // frame-count tweens only: this one stays
    EXPECT_DOUBLE_EQ(x.v, 15);
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(x.v, 25);
    // The step runs far past the end, yet the value stops on the target; the comparison below is
    // exact, not approximate.
    clock.advance(10);
    EXPECT_EQ(x.v, 30);
    EXPECT_TRUE(t.isComplete());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(clock.activeCount(), 0u);
    // The finished tween has left the clock, so further time cannot complete it a second time.
    clock.advance(1);
    EXPECT_EQ(completions, 1);
}

TEST(Tween, TargetsAbsoluteRelativeFromAndSeveralPerTween) {
    TweenClock clock;
    Value a(1), b(100), c(5), d(0);
    // by() takes an offset from the current value, from() runs from the given value to the current
    // one, and fromTo() fixes both ends. One easing drives all four.
    auto t = Tween::seconds(1, Easing::quadOut).to(a.prop(), 3).by(b.prop(), -40).from(c.prop(), 0).fromTo(d.prop(), 8, 4);
    t.play(clock);
    EXPECT_DOUBLE_EQ(c.v, 0);  // from() shows its start at once
    EXPECT_DOUBLE_EQ(d.v, 8);
    clock.advance(0.5);
    // quadOut(0.5) is 0.75, so the four values are 2.5, 70, 3.75 and 5.
    EXPECT_DOUBLE_EQ(a.v, 1 + 2 * 0.75);
    EXPECT_DOUBLE_EQ(b.v, 100 - 40 * 0.75);
    EXPECT_DOUBLE_EQ(c.v, 5 * 0.75);
    EXPECT_DOUBLE_EQ(d.v, 8 - 4 * 0.75);
    clock.advance(0.5);
    EXPECT_EQ(a.v, 3);
    EXPECT_EQ(b.v, 60);
    EXPECT_EQ(c.v, 5);
    EXPECT_EQ(d.v, 4);
}

TEST(Tween, SeriesReadsEachPartsStartWhenItBeginsAndCarriesLeftoverTime) {
    TweenClock clock;
    Value y(-300);
    std::vector<std::string> log;
    // The second move must read its start when it begins: read up front, it would be -300 instead
    // of the 110 the first move leaves.
    auto t = Tween::series({
        Tween::call([&] { log.push_back("shown"); }),
        Tween::seconds(0.2).to(y.prop(), 110),
        Tween::seconds(0.1).to(y.prop(), 80),
        Tween::call([&] { log.push_back("touchable"); }),
    });
    t.onComplete([&] { log.push_back("complete"); });
    t.play(clock);
    EXPECT_EQ(log, std::vector<std::string>{"shown"});  // time 0 runs inside play()
    clock.advance(0.25);  // 0.05 s into the second part, which starts from 110
    EXPECT_DOUBLE_EQ(y.v, 110 - 30 * 0.5);
    // The last move, the call after it and the completion all happen in this one step, in that
    // order.
    clock.advance(0.05);
    EXPECT_EQ(y.v, 80);
    EXPECT_EQ(log, (std::vector<std::string>{"shown", "touchable", "complete"}));
    EXPECT_DOUBLE_EQ(t.duration(), 0.3);
}

TEST(Tween, ParallelEndsWithItsLongestPartAndLeftoverFlowsOnInASeries) {
    TweenClock clock;
    Value a, b, c;
    bool parallelDone = false;
    // The parts share a start time, so the group lasts 1 s, not 1.5.
    auto par = Tween::parallel({Tween::seconds(1).to(a.prop(), 1), Tween::seconds(0.5).to(b.prop(), 1)});
    par.onComplete([&] { parallelDone = true; });
    auto t = Tween::series({par, Tween::seconds(1).to(c.prop(), 10)}).play(clock);
    // The shorter part is done and holds its target while the group waits for the longer one.
    clock.advance(0.75);
    EXPECT_EQ(b.v, 1);
    EXPECT_DOUBLE_EQ(a.v, 0.75);
    EXPECT_FALSE(parallelDone);
    clock.advance(0.5);  // parallel ends at 1.0; 0.25 s of the follower has run
    EXPECT_TRUE(parallelDone);
    EXPECT_DOUBLE_EQ(c.v, 2.5);
    // "the sequence goes on 0.5 s after the drop began, while the drop continues"
    Value drop, star;
    // The returned handle is dropped, and the tween still runs because the clock keeps it going.
    Tween::parallel({Tween::seconds(1).to(drop.prop(), 1280),
                     Tween::series({Tween::wait(0.5), Tween::seconds(0.3).to(star.prop(), 1)})})
        .play(clock);
    // The star starts at 0.5 s, so 0.15 s of its 0.3 s have passed.
    clock.advance(0.65);
    EXPECT_DOUBLE_EQ(star.v, 0.5);
    EXPECT_DOUBLE_EQ(drop.v, 1280 * 0.65);
}

TEST(Tween, DelayWaitsBeforeReadingStartValues) {
    TweenClock clock;
    Value x(0);
    int starts = 0;
    auto t = Tween::seconds(1).to(x.prop(), 10).delay(0.5).onStart([&] { ++starts; }).play(clock);
    clock.advance(0.4);
    // Nothing is written during the delay, whereas a tween without one writes its start value in
    // play().
    EXPECT_EQ(x.writes, 0);
    x.v = 6;  // moved by someone else during the delay: the tween starts from here
    // One second in total: 0.5 s of delay and half of the move from 6 to 10, which gives 8. The
    // duration checked below includes the delay.
    clock.advance(0.6);
    EXPECT_EQ(starts, 1);
    EXPECT_DOUBLE_EQ(x.v, 6 + 4 * 0.5);
    EXPECT_DOUBLE_EQ(t.duration(), 1.5);
}

TEST(Tween, FinishSkipsToTheEndRunningEveryRemainingCallAndCompletionOnce) {
    TweenClock clock;
    Value r(225);
    std::vector<std::string> log;
    // The set() takes no time, so it applies inside play(), before the clock has moved.
    auto spawn = Tween::series({Tween::set(r.prop(), 30), Tween::wait(0.1),
                                Tween::seconds(1, Easing::elasticOutWith(0, 0.0005)).to(r.prop(), 225),
                                Tween::call([&] { log.push_back("footstep"); })})
                     .onComplete([&] { log.push_back("done"); });
    spawn.play(clock);
    EXPECT_EQ(r.v, 30);
    // This stops 0.2 s into the elastic move, so finish() has both a half-run part and a call that
    // has not run yet to work through.
    clock.advance(0.3);
    spawn.finish();
    EXPECT_EQ(r.v, 225);
    EXPECT_EQ(log, (std::vector<std::string>{"footstep", "done"}));
    EXPECT_TRUE(spawn.isComplete());
    spawn.finish();  // a finished tween stays finished
    clock.advance(5);
    EXPECT_EQ(log.size(), 2u);

    // An unplayed tween can be skipped too, and an empty handle ignores it.
    Value v(0);
    // No clock is involved: finish() alone takes the tween from unplayed to its end.
    Tween::seconds(1).to(v.prop(), 4).finish();
    EXPECT_EQ(v.v, 4);
    // A default-constructed handle refers to no tween; the calls below do nothing and the query
    // answers false.
    Tween none;
    none.finish();
    none.stop();
    EXPECT_FALSE(none.isPlaying());
}

TEST(Tween, StopEndsWhereItStandsWithoutCompletion) {
    TweenClock clock;
    Value x;
    bool completed = false;
    auto t = Tween::seconds(1).to(x.prop(), 10).onComplete([&] { completed = true; }).play(clock);
    clock.advance(0.3);
    t.stop();
    // Time after the stop must not move the value on from 3.
    clock.advance(1);
    EXPECT_DOUBLE_EQ(x.v, 3);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(t.isStopped());
    t.play(clock);  // plays again from the start, reading the start anew
    clock.advance(0.5);
    // The new run goes from 3 to 10, so halfway is 6.5; reusing the old start of 0 would give 5.
    EXPECT_DOUBLE_EQ(x.v, 3 + 7 * 0.5);
}

TEST(Tween, FrameCountTweensAndTimeTweensOnTheLoopsFrames) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    FrameTweenClock clock(loop);
    // Constructing the frame clock makes it the current one, which is what play() without an
    // argument uses below.
    EXPECT_EQ(&TweenClock::current(), &clock);
    Value frames, seconds;
    auto byFrames = Tween::frames(12, Easing::cubicOut).to(frames.prop(), 1).play();
    auto bySeconds = Tween::seconds(0.5).to(seconds.prop(), 1).play();
    loop.advanceFrames(6);
    EXPECT_DOUBLE_EQ(frames.v, Easing::cubicOut(0.5));
    // Six frames at 60 per second are 0.1 s, a fifth of the half second. The frame tween is
    // already halfway because it counts frames, not time.
    EXPECT_NEAR(seconds.v, 0.2, 1e-9);
    loop.advanceFrames(6);
    EXPECT_EQ(frames.v, 1);
    EXPECT_TRUE(byFrames.isComplete());
    EXPECT_FALSE(bySeconds.isComplete());
    // This makes 29 frames in all, one short of half a second.
    loop.advanceFrames(17);
    EXPECT_FALSE(bySeconds.isComplete());
    loop.advanceFrames(1);  // frame 30 is half a second in: drift in the frame sums does not cost a frame
    EXPECT_TRUE(bySeconds.isComplete());
    // Frames stop while the application is in the background; the time tween counts wall time.
    Value later;
    auto t = Tween::seconds(2).to(later.prop(), 1).play();
    // A rate of 0 stops the frames, so the 1000 ms that follow pass without a tick.
    loop.setFrameRate(0);
    loop.advance(1000);
    EXPECT_DOUBLE_EQ(later.v, 0);
    loop.setFrameRate(60);
    loop.advanceFrames(1);
    // The first frame after the break carries the whole gap plus its own 1/60 s: about 1016.7 ms
    // of 2000.
    EXPECT_NEAR(later.v, (1000 + 1000.0 / 60) / 2000, 1e-9);
}

TEST(Tween, TweensSteppedByHandIgnoreTheClock) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    FrameTweenClock clock(loop);
    Value sx(0.6);
    // playManual() starts the tween without attaching it to the current clock, so only step() and
    // advance() move it.
    auto bounce = Tween::seconds(0.5, Easing::elasticOutWith(0.6, 0.0005)).to(sx.prop(), 1).playManual();
    loop.advanceFrames(10);
    EXPECT_DOUBLE_EQ(sx.v, 0.6);
    bounce.step();
    // One step counts as 1/60 s, which is 1/30 of this tween.
    EXPECT_DOUBLE_EQ(sx.v, 0.6 + 0.4 * Easing::elasticOutWith(0.6, 0.0005)((1.0 / 60) / 0.5));
    // This brings the total to 29 steps; the tween needs 30.
    for (int i = 1; i < 29; ++i) bounce.step();
    EXPECT_TRUE(bounce.isPlaying());
    bounce.step();
    EXPECT_TRUE(bounce.isComplete());
    EXPECT_EQ(sx.v, 1);

    Value f;
    auto counted = Tween::frames(4).to(f.prop(), 8).playManual();
    counted.step();
    EXPECT_DOUBLE_EQ(f.v, 2);
    // For a frame-count tween the argument is a number of frames: two more at 2 units each, from 2
    // to 6.
    counted.advance(2);
    EXPECT_DOUBLE_EQ(f.v, 6);
}

TEST(Tween, LoopsRepeatForeverAndYoyo) {
    TweenClock clock;
    Value x;
    int rounds = 0;
    auto three = Tween::series({Tween::frames(2).to(x.prop(), 2), Tween::call([&] { ++rounds; })}).loop(3).play(clock);
    // Five frames are two full rounds of two frames and half of the third.
    clock.advanceFrames(5);
    EXPECT_EQ(rounds, 2);
    EXPECT_DOUBLE_EQ(x.v, 1);  // each round replays from the start value read on the first
    clock.advanceFrames(1);
    EXPECT_EQ(rounds, 3);
    EXPECT_TRUE(three.isComplete());

    Value blink;
    // With yoyo every second round runs backwards, so the value turns round at 1 instead of
    // jumping back to 0.
    auto forever = Tween::frames(48).fromTo(blink.prop(), 0, 1).loopForever().yoyo().play(clock);
    clock.advanceFrames(48);
    EXPECT_EQ(blink.v, 1);
    // Twelve frames into the backward round, a quarter of the way down from 1.
    clock.advanceFrames(12);
    EXPECT_DOUBLE_EQ(blink.v, 0.75);
    // The first 36 frames end round two and ten more rounds follow. Round twelve is a backward
    // one, so the value ends at 0.
    clock.advanceFrames(36 + 48 * 10);
    EXPECT_EQ(blink.v, 0);
    EXPECT_TRUE(forever.isPlaying());
    EXPECT_EQ(forever.duration(), std::numeric_limits<double>::infinity());
    // Halfway through round thirteen, which runs forward, so finishing that round lands on 1.
    clock.advanceFrames(24);
    forever.finish();  // ends with the round it is in
    EXPECT_EQ(blink.v, 1);
    EXPECT_TRUE(forever.isComplete());

    // The shop button bounce: a frame series looping with a rest.
    Value y(500);
    // A round is 12 + 12 + 60 = 84 frames. The two offsets cancel, so the value is back at 500 for
    // the rest.
    auto bounce = Tween::series({Tween::frames(12, Easing::quadOut).by(y.prop(), -50),
                                 Tween::frames(12, Easing::quadIn).by(y.prop(), 50), Tween::waitFrames(60)})
                      .loopForever()
                      .play(clock);
    clock.advanceFrames(12);
    EXPECT_EQ(y.v, 450);
    // 72 frames finish the fall and the rest of round one; the other 12 are the rise of round two.
    clock.advanceFrames(72 + 12);
    EXPECT_EQ(y.v, 450);  // second round peaks at the same height
    bounce.stop();
}

TEST(Tween, AnOwnersEndStopsItsTweensAndDropsWhatTheyCaptured) {
    TweenClock clock;
    auto target = std::make_shared<Value>(0);
    bool completed = false;
    Tween t;
    {
        Lifetime owner;
        // Watches the target without holding it, to show when the tween's closures let go of it.
        std::weak_ptr<Value> watch = target;
        t = Tween::seconds(1)
                .to({[target] { return target->v; }, [target](double x) { target->v = x; }}, 10)
                .onComplete([&] { completed = true; })
                .owner(owner.token())
                .play(clock);
        clock.advance(0.5);
        EXPECT_EQ(clock.activeCount(), 1u);
        // Drops the test's own reference, so the tween's closures are the only ones left.
        target.reset();
        EXPECT_FALSE(watch.expired());  // the tween's setter holds it
        owner.end();
        EXPECT_TRUE(watch.expired());  // the end dropped the closures
        EXPECT_EQ(clock.activeCount(), 0u);
    }
    EXPECT_TRUE(t.isStopped());
    EXPECT_EQ(clock.activeCount(), 0u);
    // The owner's end is final: finish() neither runs the completion nor writes through the
    // dropped closures.
    t.finish();
    EXPECT_FALSE(completed);
    t.play(clock);  // an ended owner's tween never runs again
    EXPECT_TRUE(t.isStopped());

    // A tween played under an ended owner never runs; a destroyed owner ends its tweens.
    Value v;
    auto owner = std::make_unique<Lifetime>();
    owner->end();
    auto late = Tween::seconds(1).to(v.prop(), 1).owner(owner->token()).play(clock);
    clock.advance(1);
    // Not even the start value that play() would normally write has reached the property.
    EXPECT_EQ(v.writes, 0);
    EXPECT_TRUE(late.isStopped());
    auto owner2 = std::make_unique<Lifetime>();
    auto running = Tween::seconds(1).to(v.prop(), 1).owner(owner2->token()).play(clock);
    // Destroying the Lifetime has the same effect as calling end() on it.
    owner2.reset();
    clock.advance(1);
    EXPECT_EQ(v.writes, 1);  // only the write at play()
    EXPECT_TRUE(running.isStopped());
}

TEST(Tween, ATweenThatGoesLeavesNoHookOnItsOwner) {
    TweenClock clock;
    Lifetime owner;
    Value v;
    {
        auto t = Tween::seconds(1).to(v.prop(), 1).owner(owner.token()).play(clock);
        EXPECT_EQ(owner.token().hookCount(), 1u);
        clock.advance(2);
        EXPECT_TRUE(t.isComplete());
    }
    // The tween has completed and its handle has left scope, so a long-lived owner does not
    // collect a hook for each tween it once had.
    EXPECT_EQ(owner.token().hookCount(), 0u);
    // A tween takes one owner; naming a second is an error, even when it is the same one.
    EXPECT_THROW(Tween::seconds(1).to(v.prop(), 1).owner(owner.token()).owner(owner.token()), std::logic_error);
}

TEST(Tween, APropertyOfAWeakHandleNeitherKeepsNorTouchesAnObjectThatWent) {
    TweenClock clock;
    auto target = std::make_shared<Value>(4);
    // The accessors receive the object as an argument instead of capturing it, since a captured
    // shared pointer would keep it alive. The last argument is what a read returns once the object
    // has gone.
    auto p = TweenProperty::of(
        target, [](Value& o) { return o.v; }, [](Value& o, double x) { o.v = x; }, -1);
    auto t = Tween::seconds(1).to(p, 8).play(clock);
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(target->v, 6);
    std::weak_ptr<Value> watch = target;
    target.reset();
    EXPECT_TRUE(watch.expired());  // the property does not hold it
    clock.advance(1);              // writes go nowhere
    // Losing the target does not stop the tween, which still runs its time out and completes.
    EXPECT_TRUE(t.isComplete());
    EXPECT_EQ(p.get(), -1);  // what a gone object reads
}

TEST(Tween, DisposingTheOwnerFromInsideItsOwnCallIsSafe) {
    TweenClock clock;
    auto owner = std::make_unique<Lifetime>();
    Value x;
    int after = 0;
    // The first call destroys the owner while the series is being stepped. The delay puts that
    // moment inside advance() rather than inside play().
    Tween::series({Tween::call([&] { owner.reset(); }), Tween::seconds(1).to(x.prop(), 1),
                   Tween::call([&] { ++after; })})
        .delay(0.1)
        .owner(owner->token())
        .play(clock);
    // Two seconds would cover the whole 1.1 s series, so the zeros below show that the later parts
    // were dropped, not merely not reached.
    clock.advance(2);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(x.writes, 0);
    EXPECT_EQ(after, 0);
}

TEST(Tween, ControlFromInsideItsOwnCallbacks) {
    TweenClock clock;
    Value x;
    // Declared before it is assigned because the callback captures the handle by reference and
    // uses it once the tween runs.
    Tween self;
    int completes = 0;
    // finish() asked from the tween's own call: the rest still runs, then it completes once.
    self = Tween::series({Tween::call([&] { self.finish(); }), Tween::seconds(1).to(x.prop(), 5)})
               .onComplete([&] { ++completes; });
    // The leading call takes no time, so finish() is requested while play() is still running, and
    // the tween is complete when play() returns.
    self.play(clock);
    EXPECT_EQ(x.v, 5);
    EXPECT_EQ(completes, 1);
    // stop() from an update leaves the value where it stood.
    Value y;
    Tween stopper;
    stopper = Tween::seconds(1).to(y.prop(), 10).onUpdate([&] {
        // The update callback sees the value just written: it reaches 4 on the fourth tick, and
        // the other six change nothing.
        if (y.v >= 4) stopper.stop();
    });
    stopper.play(clock);
    for (int i = 0; i < 10; ++i) clock.advance(0.1);
    EXPECT_DOUBLE_EQ(y.v, 4);
    // restart() from the completion loops by hand, re-reading the start.
    Value z;
    int rounds = 0;
    Tween again;
    // Reading the start again lets the offsets add up, from 0 to 1, 2 and 3, whereas loop()
    // replays from the first start value. The counter ends the chain after the third round.
    again = Tween::seconds(0.5).by(z.prop(), 1).onComplete([&] {
        if (++rounds < 3) again.restart();
    });
    again.play(clock);
    for (int i = 0; i < 10; ++i) clock.advance(0.25);
    EXPECT_EQ(rounds, 3);
    EXPECT_DOUBLE_EQ(z.v, 3);
}

TEST(Tween, PauseHoldsAndResumeContinues) {
    TweenClock clock;
    Value x;
    auto t = Tween::seconds(1).to(x.prop(), 1).play(clock);
    clock.advance(0.25);
    t.pause();
    EXPECT_TRUE(t.isPaused());
    // Paused still counts as active: the tween has neither stopped nor completed.
    EXPECT_TRUE(t.isActive());
    // The five seconds are not made up on resume; the tween continues from 0.25.
    clock.advance(5);
    EXPECT_DOUBLE_EQ(x.v, 0.25);
    t.resume();
    clock.advance(0.25);
    EXPECT_DOUBLE_EQ(x.v, 0.5);
}

TEST(Tween, CompletionPromiseResolvesOnALaterTurn) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    FrameTweenClock clock(loop);
    Value x;
    auto t = Tween::seconds(0.1).to(x.prop(), 1).play();
    bool resolved = false;
    t.completion().then([&] { resolved = true; });
    loop.advanceFrames(6);
    EXPECT_TRUE(t.isComplete());
    // The tween is complete after the sixth frame, but its promise callback is a separate task, so
    // the loop is drained before the check.
    loop.drain();
    EXPECT_TRUE(resolved);
    // A stopped tween's promise stays pending.
    auto stopped = Tween::seconds(1).to(x.prop(), 2).play();
    auto p = stopped.completion();
    stopped.stop();
    // Twice the tween's length passes, so the promise is not pending merely for lack of time.
    loop.advance(2000);
    EXPECT_TRUE(p.isPending());
}

TEST(Tween, ClockGoneStopsItsTweens) {
    Value x;
    Tween t;
    {
        // The inner scope destroys the clock while the handle outlives it.
        TweenClock clock;
        t = Tween::seconds(1).to(x.prop(), 1).play(clock);
    }
    EXPECT_TRUE(t.isStopped());
    t.step();
    // The one write is the start value from play(); stepping the stopped tween adds none.
    EXPECT_EQ(x.writes, 1);
}

TEST(Tween, ATweenPlayedDuringATickStartsMovingOnTheNextTick) {
    TweenClock clock;
    Value x, y;
    // The second tween is played from the completion, inside advance(). Unlike the next part of a
    // series, it does not receive the 0.25 s left over from that step.
    Tween::seconds(0.5).to(x.prop(), 1).onComplete([&] { Tween::seconds(1).to(y.prop(), 1).play(clock); }).play(clock);
    clock.advance(0.75);
    EXPECT_EQ(x.v, 1);
    EXPECT_DOUBLE_EQ(y.v, 0);
    clock.advance(0.5);
    EXPECT_DOUBLE_EQ(y.v, 0.5);
}

TEST(Tween, AFailingCallbackDoesNotStallTheOtherTweens) {
    TweenClock clock;
    Value x;
    // Played before the other tween, so its exception must not cut the tick short: advance() still
    // moves x to 0.5 and then lets the error reach its caller.
    Tween::call([] { throw std::runtime_error("boom"); }).delay(0.1).play(clock);
    Tween::seconds(1).to(x.prop(), 1).play(clock);
    EXPECT_THROW(clock.advance(0.5), std::runtime_error);
    EXPECT_DOUBLE_EQ(x.v, 0.5);
}

TEST(Tween, MisuseIsRefused) {
    TweenClock clock;
    Value x;
    // A group runs on one unit, so seconds and frames cannot be mixed in it.
    EXPECT_THROW(Tween::series({Tween::seconds(1), Tween::frames(2)}), std::logic_error);
    // A round of zero length would use up no time, so an endless loop of it could never get
    // through a tick.
    EXPECT_THROW(Tween::wait(0).loopForever().play(clock), std::logic_error);
    EXPECT_THROW(Tween::series({Tween::call([] {})}).yoyo(), std::logic_error);
    // to() needs a getter because it reads its start value from the property.
    EXPECT_THROW(Tween::seconds(1).to({nullptr, [](double) {}}, 1), std::logic_error);
    EXPECT_THROW(Tween::seconds(1).loop(0), std::logic_error);
    // Only a plain TweenClock exists here, and it does not make itself the current one.
    EXPECT_THROW(TweenClock::current(), std::logic_error);
    auto part = Tween::seconds(1).to(x.prop(), 1);
    // The group takes the part over, although the old handle still refers to it. Playing, stopping
    // or stepping the part alone, or adding it to another group, throws from now on.
    auto group = Tween::series({part});
    EXPECT_THROW(part.play(clock), std::logic_error);
    EXPECT_THROW(part.stop(), std::logic_error);
    EXPECT_THROW(part.step(), std::logic_error);
    EXPECT_THROW(Tween::parallel({part}), std::logic_error);
    group.play(clock);
    // Targets can be added only before the tween is played.
    EXPECT_THROW(group.to(x.prop(), 2), std::logic_error);
    // Instant parts fit groups of either unit; set() needs no getter.
    Tween::series({Tween::set({nullptr, [&](double v) { x.v = v; }}, 7), Tween::frames(1)}).play(clock);
    EXPECT_EQ(x.v, 7);
}
