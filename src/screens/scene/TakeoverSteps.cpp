/*
 * Chains the requests of an account takeover with the dialogs that report on them and yields one
 * bool at the end. takeOver goes on to commit when the start is accepted, and commit calls itself
 * again after each failed request.
 */
#include "scene/TakeoverSteps.h"

#include "data/UserData.h"
#include "locales/Locales.h"
#include "mig/TakeoverTransaction.h"
#include "net/ResultCode.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "scene/AbstractScene.h"
#include "ui/window/SceneHost.h"

namespace rabbit {

namespace {
using Json = nlohmann::json;
using Result = platform::Promise<bool>;

// An answer without a result code becomes -1, so it is not taken for OK.
int codeOf(const Json& answer) { return ResultCode::of(answer).value_or(-1); }

platform::Promise<void> say(SceneHost& scene, const std::string& text) {
    platform::Log::info("[TakeoverSteps] says: " + text);
    // A scripted run waits for the message by this point.
    AbstractScene::reportPoint("TakeoverSteps_says");
    return scene.showConfirmSmall(text, true);
}

// The value is passed on only after the message is closed, so a caller never acts while the dialog
// is open.
Result sayThen(SceneHost& scene, const std::string& text, bool value) {
    return say(scene, text).then([value] { return value; });
}
}  // namespace

Result TakeoverSteps::takeOver(SceneHost& scene, std::shared_ptr<UserData> user, int service, const std::string& to) {
    SceneHost* host = &scene;
    // The failure handler beside the first one covers the start request alone; commit, called from
    // the first handler, deals with its own failed requests.
    return scene.connect(TakeoverTransaction::start(*user, service, to, scene.lifetime()))
        .then(
            [host, user](const Json& answer) -> Result {
                if (codeOf(answer) != ResultCode::OK) return sayThen(*host, ResultCode::messageOf(answer), false);
                return commit(*host, user);
            },
            [host](const platform::Error& e) -> Result {
                return sayThen(*host, Locales::text("connect_failure", e.code()), false);
            });
}

Result TakeoverSteps::commit(SceneHost& scene, std::shared_ptr<UserData> user) {
    SceneHost* host = &scene;
    // connect hands on just the answer, so this flag carries the outcome around it; it is shared
    // because the callbacks run after this function has returned.
    auto adopted = std::make_shared<bool>(false);
    auto answered = TakeoverTransaction::commit(*user, scene.lifetime()).then([adopted](const TakeoverTransaction::Committed& c) {
        *adopted = c.outcome == TakeoverTransaction::Outcome::Adopted;
        return c.answer;
    });
    return scene.connect(answered).then(
        [host, adopted](const Json& answer) -> Result {
            // The records are settled by now: adopted, or the transaction dropped.
            if (*adopted) return Result::resolved(true);
            return sayThen(*host, ResultCode::messageOf(answer), false);
        },
        [host, user](const platform::Error& e) -> Result {
            // The transaction stays pending: the same commit goes again once the message is closed.
            return say(*host, Locales::text("connect_failure", e.code())).then([host, user] {
                // Each attempt makes a fresh flag, and the promise given to the caller stays open
                // through all the attempts.
                return commit(*host, user);
            });
        });
}

}  // namespace rabbit
