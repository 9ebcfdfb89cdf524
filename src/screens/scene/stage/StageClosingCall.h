// StageClosingCall: one call that closes a play with the server (finish, again, cancel or abort),
// made through the screen's connect and repeated until it is settled: after a failed request or
// a passing trouble of the server (maintenance, a server fault) the player confirms and the same
// call goes again with what the first attempt sent (a retry's new play id included). Codes that repeating cannot change end it
// instead, so the screen can never stay locked: an unknown play (721) counts as closed, refused
// item counts (710, 711) go again with zero counts, any other refusal shows the server's message
// and gives up.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "data/UserData.h"
#include "data/GameLog.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class AbstractScene;

class StageClosingCall {
public:
    enum class Kind { Finish, Again, Cancel, Abort };
    enum class Outcome {
        // The server took it (or no longer knows the play).
        Closed,
        // The retry's stamina offer was declined.
        Declined,
        // A refusal that no repeat can change; the server's message was shown.
        GivenUp,
    };
    struct Result {
        Outcome outcome = Outcome::Closed;
        nlohmann::json answer;
    };
    struct Play {
        std::string nodeId;
        std::int32_t clearTime = 0;
        std::int32_t numMiss = 0;
        UserData::ItemCounts spentItems;
    };
    // Asked after code 50 of a retry: resolves true when stamina was bought (the retry goes again).
    using StaminaOffer = std::function<platform::Promise<bool>()>;

    // `log` is the play's live log: what it holds now is sent at every attempt, and it is cleared
    // when the call closes the play. The scene, the user data and the log must outlive the call;
    // the scene's lifetime ends it.
    StageClosingCall(AbstractScene& scene, UserData& userdata, GameLog& log, Kind kind, Play play,
                     StaminaOffer staminaOffer = nullptr);

    platform::Promise<Result> run();

    // How many times the call was sent.
    int attempts() const { return state_->attempts; }
    // The five counts the next attempt sends (zero after 710 or 711).
    const UserData::ItemCounts& spentItems() const { return state_->play.spentItems; }

    // Codes of a trouble that passes: the same call is worth sending again.
    static bool isPassing(int code);

private:
    struct State {
        AbstractScene* scene;
        UserData* userdata;
        GameLog* log;
        Kind kind;
        Play play;
        GameLog sent;
        StaminaOffer staminaOffer;
        int attempts = 0;
        // The new play a retry asks for, made by its first attempt and sent by every repeat.
        std::string newPlayId;
    };
    static platform::Promise<Result> attempt(std::shared_ptr<State> state);
    static platform::Promise<Result> again(std::shared_ptr<State> state, const std::string& message);
    static UserData::Answer send(State& state);

    std::shared_ptr<State> state_;
};

}  // namespace rabbit
