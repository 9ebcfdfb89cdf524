// The local game server under load, through HTTPS as the game reaches it: signed calls a second
// (items a second) and their 99th percentile and longest latency with 1, 8, 32 and 128 players each
// keeping one call in flight, and `player/load` for a player with 0, 300 and 3,000 plays behind it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/AppInfo.h"
#include "net/RemoteRequest.h"
#include "net/URLDefines.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "server/LocalGameServer.h"
#include "server/player/PlayerDatabase.h"
#include "server/player/PlayerRules.h"
#include "support/FreshRun.h"
#include "support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double NOW = 1'700'000'000;

// A server on a fresh folder with `players` players, the first of them with `plays` closed plays.
struct Bench {
    testsupport::FreshRun run;  // the game's front ends keep their state in a run
    testsupport::TempDir dir;
    platform::EventLoop loop;
    std::unique_ptr<rabbitserver::LocalGameServer> server;
    std::unique_ptr<platform::HttpClient> client;
    std::vector<rabbitserver::Player> players;

    Bench(int count, int plays) {
        platform::Log::setLevel(platform::Log::Level::Error);
        const rabbitserver::PlayerRules rules(rabbitserver::PlayerRules::Economy{}, nullptr);
        {
            rabbitserver::PlayerDatabase database(dir / "data" / "players.sqlite");
            database.transaction([&] {
                for (int i = 0; i < count; ++i) {
                    rabbitserver::Player p = rules.newPlayer(database.newUserID(), "uuid-" + std::to_string(i), NOW);
                    p.system = "s";
                    if (i == 0)
                        for (int n = 0; n < plays; ++n) {
                            rabbitserver::Play play;
                            play.playId = "p" + std::to_string(n);
                            play.nodeId = "s1";
                            play.state = rabbitserver::Play::FINISHED;
                            play.log = {{{"x", n}, {"y", 2}, {"action", 0}}};
                            p.plays.push_back(play);
                        }
                    database.save(p);
                    players.push_back(p);
                }
            });
        }
        rabbitserver::LocalGameServer::Options o;
        o.assets = dir / "assets";
        std::filesystem::create_directories(o.assets);
        o.database = dir / "data" / "players.sqlite";
        o.caFile = dir / "data" / "ca.pem";
        o.clock = [] { return NOW; };
        server = std::make_unique<rabbitserver::LocalGameServer>(o);
        platform::Settings::set("GAME_SERVER_ORIGIN", server->origin());
        client = std::make_unique<platform::HttpClient>(loop, platform::HttpClient::Options{.caFile = server->caFile()});
        rabbit::RemoteRequest::setHttpClient(client.get());
    }
    ~Bench() { rabbit::RemoteRequest::setHttpClient(nullptr); }

    platform::Promise<nlohmann::json> load(const rabbitserver::Player& p) {
        return rabbit::RemoteRequest::requestAPI(rabbit::URLDefines::PLAYER_LOAD(), p.uuid, p.userID, p.system, 0);
    }
};

void BM_PlayerLoad(benchmark::State& state) {
    Bench bench(1, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto answer = bench.load(bench.players[0]);
        bench.loop.runUntil([&] { return !answer.isPending(); });
        if (!answer.isFulfilled() || answer.value().value("result_code", -1) != 0) {
            state.SkipWithError("player/load failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerLoad)->ArgName("plays")->Arg(0)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each player keeps one call in flight: it sends its next as soon as its last one is answered,
// CALLS_EACH times an iteration. A call's latency runs from its own sending to its answer.
constexpr int CALLS_EACH = 4;

void BM_Players(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Bench bench(count, 0);
    std::vector<double> latencies;
    bool failed = false;
    for (auto _ : state) {
        struct Flight {
            platform::Promise<nlohmann::json> call;
            Clock::time_point sent;
            int left = CALLS_EACH;
        };
        std::vector<Flight> flights;
        for (const auto& p : bench.players) flights.push_back({bench.load(p), Clock::now()});
        std::size_t open = flights.size();
        bench.loop.runUntil([&] {
            for (std::size_t i = 0; i < flights.size(); ++i) {
                Flight& f = flights[i];
                if (f.left == 0 || f.call.isPending()) continue;
                latencies.push_back(std::chrono::duration<double>(Clock::now() - f.sent).count());
                if (!f.call.isFulfilled() || f.call.value().value("result_code", -1) != 0) failed = true;
                if (--f.left == 0) {
                    --open;
                    continue;
                }
                f.call = bench.load(bench.players[i]);
                f.sent = Clock::now();
            }
            return open == 0 || failed;
        });
        if (failed) {
            state.SkipWithError("a call failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * count * CALLS_EACH);
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["p99_ms"] = 1000 * latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        state.counters["max_ms"] = 1000 * latencies.back();
    }
}
BENCHMARK(BM_Players)->ArgName("players")->Arg(1)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
