// GameServer: the tests' name for the local server's protocol (rabbitserver::GameProtocol): the
// real protocol with fault injection on demand and every request recorded, decrypted. Tests
// register fixed answers or handlers on it; PlayerServer and HandshakeServer install the local
// server's own endpoint rules.
#pragma once

#include "server/protocol/GameProtocol.h"

namespace testsupport {

using GameServer = rabbitserver::GameProtocol;

}  // namespace testsupport
