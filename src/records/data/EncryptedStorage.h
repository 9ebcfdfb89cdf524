// EncryptedStorage: the identity record: who this device is for the game server. Kept in the
// runtime's encrypted key-value store; read at boot, written after sign-up and after a committed
// takeover.
#pragma once

#include <optional>
#include <string>

namespace rabbit {

class EncryptedStorage {
public:
    // The user id the server gave at sign-up, or the one a committed takeover adopted.
    std::optional<std::string> userID;
    // The device UUID chosen at sign-up; it enters the hash of every signed call.
    std::optional<std::string> uuid;
    // The certification number of the sign-up answer ("cert_num").
    std::optional<std::string> certNum;

    // Forgets the identity: every field null.
    void clear();

    bool operator==(const EncryptedStorage&) const = default;
};

}  // namespace rabbit
