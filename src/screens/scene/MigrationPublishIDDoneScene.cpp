/*
 * Turns the takeover code into an image on the layout's guide point and its expiry into a sentence
 * in local time. The code is kept in this scene as text and picture, and OK leaves for the title
 * without passing it on.
 */
#include "scene/MigrationPublishIDDoneScene.h"

#include <ctime>

#include "locales/Locales.h"
#include "utils/generateEmbedTextTexture.h"

namespace rabbit {

std::string MigrationPublishIDDoneScene::expiryText(std::chrono::system_clock::time_point expiry) {
    const std::time_t t = std::chrono::system_clock::to_time_t(expiry);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_mon counts from 0, hence the 1 added: an expiry on 5 March at 09:07:00 gives 3, 5, 9, 7
    // and 0.
    return Locales::text("mig_b2_text", local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

MigrationPublishIDDoneScene::MigrationPublishIDDoneScene(std::shared_ptr<UserData> userdata, std::string relationCode,
                                                         std::chrono::system_clock::time_point expiry)
    : MigrationScreen(std::move(userdata), LAYOUT, LAYOUT_OFFSET_X), relationCode_(std::move(relationCode)) {
    layout_->enableHTMLText("textDescription");
    setTitle(Locales::text("mig_b2_title"));
    layout_->setText("textDescription", expiryText(expiry));
    layout_->setTextAlign("textDescription", "left", "top");
    codeImage_ = std::make_shared<platform::Image>(generateEmbedTextTexture(relationCode_, false));
    codeImage_->alignPivot();
    // The guide's coordinates serve unchanged because the image becomes a child of the layout
    // itself.
    if (const platform::Point* guide = layout_->getGuidePointByName("guideCode")) codeImage_->setPosition(guide->x, guide->y);
    layout_->addChild(codeImage_);
    layout_->addButtonEvent("buttonOK", [this](platform::Event&) { leaveToTitle(); });
}

}  // namespace rabbit
