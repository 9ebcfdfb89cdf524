/*
 * Carries what the sign-in scenes have in common: a text with OK and cancel, and showCandidates(),
 * which takes a candidates request through the result check and the parsing to the candidate
 * scene. A derived scene supplies onButtonOKPressed() and the request; a refusal, an unusable
 * answer or a failed request ends in a message instead of a change of scene.
 */
#include "scene/MigrationServiceScene.h"

#include "locales/Locales.h"
#include "mig/MigrationCandidate.h"
#include "net/ResultCode.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "scene/MigrationCandidateScene.h"
#include "scene/MigrationServiceSelectScene.h"

namespace rabbit {

MigrationServiceScene::MigrationServiceScene(std::shared_ptr<UserData> userdata, const std::string& title,
                                             const std::string& text)
    : MigrationScreen(std::move(userdata), LAYOUT), economy_(*this) {
    layout_->enableHTMLText("textDescription");
    setTitle(title);
    layout_->setText("textDescription", text);
    layout_->setTextAlign("textDescription", "left", "top");
    layout_->addButtonEvent("buttonCancel", [this](platform::Event&) { onButtonCancelPressed(); }, std::string("SE_SYS_CANCEL"));
    // The virtual call is made at the press and not in this constructor, so it reaches the derived
    // scene's override.
    layout_->addButtonEvent("buttonOK", [this](platform::Event&) { onButtonOKPressed(); });
    layout_->hide("buttonClose");
}

MigrationServiceScene::~MigrationServiceScene() {
    // The derived part is already destroyed here, so the cleanup starts at this level.
    if (!isDisposed()) MigrationServiceScene::dispose();
}

void MigrationServiceScene::backToServiceSelectScene() {
    auto user = userdata_;
    leaveTo([user] { return std::make_unique<MigrationServiceSelectScene>(user); });
}

platform::Promise<void> MigrationServiceScene::showCandidates(int service, platform::Promise<nlohmann::json> candidatesCall) {
    using Done = platform::Promise<void>;
    return bound(connect(std::move(candidatesCall)))
        .then(
            [this, service](const nlohmann::json& answer) -> Done {
                if (ResultCode::of(answer).value_or(-1) != ResultCode::OK) return say(ResultCode::messageOf(answer));
                std::vector<MigrationCandidate> list;
                try {
                    // `list` is declared outside the try because the factory below needs it. Only
                    // platform::Error is caught, the type the rejection handler also takes, so
                    // both failures give the same text with their own codes.
                    list = MigrationCandidate::listOf(answer);
                } catch (const platform::Error& e) {
                    // An answer the list cannot be built from failed as a request fails: the
                    // player may try again; what was wrong with it goes to the trace.
                    platform::Log::warning("[" + std::string(LAYOUT) + "] " + e.message());
                    return say(Locales::text("connect_failure", e.code()));
                }
                auto user = userdata_;
                // The list is a local of this handler, so the factory keeps its own copy. An empty
                // list is not singled out here: whatever listOf() returns goes on to the candidate
                // scene.
                leaveTo([user, service, list] { return std::make_unique<MigrationCandidateScene>(user, service, list); });
                return Done::resolved();
            },
            [this](const platform::Error& e) -> Done { return say(Locales::text("connect_failure", e.code())); });
}

void MigrationServiceScene::dispose() {
    if (isDisposed()) return;
    // economy_ goes before the base, as it was constructed with this scene; the check above makes
    // a second call do nothing.
    economy_.dispose();
    MigrationScreen::dispose();
}

}  // namespace rabbit
