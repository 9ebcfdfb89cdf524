// Requests per second through the signed request channel against the loopback game server, with a
// 4 KB body each way, and the share of the client's time spent in the body cipher and the hashes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/AppInfo.h"
#include "net/RemoteRequest.h"
#include "net/RequestHash.h"
#include "net/URLDefines.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "support/FreshRun.h"
#include "support/gameserver/LoopbackGameServer.h"
#include "utils/decryptResponse.h"
#include "utils/encryptPostData.h"

namespace {

constexpr const char* DEVICE = "5b0f3c1e-2d4a-4e6f-8a9b-0c1d2e3f4a5b";
constexpr const char* USER = "1234567";
constexpr std::size_t BODY_BYTES = 4096;

std::string payload() {
    std::string s;
    for (std::size_t i = 0; s.size() < BODY_BYTES; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

// The client's own crypto work for one request and its answer: encrypt and hash J, decrypt and
// hash the answer.
double cryptoSecondsPerRequest(const std::string& j, const std::string& answerMessage, int rounds) {
    const std::string secret = rabbit::AppInfo::API_SECRET_KEY();
    const std::string shared = rabbit::AppInfo::API_SHARED_KEY();
    const std::string url = rabbit::URLDefines::STAGE_FINISH();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        benchmark::DoNotOptimize(rabbit::encryptPostData(j, secret));
        benchmark::DoNotOptimize(rabbit::RequestHash::requestHash(DEVICE, url, j, USER));
        const std::string text = rabbit::decryptResponse(answerMessage, secret);
        benchmark::DoNotOptimize(rabbit::RequestHash::answerHash(DEVICE, url, text, shared, USER));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_RequestAPI_4KB(benchmark::State& state) {
    testsupport::FreshRun run;  // the game's front ends keep their state in a run
    // The requests' lines would cost more than the requests.
    platform::Log::setLevel(platform::Log::Level::Error);
    platform::EventLoop loop;
    testsupport::LoopbackGameServer server;
    platform::Settings::set("GAME_SERVER_ORIGIN", server.origin());
    server.game().registerDevice(USER, DEVICE);
    const std::string body = payload();
    server.game().answer("api/stage/finish", {{"result_code", 0}, {"echo", body}});
    platform::HttpClient client{loop, platform::HttpClient::Options{.caFile = testsupport::LoopbackGameServer::caFile()}};
    rabbit::RemoteRequest::setHttpClient(&client);

    std::int64_t done = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        nlohmann::json data = {{"log", body}};
        auto p = rabbit::RemoteRequest::requestAPI(rabbit::URLDefines::STAGE_FINISH(), std::string(DEVICE),
                                                   std::string(USER), std::string("s"), 1, &data);
        loop.runUntil([&] { return !p.isPending(); });
        if (!p.isFulfilled()) {
            state.SkipWithError(p.isRejected() ? p.error().message().c_str() : "no answer");
            break;
        }
        ++done;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(done);

    // The share of a request's wall time that the client spends in the cipher and the hashes.
    if (done > 0) {
        nlohmann::json data = {{"log", body}};
        rabbit::RemoteRequest::writeEnvelope(data, std::string(USER), std::string("s"), 1);
        const std::string answer = server.game().encrypt(nlohmann::json({{"result_code", 0}, {"echo", body}}).dump());
        const double crypto = cryptoSecondsPerRequest(data.dump(), answer, 2000);
        const double perRequest = elapsed / static_cast<double>(done);
        state.counters["crypto_us_per_request"] = crypto * 1e6;
        state.counters["crypto_share"] = crypto / perRequest;
    }
    rabbit::RemoteRequest::setHttpClient(nullptr);
    platform::Settings::reset();
    platform::Log::setLevel(platform::Log::DEFAULT_LEVEL);
}
BENCHMARK(BM_RequestAPI_4KB)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BodyCipherAndHashes_4KB(benchmark::State& state) {
    testsupport::FreshRun run;  // the game's front ends keep their state in a run
    const std::string body = payload();
    nlohmann::json data = {{"log", body}};
    rabbit::RemoteRequest::writeEnvelope(data, std::string(USER), std::string("s"), 1);
    const std::string j = data.dump();
    testsupport::GameServer server("https://127.0.0.1/");
    const std::string answer = server.encrypt(nlohmann::json({{"result_code", 0}, {"echo", body}}).dump());
    for (auto _ : state) benchmark::DoNotOptimize(cryptoSecondsPerRequest(j, answer, 1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(2 * j.size() + 2 * answer.size()));
}
BENCHMARK(BM_BodyCipherAndHashes_4KB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
