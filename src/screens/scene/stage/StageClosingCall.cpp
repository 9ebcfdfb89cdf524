/*
 * Sends a play's closing request and repeats it until there is a Result. run starts attempt, which
 * sends through the scene, sorts the answer by its code and either resolves or goes to again,
 * which waits for the player's confirmation and calls attempt anew. What the loop needs sits in
 * one shared State held by the callbacks, so a repeat sees the changes of earlier rounds and does
 * not depend on the StageClosingCall object staying alive.
 */
#include "scene/stage/StageClosingCall.h"

#include "locales/Locales.h"
#include "net/ResultCode.h"
#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Log.h"
#include "scene/AbstractScene.h"

namespace rabbit {

namespace {
const char* const ITEM_IDS[] = {"skim", "balloon", "skate", "cloud", "pestle"};

const char* nameOf(StageClosingCall::Kind kind) {
    switch (kind) {
        case StageClosingCall::Kind::Finish: return "finish";
        case StageClosingCall::Kind::Again: return "again";
        case StageClosingCall::Kind::Cancel: return "cancel";
        case StageClosingCall::Kind::Abort: return "abort";
    }
    return "?";
}
}  // namespace

StageClosingCall::StageClosingCall(AbstractScene& scene, UserData& userdata, GameLog& log, Kind kind, Play play,
                                   StaminaOffer staminaOffer)
    : state_(std::make_shared<State>(State{&scene, &userdata, &log, kind, std::move(play), log, std::move(staminaOffer)})) {
    // The five counts always travel, missing ones as 0.
    for (const char* id : ITEM_IDS) state_->play.spentItems.try_emplace(id, 0);
}

// These are two inclusive ranges, so the numeric order of the ResultCode constants matters: a code
// added between the ends of either one counts as passing.
bool StageClosingCall::isPassing(int code) {
    return (code >= ResultCode::MAINTENANCE && code <= ResultCode::MAINTENANCE_PURCHASE) ||
           (code >= ResultCode::NETWORK_ERROR && code <= ResultCode::DATABASE_ERROR);
}

platform::Promise<StageClosingCall::Result> StageClosingCall::run() { return attempt(state_); }

UserData::Answer StageClosingCall::send(State& s) {
    ++s.attempts;
    auto& user = *s.userdata;
    switch (s.kind) {
        case Kind::Finish: return user.stage_finish(s.play.nodeId, s.play.clearTime, s.play.numMiss, s.play.spentItems, s.sent);
        case Kind::Again: {
            // A stored newPlayId means an earlier attempt has already asked for a new play, so the
            // repeat names that same play instead of asking for another.
            if (!s.newPlayId.empty())
                return user.stage_again_repeat(s.play.nodeId, s.newPlayId, s.play.clearTime, s.play.numMiss, s.play.spentItems, s.sent);
            auto answer = user.stage_again(s.play.nodeId, s.play.clearTime, s.play.numMiss, s.play.spentItems, s.sent);
            // The id is stored before the answer arrives, so a request that fails on its way can
            // still be repeated with it. If there is none, the next attempt calls stage_again once
            // more.
            s.newPlayId = user.nextPlayId().value_or("");
            return answer;
        }
        case Kind::Cancel: return user.stage_cancel(s.play.nodeId);
        case Kind::Abort: return user.stage_abort(s.play.nodeId, s.play.spentItems, s.sent);
    }
    throw std::logic_error("unknown closing call");
}

// State holds the scene as a raw pointer; binding the promise to the scene's lifetime keeps the
// repeat from running after the scene has ended.
platform::Promise<StageClosingCall::Result> StageClosingCall::again(std::shared_ptr<State> s, const std::string& message) {
    return (s->scene->showConfirmSmall(message, false)).bind(s->scene->lifetime()).then([s] { return attempt(s); });
}

platform::Promise<StageClosingCall::Result> StageClosingCall::attempt(std::shared_ptr<State> s) {
    using Answer = nlohmann::json;
    return (s->scene->connect(send(*s))).bind(s->scene->lifetime())
        .then([s](const Answer& answer) -> platform::Promise<Result> {
            const int code = ResultCode::of(answer).value_or(-1);
            // Read leniently: a message of another type must not turn a taken call into a failed one.
            const std::string message = ResultCode::messageOf(answer);
            // An unknown play settles finish, cancel and abort, which only end it. A retry also
            // needs a new play, so for Again the code is judged further below.
            if (code == ResultCode::OK || (code == ResultCode::PLAY_ID_FAILURE && s->kind != Kind::Again)) {
                if (code != ResultCode::OK)
                    platform::Log::warning(std::string("[StageClosingCall] the server does not know the play of the ") +
                                           nameOf(s->kind) + "; it counts as closed");
                // The shift waits for the server's OK, so sending a retry, or repeating it, does
                // not trigger it.
                if (s->kind == Kind::Again && code == ResultCode::OK) s->userdata->shiftPlayId();
                // A cancel sends neither log nor item counts, so the live log is left as it is.
                if (s->kind != Kind::Cancel) s->log->clear();
                return platform::Promise<Result>::resolved(Result{Outcome::Closed, answer});
            }
            if (code == ResultCode::STAMINA_SHORTAGE && s->kind == Kind::Again) {
                if (!s->staminaOffer) {
                    return (s->scene->showConfirmSmall(message, false)).bind(s->scene->lifetime()).then([answer] {
                        return Result{Outcome::Declined, answer};
                    });
                }
                // A purchase leads straight to another attempt without a confirmation, and a
                // stored newPlayId is used again.
                return (s->staminaOffer()).bind(s->scene->lifetime()).then([s, answer](bool bought) -> platform::Promise<Result> {
                    if (bought) return attempt(s);
                    return platform::Promise<Result>::resolved(Result{Outcome::Declined, answer});
                });
            }
            if (code == ResultCode::ITEM_UNIT_UNSIGNED || code == ResultCode::INSUFFICIENT_ITEMS) {
                // The counts are zeroed in the shared State, so they stay zero for later attempts
                // too: with skim 2 and cloud 1 refused, the next request carries 0 for both.
                for (auto& [id, count] : s->play.spentItems) count = 0;
                return again(s, Locales::text("connect_failure", code));
            }
            if (isPassing(code)) return again(s, message.empty() ? Locales::text("connect_failure", code) : message);
            platform::Log::warning(std::string("[StageClosingCall] the ") + nameOf(s->kind) + " was refused for good (" +
                                   std::to_string(code) + ")");
            return (s->scene->showConfirmSmall(message.empty() ? Locales::text("connect_failure", code) : message, false)).bind(s->scene->lifetime())
                .then([answer] { return Result{Outcome::GivenUp, answer}; });
        })
        .otherwise([s](const platform::Error& e) -> platform::Promise<Result> {
            // A cancellation is passed on, since asking the player to repeat would need a scene
            // that may be going away; other errors lead to a repeat.
            if (platform::CancelToken::isCancellation(e)) return platform::Promise<Result>::rejected(e);
            return again(s, Locales::text("connect_failure", e.code()));
        });
}

}  // namespace rabbit
