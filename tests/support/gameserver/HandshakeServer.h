// HandshakeServer: the start-up endpoints of the test game server, "api/game/signup" and
// "api/game/status_check". The sign-up decrypts the device UUID it was sent, gives the device a
// new user id and registers the pair, so that the signed calls after it check out; the status
// check answers a known user (the protocol layer has already refused an unknown user, a stale
// UUID and a wrong client-time hash). Both answers carry the settings of State: "etc",
// "system", and "interrupted" and "announcement" when set. A result code other than 0 makes
// the endpoint answer that code and message alone.
//
// Install it on a GameServer before requests are in flight; state() and update() lock, so tests
// may read and change it between calls.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/gameserver/GameServer.h"

namespace testsupport {

class HandshakeServer {
public:
    struct State {
        int nextUserID = 5000001;
        std::string certNum = "cert-42";
        nlohmann::json etc = {{"stamina_shop", {{"recovery_time", 300}, {"price", 10}}}};
        std::string system = "sys-hs";
        // An object with "node_id" and "play_id", or null for none.
        nlohmann::json interrupted = nullptr;
        // Sent when not null.
        nlohmann::json announcement = nullptr;
        int signupCode = 0;
        int statusCheckCode = 0;
        std::string failureMessage = "refused";
        // What arrived: the decrypted UUID of every sign-up, and the user id of every status check.
        std::vector<std::string> signedUpUuids;
        std::vector<std::string> checkedUsers;
    };

    explicit HandshakeServer(GameServer& server);
    HandshakeServer(const HandshakeServer&) = delete;
    HandshakeServer& operator=(const HandshakeServer&) = delete;

    State state() const;
    void update(const std::function<void(State&)>& change);

private:
    nlohmann::json settings(const State& s) const;

    mutable std::mutex mutex_;
    State state_;
};

}  // namespace testsupport
