// Boot to the splash: the built game started as its own process against the local server with the
// sample content, until the splash scene is live, with an empty cache (cold: every first group is
// downloaded) and with the cache of an earlier run (warm: only the rule file and the catalogue).
// Reports the time to the splash as the game measures it from its start, the process's whole
// wall time (start-up to exit) and its peak resident set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "assets/AssetProvider.h"
#include "platform/runtime/Log.h"
#include "server/LocalGameServer.h"
#include "support/TestSupport.h"
#include "support/e2e/GameProcess.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(RABBIT_CONTENT_DIR) / rabbit::AssetProvider::ASSETS_PATH;

struct Rig {
    testsupport::TempDir work;
    std::unique_ptr<rabbitserver::LocalGameServer> server;

    Rig() {
        testsupport::writeFile(work / "config.json", "{}");
        testsupport::writeFile(work / "script.txt", "SplashScene+0 quit\n");
        std::filesystem::create_directories(work / "server");
        rabbitserver::LocalGameServer::Options o;
        o.assets = kContent;
        o.database = work / "server" / "players.sqlite";
        o.caFile = work / "server" / "ca.pem";
        server = std::make_unique<rabbitserver::LocalGameServer>(o);
    }

    // One boot into these folders; the seconds to the splash as the game printed them.
    testsupport::GameProcess::Result boot(const std::filesystem::path& folders, double& toSplash) {
        auto run = testsupport::GameProcess::run(
            {"--headless", "--script", (work / "script.txt").string()},
            {{"RABBIT_CONFIG", (work / "config.json").string()},
             {"RABBIT_GAME_SERVER_ORIGIN", server->origin()},
             {"RABBIT_ASSET_SERVER_ORIGIN", server->origin()},
             {"RABBIT_CA_FILE", server->caFile().string()},
             {"RABBIT_STORAGE_DIR", (folders / "storage").string()},
             {"RABBIT_CACHE_DIR", (folders / "cache").string()},
             {"RABBIT_LOG_LEVEL", "info"},
             {"SDL_AUDIODRIVER", "dummy"},
             {"ASAN_OPTIONS", "detect_leaks=0"}},
            work.path(), 120);
        std::smatch m;
        static const std::regex splash(R"(rabbit: scene SplashScene at frame \d+ \(([0-9.]+) s\))");
        toSplash = std::regex_search(run.output, m, splash) ? std::stod(m[1]) : -1;
        return run;
    }
};

// The sums over the iterations, reported as means (the peak as the largest).
struct Totals {
    double toSplash = 0, wall = 0, peakMb = 0;
    int runs = 0;

    bool add(benchmark::State& state, const testsupport::GameProcess::Result& run, double seconds) {
        if (run.status != 0 || seconds < 0) {
            state.SkipWithError(("the game did not reach the splash:\n" + run.output).c_str());
            return false;
        }
        state.SetIterationTime(seconds);
        toSplash += seconds;
        wall += run.wallSeconds;
        peakMb = std::max(peakMb, run.peakRssKb / 1024.0);
        ++runs;
        return true;
    }
    void report(benchmark::State& state) const {
        if (!runs) return;
        state.counters["to_splash_s"] = toSplash / runs;
        state.counters["process_wall_s"] = wall / runs;
        state.counters["peak_rss_MB"] = peakMb;
    }
};

void BM_BootToSplashCold(benchmark::State& state) {
    Rig rig;
    Totals totals;
    int n = 0;
    for (auto _ : state) {
        const auto folders = rig.work / ("cold" + std::to_string(n++));
        double toSplash = 0;
        auto run = rig.boot(folders, toSplash);
        if (!totals.add(state, run, toSplash)) break;
    }
    totals.report(state);
}

void BM_BootToSplashWarm(benchmark::State& state) {
    Rig rig;
    const auto folders = rig.work / "warm";
    double first = 0;
    auto filled = rig.boot(folders, first);  // fills the cache, not measured
    if (filled.status != 0) {
        state.SkipWithError(("the first boot failed:\n" + filled.output).c_str());
        return;
    }
    Totals totals;
    for (auto _ : state) {
        double toSplash = 0;
        auto run = rig.boot(folders, toSplash);
        if (!totals.add(state, run, toSplash)) break;
    }
    totals.report(state);
}

BENCHMARK(BM_BootToSplashCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BootToSplashWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
