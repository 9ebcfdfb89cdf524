/*
 * Sets up a work folder and a local game server, runs the game against them, and reads back which
 * requests the server recorded. The constructor fills options_ once and restart() builds the next
 * server from the same options, so the player database carries over. play() takes its environment
 * from the server that is live at that moment. The request helpers only read the server's record.
 */
#include "support/e2e/LocalPlay.h"

#include <gtest/gtest.h>

namespace testsupport {

LocalPlay::LocalPlay(const std::filesystem::path& content, rabbitserver::PlayerRules::Economy economy) {
    writeFile(work / "config.json", "{}");
    rabbitserver::LocalGameServer::Options& o = options_;
    o.assets = content;
    o.database = work / "server" / "players.sqlite";
    o.caFile = work / "server" / "ca.pem";
    o.recordRequests = true;
    o.economy = std::move(economy);
    // The operator's orders for the status check, written by a test that wants another answer.
    o.handshakeControl = work / "server" / rabbitserver::HandshakeControl::FILE_NAME;
    // The folder has to exist before the server is built, since its database and certificate paths
    // lie in it.
    std::filesystem::create_directories(work / "server");
    server = std::make_unique<rabbitserver::LocalGameServer>(o);
}

std::size_t LocalPlay::requestsTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : server->requests())
        if (r.path == path) ++n;
    return n;
}

void LocalPlay::restart() {
    // The old server is destroyed first; assigning the new one directly would construct it while
    // the old one still had the same database path in use.
    server.reset();
    server = std::make_unique<rabbitserver::LocalGameServer>(options_);
}

std::map<std::string, std::string> LocalPlay::environment() const {
    return {{"RABBIT_CONFIG", (work / "config.json").string()},
            {"RABBIT_GAME_SERVER_ORIGIN", server->origin()},
            {"RABBIT_ASSET_SERVER_ORIGIN", server->origin()},
            {"RABBIT_CA_FILE", server->caFile().string()},
            {"RABBIT_STORAGE_DIR", (work / "storage").string()},
            {"RABBIT_CACHE_DIR", (work / "cache").string()},
            {"SDL_AUDIODRIVER", "dummy"},
            // The game's GPU driver leaks a little at exit; that is not the game's.
            {"ASAN_OPTIONS", "detect_leaks=0"}};
}

GameProcess::Result LocalPlay::play(const std::filesystem::path& script, const std::vector<std::string>& extra) const {
    // A run that has stopped getting on for this long is stuck (GameProcess waits on progress).
    constexpr double STALL_SECONDS = 120;
    std::vector<std::string> args{"--headless", "--size", "360x640", "--script", script.string(),
                                  "--screenshot", (work / "last.png").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto run = GameProcess::run(args, environment(), work.path(), STALL_SECONDS);
    // These expectations record failures without stopping, so the caller still gets the result. A
    // killed game has an empty status, which does not equal 0 and fails the second one as well.
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(run.printed("uncaught error")) << run.output;
    EXPECT_FALSE(run.printed("a placeholder stands in")) << "a screen lacks a picture: " << run.output;
    return run;
}

std::vector<std::string> LocalPlay::callsFrom(std::size_t from) const {
    std::vector<std::string> out;
    // One copy of the record is walked, so the indexes stay valid. With 5 requests and from at 3,
    // the paths of entries 3 and 4 come back; from at 5 or more gives an empty list.
    const auto all = server->requests();
    for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].path);
    return out;
}

}  // namespace testsupport
