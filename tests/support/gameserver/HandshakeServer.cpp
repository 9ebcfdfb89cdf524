/*
 * Registers two handlers that answer out of one shared State, which the tests steer with update()
 * and read back as a copy with state(). A handler takes the lock, refuses if its result code is
 * set, and otherwise builds its answer on settings(). The handlers capture this object, so it has
 * to outlive the server's last call to them.
 */
#include "support/gameserver/HandshakeServer.h"

namespace testsupport {

using Json = nlohmann::json;

HandshakeServer::HandshakeServer(GameServer& server) {
    server.on("api/game/signup", [this, &server](const GameServer::Received& r) {
        std::lock_guard lock(mutex_);
        // A refused sign-up leaves before anything is recorded, so it uses up no user id and
        // registers no device. The status check below records its user first.
        if (state_.signupCode != 0) return Json{{"result_code", state_.signupCode}, {"result_message", state_.failureMessage}};
        // The protocol layer has checked that the field decrypts to a UUID.
        const std::string uuid = server.decrypt(r.form.at("uuid"));
        state_.signedUpUuids.push_back(uuid);
        // With the default state the first device gets "5000001" and the next one "5000002".
        const std::string userID = std::to_string(state_.nextUserID++);
        server.registerDevice(userID, uuid);
        Json a = settings(state_);
        a["user_id"] = userID;
        a["cert_num"] = state_.certNum;
        return a;
    });
    server.on("api/game/status_check", [this](const GameServer::Received& r) {
        std::lock_guard lock(mutex_);
        state_.checkedUsers.push_back(r.userID.value_or(""));
        if (state_.statusCheckCode != 0)
            return Json{{"result_code", state_.statusCheckCode}, {"result_message", state_.failureMessage}};
        return settings(state_);
    });
}

// Takes no lock of its own: both handlers call it with mutex_ already held.
Json HandshakeServer::settings(const State& s) const {
    Json a = {{"result_code", 0}, {"result_message", ""}, {"etc", s.etc}, {"system", s.system}};
    if (!s.interrupted.is_null()) a["interrupted"] = s.interrupted;
    if (!s.announcement.is_null()) a["announcement"] = s.announcement;
    return a;
}

HandshakeServer::State HandshakeServer::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void HandshakeServer::update(const std::function<void(State&)>& change) {
    std::lock_guard lock(mutex_);
    // Runs under the lock, so the change must not call state() or update() itself.
    change(state_);
}

}  // namespace testsupport
