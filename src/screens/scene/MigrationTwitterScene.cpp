/*
 * Runs the social network's sign-in as one chain of promises: sign-up, request token,
 * authorisation, then the candidate list. Each step feeds the next, and a failure along the way
 * says its text and leaves the screen standing. The whole chain is one exclusive command.
 */
#include "scene/MigrationTwitterScene.h"

#include "data/UserData.h"
#include "locales/Locales.h"
#include "mig/TakeoverTransaction.h"
#include "net/ResultCode.h"
#include "platform/runtime/Error.h"
#include "twitter/TwitterRequest.h"
#include "utils/ValueConversion.h"

namespace rabbit {

MigrationTwitterScene::MigrationTwitterScene(std::shared_ptr<UserData> userdata)
    : MigrationServiceScene(std::move(userdata), Locales::text("mig_d1_title"), Locales::text("mig_d1_text")) {}

void MigrationTwitterScene::onButtonOKPressed() {
    using Json = nlohmann::json;
    using Done = platform::Promise<void>;
    constexpr int service = TakeoverTransaction::SOCIAL_NETWORK;
    auto user = userdata_;
    auto command = economy_.game_signup(user).then([this, user](const std::optional<std::string>& id) -> Done {
        // Without an id from the sign-up the chain ends here without a further message.
        if (!id) return Done::resolved();
        return bound(connect(user->tool_generate(service)))
            .then(
                [this, user](const Json& answer) -> Done {
                    // An answer without a readable code counts as -1, so it takes the refusal path
                    // instead of passing for OK.
                    if (ResultCode::of(answer).value_or(-1) != ResultCode::OK) return say(ResultCode::messageOf(answer));
                    const Json* token = ValueConversion::member(answer, "oauth_token");
                    // A code of OK is not enough: a token that is missing, no string or empty
                    // would give the next step nothing to authorise.
                    if (!token || !token->is_string() || token->get<std::string>().empty())
                        return say(Locales::text("mig_d1_fail", ResultCode::of(answer).value_or(-1)));
                    const std::string requestToken = token->get<std::string>();
                    return bound(TwitterRequest::authenticate(requestToken, lifetime()))
                        .then(
                            [this, user, requestToken](const std::string& verifier) -> Done {
                                // The server gets the request token back together with the
                                // verifier.
                                return showCandidates(service, user->tool_candidates(service, verifier, requestToken));
                            },
                            // A failed sign-in sends nothing to the game server.
                            [this](const platform::Error& e) -> Done { return say(Locales::text("mig_d1_fail", e.code())); });
                },
                [this](const platform::Error& e) -> Done { return say(Locales::text("connect_failure", e.code())); });
    });
    exclusiveCommand(command).done();
}

}  // namespace rabbit
