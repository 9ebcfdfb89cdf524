/*
 * Asks for a birthday through three text fields handed in by the caller. Each change event runs
 * evaluateOK, which checks the typed texts with isValidBirthday and switches the OK button and the
 * description to match. The fields are placed and revealed by placeFields once the opening tween
 * completes. Listeners and the tween callback hang on lifetime_, which ends in dispose or the
 * destructor, so neither calls into a dead window.
 */
#include "ui/window/BirthdayCheckWindow.h"

#include <algorithm>

#include "locales/Locales.h"
#include "platform/display/TextField.h"
#include "platform/display/TextInputField.h"
#include "platform/runtime/Error.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "utils/createField.h"
#include "utils/lpad.h"

namespace rabbit {

namespace {

// A whole number of at most `digits` decimal digits, or -1.
int digitsValue(const std::string& text, std::size_t digits) {
    // Capping the length also keeps the sum below from overflowing: callers pass 4 or 2 digits.
    // "07" gives 7, while an empty text gives -1, which the range checks in isValidBirthday
    // refuse.
    if (text.empty() || text.size() > digits) return -1;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be known to lie in 1 to 12, since it indexes the table directly. February
// 2000 gives 29 and February 1900 gives 28.
int daysIn(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

struct Civil {
    int year, month, day;
};

// The calendar date of a count of days since 1970-01-01 (proleptic Gregorian).
Civil civilFromDays(std::int64_t z) {
    // Counts from 1 March of year 0 instead of 1970, so a leap day is the last day of its counted
    // year. Traced for day 0: z is 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, which gives
    // day 1, month 1 and year 369 + 1600 + 1 = 1970.
    z += 719468;
    // Integer division rounds towards zero; the shift for negative counts makes it round down, so
    // doe stays within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the counted year that began the March before, so they belong to
    // the next calendar year.
    return {int(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

}  // namespace

BirthdayCheckWindow::BirthdayCheckWindow(std::shared_ptr<platform::DisplayObject> contents, bool backable,
                                         std::shared_ptr<platform::TextInputField> yearField,
                                         std::shared_ptr<platform::TextInputField> monthField,
                                         std::shared_ptr<platform::TextInputField> dateField, std::int64_t nowUnixSeconds)
    : PopupWindow(COMPONENT, Locales::text("birthday_title"), std::move(contents), backable),
      field_year_(std::move(yearField)),
      field_month_(std::move(monthField)),
      field_date_(std::move(dateField)),
      now_(nowUnixSeconds) {
    // Tests the members, not the parameters, which were emptied by the moves above. It comes
    // before the first use of a field.
    if (!field_year_ || !field_month_ || !field_date_)
        throw platform::Error::named("ArgumentError", "[BirthdayCheckWindow] the three birthday fields are needed");
    registerButton("buttonOK", std::string(ButtonType::OK));
    layout->enableHTMLText("textDescription");
    getTextField("textDescription")->setText(Locales::text("birthday_text"));
    for (auto* f : {&field_year_, &field_month_, &field_date_}) {
        (*f)->setRestrict(DIGITS);
        (*f)->addEventListener(platform::TextInputField::CHANGE, lifetime_.token(), [this](platform::Event&) { evaluateOK(); });
    }
    // Sets the button and text for whatever the fields hold at the start, as no change event has
    // come yet.
    evaluateOK();
}

BirthdayCheckWindow::~BirthdayCheckWindow() { lifetime_.end(); }

std::shared_ptr<platform::TextInputField> BirthdayCheckWindow::createField(double width, int maxChars) {
    platform::TextFormat format(NativeField::FONT, NativeField::FONT_SIZE, NativeField::COLOR, "center", "center");
    auto field = std::make_shared<platform::TextInputField>(width, FIELD_HEIGHT, "", format);
    field->setBackground(false);
    // A negative count would turn into a huge limit when cast to an unsigned size.
    field->setMaxChars(static_cast<std::size_t>(std::max(0, maxChars)));
    field->setRestrict(DIGITS);
    field->setVisible(false);
    return field;
}

void BirthdayCheckWindow::show() {
    PopupWindow::show();
    tween.completion().bind(lifetime_.token()).then([this] {
        // The window may have begun to close while the tween ran; the fields would then appear
        // over a leaving window.
        if (!isClosing()) placeFields();
    });
}

void BirthdayCheckWindow::placeFields() {
    const std::pair<platform::TextInputField*, const char*> guides[] = {
        {field_year_.get(), "guideYear"}, {field_month_.get(), "guideMonth"}, {field_date_.get(), "guideDate"}};
    for (const auto& [field, name] : guides) {
        const platform::Point* g = layout->getGuidePointByName(name);
        if (!g) throw platform::Error(std::string("[BirthdayCheckWindow] the layout ") + COMPONENT + " has no " + name);
        // A guide marks the centre of its box, in layout coordinates, while a position is the
        // field's top left corner. A field 200 by 80 thus starts 100 left of its guide and 30
        // above it: half the height, less the drop of 10.
        field->setPosition(layout->x() + g->x - field->fieldWidth() / 2, layout->y() + g->y - field->fieldHeight() / 2 + FIELD_DROP);
        field->setVisible(true);
    }
}

void BirthdayCheckWindow::evaluateOK() {
    const std::string y = field_year_->text(), m = field_month_->text(), d = field_date_->text();
    // While a field is still empty the date is unfinished, not wrong: OK stays off but the
    // ordinary text remains.
    const bool filled = !y.empty() && !m.empty() && !d.empty();
    const bool valid = filled && isValidBirthday(y, m, d, now_);
    layout->button("buttonOK")->setEnabled(valid);
    // A date that cannot be one says so, rather than leaving the player before a dead button.
    getTextField("textDescription")->setText(Locales::text(filled && !valid ? "birthday_invalid" : "birthday_text"));
}

bool BirthdayCheckWindow::isValidBirthday(const std::string& year, const std::string& month, const std::string& day,
                                          std::int64_t nowUnixSeconds) {
    const int y = digitsValue(year, YEAR_CHARS), m = digitsValue(month, MONTH_CHARS), d = digitsValue(day, MONTH_CHARS);
    // The order matters: the month is checked before daysIn uses it as an index. 29 February 2001
    // fails here, as that month has 28 days.
    if (y < FIRST_YEAR || m < 1 || m > 12 || d < 1 || d > daysIn(y, m)) return false;
    if (nowUnixSeconds <= 0) return true;
    // Takes the date in the furthest zone ahead: at 11:00 universal time on the 1st, 14 hours more
    // make it 01:00 on the 2nd, so the 2nd is accepted.
    const std::int64_t seconds = nowUnixSeconds + LATEST_ZONE_SECONDS;
    const Civil today = civilFromDays(seconds / 86400);
    // Years decide first, then months, then days; a lower part counts only when the higher ones
    // are equal. Today itself passes.
    if (y != today.year) return y < today.year;
    if (m != today.month) return m < today.month;
    return d <= today.day;
}

std::string BirthdayCheckWindow::birthdayText(const std::string& year, const std::string& month, const std::string& day) {
    auto two = [](const std::string& s) { return lpad(s.empty() ? std::string("0") : s, "0", 2); };
    return year + "-" + two(month) + "-" + two(day);
}

std::string BirthdayCheckWindow::birthday() const {
    return birthdayText(field_year_->text(), field_month_->text(), field_date_->text());
}

void BirthdayCheckWindow::dispose() {
    // Ended before the base class takes the window down, so a field change during that no longer
    // reaches evaluateOK.
    lifetime_.end();
    PopupWindow::dispose();
}

}  // namespace rabbit
