// MailListCellController: one mail of the mail box: its icon, its age ("3" + "mail_ts_1") and its
// subject, each cut with ".." where it would pass its field, and the read button, which raises
// "select" with the mail record. An unread mail shows the new label with a blinking highlight; a
// read one hides them and greys its icon and subject. The status lives in the mail record, so a
// row built again after it scrolled away keeps its look.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/tween/Tween.h"
#include "ui/design/DesignedSprite.h"
#include "ui/layout/AbstractTableCellController.h"

namespace platform {
class Image;
class TextField;
}

namespace rabbit {

class MailListCellController : public AbstractTableCellController {
public:
    static constexpr const char* SELECT = "select";
    static constexpr const char* ROW_COMPONENT = "COMPONENTS/MAIL_ROW";
    static constexpr const char* FONT = "RocknRollStd";
    static constexpr double WIDTH = 600;
    static constexpr double HEIGHT = 150;
    static constexpr double READ_ICON_ALPHA = 0.8;
    static constexpr unsigned READ_ICON_TINT = 0x404040;
    static constexpr double READ_SUBJECT_ALPHA = 0.6;
    static constexpr double BLINK_SECONDS = 1;

    MailListCellController(nlohmann::json data, std::int64_t currentTime);

    // The sent time of a "year-month-day hour:minute:second" text read as the device's local
    // time, in seconds since 1970; nothing when the text holds no such six numbers.
    static std::optional<std::int64_t> sentTime(const std::string& datetime);
    // The age shown for a mail sent at `datetime`, seen at `currentTime`: whole days, hours or
    // minutes followed by "mail_ts_0", "mail_ts_1" or "mail_ts_2", else "mail_ts_3" alone. An
    // unreadable time shows nothing.
    static std::string ageText(const std::string& datetime, std::int64_t currentTime);
    // Puts `text` in the field sized to its text, one character at a time: once it grows past the
    // field's designed width its last two characters give way to "..".
    static void fitText(platform::TextField& field, const std::string& text);

    const nlohmann::json& mail() const { return mail_; }
    bool isRead() const;
    // The record turns read; the row takes the read look at its next update.
    void changeViewToRead();

    // The row's parts while it is shown.
    const std::shared_ptr<DesignedSprite>& column() const { return column_; }
    const std::shared_ptr<platform::Image>& iconImage() const { return iconImage_; }
    const platform::Tween& labelTween() const { return labelTween_; }

protected:
    void readyToDispatchEvent() override {}
    void onCancel() override {}
    void onShow() override;
    void onHide() override;
    void onUpdate() override;
    platform::Rectangle localLayout() const override { return {0, 0, WIDTH, HEIGHT}; }

private:
    void applyLook();

    nlohmann::json mail_;
    std::int64_t currentTime_;
    bool statusUpdated_ = false;
    std::shared_ptr<DesignedSprite> column_;
    std::shared_ptr<platform::Image> iconImage_;
    platform::Tween labelTween_;
};

}  // namespace rabbit
