#include "support/gameserver/LoopbackGameServer.h"

namespace testsupport {

LoopbackGameServer::LoopbackGameServer(const CertificateSet& certificates) : server_(certificates) {
    game_.setOrigin(origin());
    server_.setResponder([this](const RawHttpsServer::Request& request) { return serve(request); });
}

std::string LoopbackGameServer::origin() const { return server_.url("/"); }

std::filesystem::path LoopbackGameServer::caFile() { return TestCertificates::shared().trusted().caFile; }

std::vector<GameServer::Received> LoopbackGameServer::requests() const {
    std::lock_guard lock(mutex_);
    return game_.requests();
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
    GameServer::HttpRequest http;
    const std::string& line = request.requestLine;
    const std::size_t space = line.find(' ');
    const std::size_t second = line.find(' ', space + 1);
    http.method = line.substr(0, space);
    std::string target = line.substr(space + 1, second - space - 1);
    http.path = target.empty() ? target : target.substr(1);
    for (const auto& h : request.headers) http.headers.emplace_back(h.name, h.value);
    http.body = request.body;

    GameServer::Reply reply;
    {
        std::lock_guard lock(mutex_);
        reply = game_.handle(http);
    }
    RawHttpsServer::Reply out;
    switch (reply.action) {
        case GameServer::Reply::Action::Close:
            out.action = RawHttpsServer::Reply::Action::Close;
            break;
        case GameServer::Reply::Action::NeverAnswer:
            out.action = RawHttpsServer::Reply::Action::Hold;
            break;
        case GameServer::Reply::Action::Answer:
            out.status = reply.status;
            out.body = reply.body;
            out.headers = {{"Content-Type", "text/plain"}};
            break;
    }
    return out;
}

}  // namespace testsupport
