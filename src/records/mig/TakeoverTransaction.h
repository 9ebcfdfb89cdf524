// TakeoverTransaction: the two steps with the game server that move an account to this device,
// and what each writes to the local records. The start names the account (`service` 0 platform
// account, 1 social network, 3 takeover code; `to` a candidate's user id or the typed code); its
// acceptance is written to the device record before anything else happens, so that a run that
// stops before the commit's answer leaves a pending takeover the next boot commits. The commit
// then adopts the account (the identity record first, the device record cleared after it) or,
// refused, drops the transaction and keeps the old identity.
//
// Dialogs, the progress indicator and sending a failed commit again belong to the screens and the
// boot scene that run these steps; nothing here shows anything.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class UserData;

class TakeoverTransaction {
public:
    TakeoverTransaction() = delete;

    // Service numbers of the start and the candidates call.
    static constexpr int PLATFORM_ACCOUNT = 0;
    static constexpr int SOCIAL_NETWORK = 1;
    static constexpr int TAKEOVER_CODE = 3;

    enum class Outcome { Adopted, Dropped };

    // Whether the device record holds a transaction of this game server's takeover start.
    static bool isPending(const UserData& user);

    // Sends the start. Answered 0, the pending transaction (the start's address, the answer's
    // transaction id and user id) is written to the device record before the promise resolves;
    // an answer of code 0 without those members rejects with a message naming the member, and
    // nothing is written. Any other code resolves unchanged (nothing written); a failed request
    // rejects as the request did.
    static platform::Promise<nlohmann::json> start(UserData& user, int service, const std::string& to,
                                                   const platform::CancelToken& owner = {});
    // What a start answered 0 writes (exposed for the boot's and the tests' use).
    static void recordStart(UserData& user, const nlohmann::json& answer);

    // Sends the commit of the pending transaction (a logic error when none is pending) and
    // settles its answer: resolves with the answer and its outcome. A failed request rejects and
    // leaves the transaction pending for the next try.
    struct Committed {
        nlohmann::json answer;
        Outcome outcome;
    };
    static platform::Promise<Committed> commit(UserData& user, const platform::CancelToken& owner = {});
    // What a commit answer does to the records: code 0 adopts takeover_user_id as the user id and
    // writes the identity record, then clears the transaction and writes the device record; any
    // other code clears the transaction, writes the device record and keeps the user id. A write
    // that fails throws; an identity that could not be written is not adopted in the player object
    // either (the transaction stays pending), and a start whose record could not be written leaves
    // nothing pending.
    static Outcome settle(UserData& user, const nlohmann::json& answer);
};

}  // namespace rabbit
