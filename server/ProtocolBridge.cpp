/*
 * Copies requests and replies between the HTTPS listener's types and the game protocol's, keeping
 * no state: toProtocol serves the way in, toListener turns the protocol's decision into the
 * listener's.
 */
#include "server/ProtocolBridge.h"

namespace rabbitserver {

GameProtocol::HttpRequest ProtocolBridge::toProtocol(const HttpsListener::Request& request) {
    GameProtocol::HttpRequest http;
    http.method = request.method();
    std::string target = request.target();
    // Drops one slash only: "/a/b" becomes "a/b", and an empty target stays empty.
    if (!target.empty() && target.front() == '/') target.erase(0, 1);
    http.path = target;
    for (const auto& h : request.headers) http.headers.emplace_back(h.name, h.value);
    http.body = request.body;
    http.peer = request.peer;
    return http;
}

HttpsListener::Reply ProtocolBridge::toListener(const GameProtocol::Reply& reply) {
    HttpsListener::Reply out;
    switch (reply.action) {
        case GameProtocol::Reply::Action::Close:
            out.action = HttpsListener::Reply::Action::Close;
            break;
        case GameProtocol::Reply::Action::NeverAnswer:
            out.action = HttpsListener::Reply::Action::Hold;
            break;
        case GameProtocol::Reply::Action::Answer:
            // Status, body and headers are filled in this case alone; the others keep the
            // defaults.
            out.status = reply.status;
            out.body = reply.body;
            out.headers = {{"Content-Type", "text/plain"}};
            break;
    }
    return out;
}

}  // namespace rabbitserver
