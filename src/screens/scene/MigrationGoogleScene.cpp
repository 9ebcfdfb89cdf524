/*
 * Feeds the authorisation code from the sign-in into the server's candidates call and leaves the
 * rest, from the waiting to the next scene, to the inherited showCandidates().
 */
#include "scene/MigrationGoogleScene.h"

#include "data/UserData.h"
#include "google/GoogleRequest.h"
#include "locales/Locales.h"
#include "mig/TakeoverTransaction.h"
#include "platform/runtime/Error.h"

namespace rabbit {

MigrationGoogleScene::MigrationGoogleScene(std::shared_ptr<UserData> userdata)
    : MigrationServiceScene(std::move(userdata), Locales::text("mig_e1_title"), Locales::text("mig_e1_text")) {}

void MigrationGoogleScene::onButtonOKPressed() {
    using Done = platform::Promise<void>;
    constexpr int service = TakeoverTransaction::PLATFORM_ACCOUNT;
    auto user = userdata_;
    // Both handlers belong to one then(), so the second hears of a failed sign-in only; a failed
    // candidates request is answered inside showCandidates() with its own text.
    auto command = bound(GoogleRequest::authenticate(lifetime()))
                       .then(
                           [this, user](const std::string& code) -> Done {
                               return showCandidates(service, user->tool_candidates(service, code, std::nullopt));
                           },
                           [this](const platform::Error& e) -> Done { return say(Locales::text("mig_e1_fail", e.code())); });
    exclusiveCommand(command).done();
}

}  // namespace rabbit
