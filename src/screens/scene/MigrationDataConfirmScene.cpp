/*
 * Shows the chosen account's figures through MigrationCandidate's own text methods and turns two
 * buttons into two ways out. Cancel rebuilds the candidate list from the copy this screen carries
 * for that purpose; OK runs the takeover steps and moves on when they report that the account was
 * adopted.
 */
#include "scene/MigrationDataConfirmScene.h"

#include "locales/Locales.h"
#include "scene/MigrationCandidateScene.h"
#include "scene/MigrationCompleteScene.h"
#include "scene/TakeoverSteps.h"

namespace rabbit {

MigrationDataConfirmScene::MigrationDataConfirmScene(std::shared_ptr<UserData> userdata, int service,
                                                     MigrationCandidate selectedData, std::vector<MigrationCandidate> candidates)
    : MigrationScreen(std::move(userdata), LAYOUT),
      service_(service),
      selected_(std::move(selectedData)),
      candidates_(std::move(candidates)) {
    setTitle(Locales::text("mig_h2_title"));
    layout_->setText("textDescription0", Locales::text("mig_h2_text0"));
    layout_->setText("textDescription1", selected_.itemsText());
    layout_->setText("textStage", selected_.confirmStageText());
    layout_->setText("textRuby", selected_.rubyText());
    layout_->setText("textStar", selected_.starText());
    for (const char* name : {"textDescription0", "textDescription1", "textStage", "textRuby", "textStar"})
        layout_->setTextAlign(name, "left", "top");
    layout_->hide("buttonClose");
    layout_->addButtonEvent("buttonYAMERU", [this](platform::Event&) {
        // The factory gets copies and not `this`, so it does not depend on this scene still
        // existing when it builds the next one.
        auto user = userdata_;
        const int service = service_;
        auto all = candidates_;
        leaveTo([user, service, all] { return std::make_unique<MigrationCandidateScene>(user, service, all); });
    }, std::string("SE_SYS_CANCEL"));
    layout_->addButtonEvent("buttonOK", [this](platform::Event&) { takeOver(); });
}

void MigrationDataConfirmScene::takeOver() {
    auto user = userdata_;
    auto command = bound(TakeoverSteps::takeOver(*this, user, service_, selected_.user_id())).then([this, user](bool adopted) {
        // A false result needs no branch of its own: no scene is requested, and the player keeps
        // the account's details in view.
        if (adopted) leaveTo([user] { return std::make_unique<MigrationCompleteScene>(user); });
    });
    exclusiveCommand(command).done();
}

}  // namespace rabbit
