/*
 * Builds one mail row when it comes into view and drops its display parts when it leaves, while
 * the mail record and its status stay in the controller. onShow fills the row and calls applyLook,
 * which chooses the read or unread look from the record. changeViewToRead only alters the record
 * and raises a flag; the next onUpdate with a built row applies the look and also steps the
 * label's blink.
 */
#include "scene/MailListCellController.h"

#include <ctime>
#include <regex>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "locales/Locales.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "ui/controll/SpriteButton.h"
#include "ui/utils/DisplayProperty.h"
#include "ui/utils/systemComponent.h"

namespace rabbit {

namespace {

constexpr std::int64_t DAY = 86400, HOUR = 3600, MINUTE = 60;

std::string textOf(const nlohmann::json& mail, const char* key) {
    auto it = mail.find(key);
    if (it == mail.end()) return "";
    return it->is_string() ? it->get<std::string>() : it->is_null() ? "" : it->dump();
}

// The length of the UTF-8 character that starts with `lead`.
std::size_t charLength(unsigned char lead) {
    // The tests run from the highest lead byte down. A byte below 0xC0, plain ASCII or a stray
    // continuation byte, counts as one, so fitText moves forward on broken text too.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// `text` without its last `count` characters.
std::string dropLast(const std::string& text, int count) {
    std::size_t end = text.size();
    for (int i = 0; i < count && end > 0; ++i) {
        // Steps back over continuation bytes (10xxxxxx) to the character's lead byte, so no
        // character is cut in half: "aé" is three bytes, and dropping one character leaves "a".
        --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    }
    return text.substr(0, end);
}

}  // namespace

MailListCellController::MailListCellController(nlohmann::json data, std::int64_t currentTime)
    : AbstractTableCellController(data), mail_(std::move(data)), currentTime_(currentTime) {}

std::optional<std::int64_t> MailListCellController::sentTime(const std::string& datetime) {
    // Compiled once and shared by all rows. The search accepts the form anywhere in the text, so
    // characters around it do no harm.
    static const std::regex form(R"((\d+)-(\d+)-(\d+) +(\d+):(\d+):(\d+))");
    std::smatch m;
    if (!std::regex_search(datetime, m, form)) return std::nullopt;
    int parts[6];
    for (int i = 0; i < 6; ++i) {
        const std::string digits = m[i + 1].str();
        // Numbers past any calendar's are no time.
        if (digits.size() > 6) return std::nullopt;
        parts[i] = std::stoi(digits);
    }
    std::tm t{};
    // std::tm counts years from 1900 and months from 0: the year 2000 becomes 100 and March
    // becomes 2.
    t.tm_year = parts[0] - 1900;
    t.tm_mon = parts[1] - 1;
    t.tm_mday = parts[2];
    t.tm_hour = parts[3];
    t.tm_min = parts[4];
    t.tm_sec = parts[5];
    // A negative value lets mktime work out whether daylight saving time applied at that date.
    t.tm_isdst = -1;
    const std::time_t at = std::mktime(&t);
    if (at == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(at);
}

std::string MailListCellController::ageText(const std::string& datetime, std::int64_t currentTime) {
    const std::optional<std::int64_t> sent = sentTime(datetime);
    if (!sent) return "";
    // Division drops the remainder: 90000 seconds give 1 day, 86399 give 23 hours. A sent time
    // ahead of currentTime makes the age negative, passes no test and ends at "mail_ts_3".
    const std::int64_t age = currentTime - *sent;
    if (age / DAY >= 1) return std::to_string(age / DAY) + Locales::text("mail_ts_0");
    if (age / HOUR >= 1) return std::to_string(age / HOUR) + Locales::text("mail_ts_1");
    if (age / MINUTE >= 1) return std::to_string(age / MINUTE) + Locales::text("mail_ts_2");
    return Locales::text("mail_ts_3");
}

void MailListCellController::fitText(platform::TextField& field, const std::string& text) {
    // The designed width must be read first, because with automatic sizing the field's width
    // follows its text.
    const double designed = field.fieldWidth();
    field.setFont(FONT);
    field.setAutoSize(platform::TextField::AUTO_SIZE_BOTH);
    std::string shown;
    field.setText(shown);
    for (std::size_t at = 0; at < text.size();) {
        // The minimum keeps an incomplete last character within the text.
        const std::size_t length = std::min(charLength(static_cast<unsigned char>(text[at])), text.size() - at);
        shown += text.substr(at, length);
        at += length;
        field.setText(shown);
        if (field.fieldWidth() > designed) {
            // If "ABCDE" is the first piece too wide, "ABC.." is shown. The shortened text is not
            // measured again.
            field.setText(dropLast(shown, 2) + "..");
            return;
        }
    }
}

bool MailListCellController::isRead() const { return textOf(mail_, "status") == "READ"; }

void MailListCellController::changeViewToRead() {
    // The base class's copy of the record is kept in step with mail_. The look waits for onUpdate
    // because the row may have no display parts now.
    mail_["status"] = "READ";
    _data = mail_;
    statusUpdated_ = true;
}

void MailListCellController::onShow() {
    column_ = systemComponent(ROW_COMPONENT, std::string(FONT));
    const std::string icon = textOf(mail_, "asset_id");
    iconImage_ = SystemAssets::assets->getImage(icon);
    iconImage_->setPivot(iconImage_->width() / 2, iconImage_->height() / 2);
    const platform::Point* guide = column_->getGuidePointByName("guideIcon");
    if (!guide) throw platform::Error(std::string("[MailListCellController] the row ") + ROW_COMPONENT + " has no guideIcon");
    iconImage_->setPosition(guide->x, guide->y);
    // Taking the label's index puts the icon directly beneath the label, which would otherwise be
    // covered.
    column_->addChildAt(iconImage_, column_->getChildIndex(column_->part("newLabel").get()));
    // currentTime_ is fixed at construction, so a row built again shows the same age as before.
    fitText(*column_->textField("textTime"), ageText(textOf(mail_, "datetime"), currentTime_));
    fitText(*column_->textField("textSubject"), textOf(mail_, "subject"));
    auto read = column_->button("buttonRead");
    read->disableForefront = true;
    column_->addButtonEvent("buttonRead", [this](platform::Event&) { dispatchEventWith(SELECT, mail_); });
    _view = column_;
    applyLook();
}

void MailListCellController::onHide() {
    // The blink writes to the highlight through a raw pointer, so it is stopped before the column
    // that holds it is released.
    labelTween_.stop();
    labelTween_ = platform::Tween();
    column_.reset();
    iconImage_.reset();
    AbstractTableCellController::onHide();
}

void MailListCellController::onUpdate() {
    if (!column_) return;
    if (statusUpdated_) {
        statusUpdated_ = false;
        applyLook();
    }
    if (labelTween_.isActive()) labelTween_.step();
}

void MailListCellController::applyLook() {
    const bool read = isRead();
    for (const char* name : {"newLabel", "newLabelHighlight", "newMarkBadge"}) column_->part(name)->setVisible(!read);
    labelTween_.stop();
    labelTween_ = platform::Tween();
    // The unread branch does not restore the icon or subject; it relies on a freshly built row, as
    // the status here only changes towards "READ".
    if (read) {
        iconImage_->setAlpha(READ_ICON_ALPHA);
        iconImage_->setColor(READ_ICON_TINT);
        column_->part("textSubject")->setAlpha(READ_SUBJECT_ALPHA);
        return;
    }
    auto highlight = column_->part("newLabelHighlight");
    highlight->setAlpha(0);
    // One round lasts two seconds, one to fade in and one to fade out. It is played manually, so
    // it moves only when onUpdate steps it.
    labelTween_ = platform::Tween::series({platform::Tween::seconds(BLINK_SECONDS).to(DisplayProperty::alpha(highlight.get()), 1),
                                           platform::Tween::seconds(BLINK_SECONDS).to(DisplayProperty::alpha(highlight.get()), 0)})
                      .loopForever()
                      .owner(column_->lifetime())
                      .playManual();
}

}  // namespace rabbit
