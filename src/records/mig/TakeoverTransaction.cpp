#include "mig/TakeoverTransaction.h"

#include <stdexcept>

#include "data/UserData.h"
#include "net/ResultCode.h"
#include "net/URLDefines.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "utils/ValueConversion.h"

namespace rabbit {

namespace {

int codeOf(const nlohmann::json& answer) {
    return ValueConversion::toInt32(ValueConversion::member(answer, "result_code"));
}

// An id of the answer: text, or a whole number taken as its digits.
std::string idOf(const nlohmann::json& answer, const char* key) {
    const nlohmann::json* v = ValueConversion::member(answer, key);
    std::string id;
    if (v && v->is_number_integer())
        id = v->dump();
    else if (v && v->is_string())
        id = v->get<std::string>();
    if (id.empty())
        throw platform::Error(std::string("[TakeoverTransaction] the takeover start's answer has no \"") + key + "\"");
    return id;
}

}  // namespace

bool TakeoverTransaction::isPending(const UserData& user) {
    return user.transaction_id() && user.transaction_name() == URLDefines::TOOL_TAKEOVER_START();
}

void TakeoverTransaction::recordStart(UserData& user, const nlohmann::json& answer) {
    // Both read before anything changes: a broken answer writes nothing.
    const std::string transactionId = idOf(answer, "transaction_id");
    const std::string userId = idOf(answer, "user_id");
    const auto name = user.transaction_name();
    const auto id = user.transaction_id();
    const auto takeover = user.takeover_user_id();
    user.setTransaction_name(URLDefines::TOOL_TAKEOVER_START());
    user.setTransaction_id(transactionId);
    user.setTakeover_user_id(userId);
    try {
        user.writeDeviceStorage();
    } catch (...) {
        // Not on disk, so not pending: the player object says what the records say, and no
        // commit follows a start the next boot would not know of.
        user.setTransaction_name(name);
        user.setTransaction_id(id);
        user.setTakeover_user_id(takeover);
        throw;
    }
    platform::Log::info("[TakeoverTransaction] the takeover is pending");
}

platform::Promise<nlohmann::json> TakeoverTransaction::start(UserData& user, int service, const std::string& to,
                                                             const platform::CancelToken& owner) {
    // The player object outlives every screen that starts a takeover.
    UserData* u = &user;
    return user.tool_takeover_start(service, to).bind(owner).then([u](const nlohmann::json& answer) {
        if (codeOf(answer) == ResultCode::OK) recordStart(*u, answer);
        return answer;
    });
}

platform::Promise<TakeoverTransaction::Committed> TakeoverTransaction::commit(UserData& user,
                                                                             const platform::CancelToken& owner) {
    if (!isPending(user)) throw std::logic_error("[TakeoverTransaction] no takeover is pending");
    UserData* u = &user;
    return user.game_commit_transaction(*user.transaction_id()).bind(owner).then([u](const nlohmann::json& answer) {
        return Committed{answer, settle(*u, answer)};
    });
}

TakeoverTransaction::Outcome TakeoverTransaction::settle(UserData& user, const nlohmann::json& answer) {
    // Without the account to adopt (a record written by hand) nothing is adopted either.
    const bool adopted = codeOf(answer) == ResultCode::OK && user.takeover_user_id().has_value();
    if (adopted) {
        // The identity goes first: should the run stop before the device record is written, the
        // next boot commits the same transaction again for the account already adopted.
        const auto previous = user.userID();
        user.setUserID(user.takeover_user_id());
        try {
            user.writeEncryptedStorage();
        } catch (...) {
            // The identity on disk is the old one and the transaction stays pending there: the
            // player object keeps both too, and the commit can be sent again.
            user.setUserID(previous);
            throw;
        }
    }
    user.setTakeover_user_id(std::nullopt);
    user.resetTransaction();
    user.writeDeviceStorage();
    if (adopted)
        platform::Log::info("[TakeoverTransaction] the takeover is complete");
    else if (codeOf(answer) == ResultCode::OK)
        platform::Log::warning("[TakeoverTransaction] the pending takeover names no account: nothing was adopted");
    else
        platform::Log::info("[TakeoverTransaction] the takeover was refused (" + std::to_string(codeOf(answer)) + ")");
    return adopted ? Outcome::Adopted : Outcome::Dropped;
}

}  // namespace rabbit
