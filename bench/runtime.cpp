// Overheads of the one-thread runtime: later-turn callbacks, promise chains, timers, frames and
// tweens, all on the manual clock so only the bookkeeping is measured.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"
#include "platform/tween/Easing.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenClock.h"

using platform::Deferred;
using platform::EventLoop;
using platform::Promise;

// Later-turn callbacks queued and run per second.
static void BM_PostAndDrain(benchmark::State& state) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    const auto n = state.range(0);
    std::int64_t ran = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < n; ++i) loop.post([&ran] { ++ran; });
        loop.drain();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostAndDrain)->Arg(1)->Arg(100)->Arg(10000);

// A deferred resolved and followed through a chain of `depth` then-steps; items are steps.
static void BM_PromiseThenChain(benchmark::State& state) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    const auto depth = state.range(0);
    for (auto _ : state) {
        Deferred<int> d;
        Promise<int> p = d.promise();
        for (std::int64_t i = 0; i < depth; ++i) p = p.then([](const int& v) { return v + 1; });
        d.resolve(0);
        loop.drain();
        benchmark::DoNotOptimize(p.value());
    }
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_PromiseThenChain)->Arg(1)->Arg(10)->Arg(100);

// Then-steps that return promises (the shape of a start-up chain).
static void BM_PromiseChainOfPromises(benchmark::State& state) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    const auto depth = state.range(0);
    for (auto _ : state) {
        Promise<int> p = Promise<int>::resolved(0);
        for (std::int64_t i = 0; i < depth; ++i) p = p.then([](const int& v) { return Promise<int>::resolved(v + 1); });
        loop.drain();
        benchmark::DoNotOptimize(p.value());
    }
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_PromiseChainOfPromises)->Arg(10)->Arg(100);

// when() over n promises resolved one by one.
static void BM_PromiseWhen(benchmark::State& state) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    const auto n = state.range(0);
    for (auto _ : state) {
        std::vector<Deferred<int>> ds(static_cast<std::size_t>(n));
        std::vector<Promise<int>> ps;
        ps.reserve(ds.size());
        for (auto& d : ds) ps.push_back(d.promise());
        auto all = platform::when(ps);
        for (std::size_t i = 0; i < ds.size(); ++i) ds[i].resolve(static_cast<int>(i));
        loop.drain();
        benchmark::DoNotOptimize(all.value().size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PromiseWhen)->Arg(10)->Arg(1000);

// One-shot timers at spread deadlines, set and all fired by one advance.
static void BM_TimersSetAndFire(benchmark::State& state) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    loop.setFrameRate(0);
    const auto n = state.range(0);
    std::int64_t fired = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < n; ++i) loop.setTimeout(static_cast<double>(i % 97), [&fired] { ++fired; });
        loop.advance(100);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TimersSetAndFire)->Arg(10)->Arg(1000);

// Timers set and cleared before they fire (time-outs of answered requests).
static void BM_TimersSetAndClear(benchmark::State& state) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    const auto n = state.range(0);
    std::vector<EventLoop::TimerId> ids(static_cast<std::size_t>(n));
    for (auto _ : state) {
        for (auto& id : ids) id = loop.setTimeout(120000, [] {});
        for (auto id : ids) loop.clearTimer(id);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TimersSetAndClear)->Arg(1000);

// Whole frames with n frame listeners.
static void BM_Frames(benchmark::State& state) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    const auto n = state.range(0);
    std::int64_t calls = 0;
    const platform::FramePhase phases[] = {platform::FramePhase::Tweens, platform::FramePhase::Scene,
                                           platform::FramePhase::Draw};
    for (std::int64_t i = 0; i < n; ++i) loop.addFrameListener(phases[i % 3], [&calls] { ++calls; });
    for (auto _ : state) loop.advanceFrames(1);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frames)->Arg(1)->Arg(50);

// n property tweens moved by one step of their clock.
static void BM_TweenStep(benchmark::State& state) {
    platform::TweenClock clock;
    const auto n = state.range(0);
    std::vector<double> values(static_cast<std::size_t>(n), 0.0);
    std::vector<platform::Tween> tweens;
    for (auto& v : values) {
        platform::TweenProperty p{[&v] { return v; }, [&v](double x) { v = x; }};
        tweens.push_back(platform::Tween::seconds(1e9, platform::Easing::cubicOut).to(p, 1).play(clock));
    }
    for (auto _ : state) clock.step();
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenStep)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
