/*
 * Publishes a takeover code in one chain: OK calls publish(), which makes sure of a user id
 * through economy_, requests the code and hands it, with an expiry worked out here, to the scene
 * that shows it. A missing id, a refusal, an incomplete answer or a failed request ends the chain
 * without a change of scene.
 */
#include "scene/MigrationPublishIDScene.h"

#include <chrono>

#include "data/UserData.h"
#include "locales/Locales.h"
#include "net/ResultCode.h"
#include "platform/runtime/Error.h"
#include "scene/MigrationPublishIDDoneScene.h"
#include "scene/MigrationScene.h"
#include "utils/ValueConversion.h"

namespace rabbit {

MigrationPublishIDScene::MigrationPublishIDScene(std::shared_ptr<UserData> userdata)
    : MigrationScreen(std::move(userdata), LAYOUT), economy_(*this) {
    setTitle(Locales::text("mig_b_title"));
    layout_->setText("textDescription", Locales::text("mig_b_text"));
    layout_->setTextAlign("textDescription", "left", "top");
    layout_->addButtonEvent("buttonCancel", [this](platform::Event&) {
        auto user = userdata_;
        leaveTo([user] { return std::make_unique<MigrationScene>(user); });
    }, std::string("SE_SYS_CANCEL"));
    layout_->addButtonEvent("buttonOK", [this](platform::Event&) { publish(); });
    layout_->hide("buttonClose");
}

MigrationPublishIDScene::~MigrationPublishIDScene() {
    if (!isDisposed()) MigrationPublishIDScene::dispose();
}

void MigrationPublishIDScene::publish() {
    using Json = nlohmann::json;
    using Done = platform::Promise<void>;
    auto command = economy_.game_signup(userdata_).then([this](const std::optional<std::string>& id) -> Done {
        // The sign-up said why it gave nothing.
        if (!id) return Done::resolved();
        // The second handler is for the request itself: an answer that carries a refusal still
        // counts as a fulfilled promise and is dealt with in the first.
        return bound(connect(userdata_->tool_json_record("")))
            .then(
                [this](const Json& answer) -> Done {
                    // An answer without a result code is given -1, so that it is not taken for a
                    // success.
                    if (ResultCode::of(answer).value_or(-1) != ResultCode::OK) return say(ResultCode::messageOf(answer));
                    const Json* code = ValueConversion::member(answer, "relation_code");
                    const Json* ttl = ValueConversion::member(answer, "ttl");
                    if (!code || !ttl || !ttl->is_number())
                        return say(Locales::text("connect_failure", ResultCode::of(answer).value_or(-1)));
                    // The code may come as a JSON string or as a number: dump() turns the number
                    // 12345 into the text 12345, but would put quotes round a string, so strings
                    // are read with get().
                    const std::string relation = code->is_string() ? code->get<std::string>() : code->dump();
                    // `ttl` is a span in seconds, counted from this device's clock when the answer
                    // is handled. The cast cuts a fraction off, so 600.9 gives 600 seconds.
                    const auto expiry = std::chrono::system_clock::now() +
                                        std::chrono::seconds(static_cast<long long>(ttl->get<double>()));
                    auto user = userdata_;
                    leaveTo([user, relation, expiry] {
                        return std::make_unique<MigrationPublishIDDoneScene>(user, relation, expiry);
                    });
                    return Done::resolved();
                },
                [this](const platform::Error& e) -> Done { return say(Locales::text("connect_failure", e.code())); });
    });
    exclusiveCommand(command).done();
}

void MigrationPublishIDScene::dispose() {
    if (isDisposed()) return;
    // economy_ was given this scene, so it is shut down while the scene is still undisposed; the
    // base comes last.
    economy_.dispose();
    MigrationScreen::dispose();
}

}  // namespace rabbit
