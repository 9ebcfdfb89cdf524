// ProtocolBridge: carries requests from the HTTPS listener to the game protocol and its replies
// back, so the local server and the tests' loopback servers feed the protocol the same way.
#pragma once

#include "server/https/HttpsListener.h"
#include "server/protocol/GameProtocol.h"

namespace rabbitserver {

class ProtocolBridge {
public:
    ProtocolBridge() = delete;

    // Method, path without its leading "/" (and without a query), headers in order, body.
    static GameProtocol::HttpRequest toProtocol(const HttpsListener::Request& request);
    static HttpsListener::Reply toListener(const GameProtocol::Reply& reply);
};

}  // namespace rabbitserver
