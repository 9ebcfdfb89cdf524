/*
 * Joins an HTTPS listener to the game protocol: serve() converts what the listener read, lets the
 * protocol handle it and converts the reply back. One mutex keeps the listener's thread and the
 * test's calls apart, while game() hands out the protocol without it.
 */
#include "support/gameserver/LoopbackGameServer.h"

#include "server/ProtocolBridge.h"

namespace testsupport {

LoopbackGameServer::LoopbackGameServer(const CertificateSet& certificates) : server_(certificates) {
    // The origin contains the port, which is known only once server_ has been constructed.
    game_.setOrigin(origin());
    server_.setResponder([this](const RawHttpsServer::Request& request) { return serve(request); });
}

std::string LoopbackGameServer::origin() const { return server_.url("/"); }

std::filesystem::path LoopbackGameServer::caFile() { return TestCertificates::shared().trusted().caFile; }

std::vector<GameServer::Received> LoopbackGameServer::requests() const {
    std::lock_guard lock(mutex_);
    return game_.requests();
}

std::vector<nlohmann::json> LoopbackGameServer::bodiesTo(const std::string& path) const {
    std::vector<nlohmann::json> out;
    // Works on the copy that requests() made under the lock, so the mutex is not held, or taken
    // twice, here.
    for (const auto& r : requests())
        if (r.path == path) out.push_back(r.json);
    return out;
}

std::size_t LoopbackGameServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return game_.requests().size();
}

void LoopbackGameServer::breakNext(GameServer::Fault fault, int count) {
    std::lock_guard lock(mutex_);
    game_.breakNext(fault, count);
}

RawHttpsServer::Reply LoopbackGameServer::serve(const RawHttpsServer::Request& request) {
    // Held while the protocol handles the request, so a handler must not call requests(),
    // requestCount() or breakNext(): the mutex is not recursive.
    std::lock_guard lock(mutex_);
    return rabbitserver::ProtocolBridge::toListener(game_.handle(rabbitserver::ProtocolBridge::toProtocol(request)));
}

}  // namespace testsupport
