// MailBoxScene: the mail box: the operator's mails in a scrolling list over the curtain, loaded
// once per opening. A row's read button receives that mail (its present, when it has one, is
// handed over by the server) and shows its text in a large dialog; a full item box shows the text
// and then says so, the mail staying unread. The banner advert is up while the box is open; the
// back button and the back key return where the box was opened from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BackKeyListener.h"
#include "scene/AbstractScene.h"
#include "scene/MailPrevSceneStatus.h"

namespace platform {
class DisplayObject;
}

namespace rabbit {

class DesignedSprite;
class ImageButton;
class MailListTableController;
class UserData;

class MailBoxScene : public AbstractScene {
public:
    static constexpr const char* DESIGN_NAME = "COMPONENTS/MAIL_LIST";
    static constexpr double TEXT_WIDTH = 580;
    static constexpr double TEXT_SIZE = 32;
    static constexpr unsigned ALREADY_RECEIVED_COLOR = 0xFFFFA0;
    // Where the detail's text may lie in the large dialog: its width and, above its button, its
    // height (a longer text is drawn smaller to fit).
    static constexpr double DIALOG_WIDTH = 600;
    static constexpr double DETAIL_HEIGHT = 530;
    // The inbox answer's result code for a full item box.
    static constexpr int MAIL_ITEM_FULL = 300;

    MailBoxScene(std::shared_ptr<UserData> userdata, MailPrevSceneStatus prevSceneStatus);
    ~MailBoxScene() override;

    // The mails of an inbox answer in list order: by key, compared as text (a key "10" before
    // "9"); anything but a record is left out.
    static std::vector<nlohmann::json> mailsOf(const nlohmann::json& answer);
    // What a refusing answer says: its result_message, or for an answer without one
    // "connect_failure" with its result code (-1 when it has none).
    static std::string messageOf(const nlohmann::json& answer);
    // The detail dialog's content: the subject, a blank line and the text, 580 wide, and below it
    // the pale yellow "mail_already_received" line when asked.
    static std::shared_ptr<platform::DisplayObject> detailContent(const std::string& subject, const std::string& message,
                                                                  bool alreadyReceived);

    const std::shared_ptr<DesignedSprite>& designedSprite() const { return designedSprite_; }
    const std::shared_ptr<ImageButton>& backButton() const { return backButton_; }
    const std::shared_ptr<MailListTableController>& tableController() const { return tableController_; }
    const std::vector<nlohmann::json>& mailList() const { return mailList_; }
    const MailPrevSceneStatus& prevSceneStatus() const { return prevSceneStatus_; }

    // Receives a mail of the list, as its read button does.
    void receive(const nlohmann::json& mail);
    void back();

protected:
    void onUpdate() override;
    void lockScreen(bool value, double brightness = LOCK_BRIGHTNESS) override;
    void dispose() override;

private:
    platform::Promise<void> loadInbox();
    platform::Promise<void> showDetail(const nlohmann::json& mail, const nlohmann::json& answer, bool alreadyReceived);
    // A message in the small dialog, traced for scripted runs.
    platform::Promise<void> say(const std::string& text);

    std::shared_ptr<UserData> userdata_;
    MailPrevSceneStatus prevSceneStatus_;
    std::shared_ptr<DesignedSprite> designedSprite_;
    std::shared_ptr<ImageButton> backButton_;
    std::vector<nlohmann::json> mailList_;
    std::shared_ptr<MailListTableController> tableController_;
    BackKeyListenerRef backKey_;
    bool leaving_ = false;
};

}  // namespace rabbit
