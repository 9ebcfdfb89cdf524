// LoopbackGameServer: the GameServer protocol over real HTTPS on 127.0.0.1, with a certificate
// generated for the test run. The client trusts it through the CA file (caFile()), never by
// switching verification off. Requests are served one connection at a time on the server's
// thread, each read exactly as it arrived (header order included).
//
// Configure game() before requests are in flight; read what arrived with requests(), which is
// safe while the server runs. Handlers run on the server's thread. Since connections are served
// one after another, a request held by Fault::NeverAnswer holds back every later one until the
// server goes away: make it the last of its test.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/gameserver/GameServer.h"
#include "support/https/RawHttpsServer.h"
#include "support/https/TestCertificates.h"

namespace testsupport {

class LoopbackGameServer {
public:
    explicit LoopbackGameServer(const CertificateSet& certificates = TestCertificates::shared().trusted());

    // "https://127.0.0.1:<port>/": the game server origin a client must be configured with.
    std::string origin() const;
    // The CA a client must trust to accept this server.
    static std::filesystem::path caFile();

    GameServer& game() { return game_; }
    std::vector<GameServer::Received> requests() const;
    // The bodies of the requests to one endpoint ("api/stage/finish"), in the order they came.
    std::vector<nlohmann::json> bodiesTo(const std::string& path) const;
    std::size_t requestCount() const;
    void breakNext(GameServer::Fault fault, int count = 1);

private:
    RawHttpsServer::Reply serve(const RawHttpsServer::Request& request);

    mutable std::mutex mutex_;
    GameServer game_;
    RawHttpsServer server_;
};

}  // namespace testsupport
