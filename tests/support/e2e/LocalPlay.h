// LocalPlay: what an end-to-end run of the built game needs around it: a work folder, the local
// game and asset server serving the sample content (players kept in the folder, every request
// recorded, the status check following handshakeControl() when a test writes it), and the environment that points the game at that server and keeps its settings,
// records and cache in the folder.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/LocalGameServer.h"
#include "support/TestSupport.h"
#include "support/e2e/GameProcess.h"

namespace testsupport {

class LocalPlay {
public:
    // `content`: the asset tree the server serves; `economy`: the server's numbers and what its
    // new players start with.
    explicit LocalPlay(const std::filesystem::path& content, rabbitserver::PlayerRules::Economy economy = {});

    // The game's environment for a run against the server.
    std::map<std::string, std::string> environment() const;

    // How many of the recorded requests went to `path` ("api/friends/add_friend").
    std::size_t requestsTo(const std::string& path) const;
    // One headless run of the game on a 360 × 640 screen driven by `script`, its last frame in
    // last.png of the work folder, against the server and folders of every run before it. A run
    // that did not end cleanly (stalled, another status, an uncaught error, a placeholder drawn
    // for a missing picture) is a test failure.
    GameProcess::Result play(const std::filesystem::path& script, const std::vector<std::string>& extra = {}) const;
    // The game server calls since the `from`-th, by path.
    std::vector<std::string> callsFrom(std::size_t from) const;
    // Stops the server and starts it again on the same folder (players, orders); its port and
    // certificate are new, so environment() is to be asked again.
    void restart();

    // Where the server reads its orders for the status check (HandshakeControl).
    std::filesystem::path handshakeControl() const { return work / "server" / rabbitserver::HandshakeControl::FILE_NAME; }

    TempDir work;
    std::unique_ptr<rabbitserver::LocalGameServer> server;

private:
    rabbitserver::LocalGameServer::Options options_;
};

}  // namespace testsupport
