// BirthdayCheckWindow: the dialog that asks for the player's birthday before a pack for which
// the store needs the age: three digit fields (year, month, day) standing in the layout's boxes
// once the drop-in has ended, and an OK button that works only when the three make a real date
// after 1900 that has already come; until then the text says what is wrong. Results:
// "BUTTON_OK", and "BUTTON_CLOSE" from the close button when backable.
//
// The fields are the scene's: they live in its native container, the window only places,
// restricts and reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/EventDispatcher.h"
#include "ui/window/PopupWindow.h"

namespace platform {
class TextInputField;
}

namespace rabbit {

class BirthdayCheckWindow : public PopupWindow {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/BIRTHDAY";
    static constexpr const char* DIGITS = "0-9";
    // The fields stand this far below their guide points' centre.
    static constexpr double FIELD_DROP = 10;
    // The fields the chain makes: 80 high; the year 200 wide with 4 digits, month and day 140
    // with 2.
    static constexpr double FIELD_HEIGHT = 80;
    static constexpr double YEAR_WIDTH = 200;
    static constexpr double MONTH_WIDTH = 140;
    static constexpr int YEAR_CHARS = 4;
    static constexpr int MONTH_CHARS = 2;
    // The first year a birthday may fall in.
    static constexpr int FIRST_YEAR = 1901;
    // The furthest time zone is this far ahead of universal time: a date that has come anywhere
    // on Earth is not in the future.
    static constexpr std::int64_t LATEST_ZONE_SECONDS = 14 * 3600;

    // `nowUnixSeconds` is the server's clock (UserData::syncedUnixtime); 0 when unknown, and then
    // no date is refused for lying ahead.
    BirthdayCheckWindow(std::shared_ptr<platform::DisplayObject> contents, bool backable,
                        std::shared_ptr<platform::TextInputField> yearField,
                        std::shared_ptr<platform::TextInputField> monthField,
                        std::shared_ptr<platform::TextInputField> dateField, std::int64_t nowUnixSeconds = 0);
    ~BirthdayCheckWindow() override;

    // A field as the chain makes it: the embedded font at 40, white, centred, digits only, no
    // background, empty and hidden until the window places it.
    static std::shared_ptr<platform::TextInputField> createField(double width, int maxChars);

    // The drop-in; when it has ended the fields stand on their guides and show.
    void show() override;
    void dispose() override;

    // Whether the three texts, as typed, are a real date of a year from 1901 that is not in the
    // future of `nowUnixSeconds` (0: unknown).
    static bool isValidBirthday(const std::string& year, const std::string& month, const std::string& day,
                                std::int64_t nowUnixSeconds);
    // "YYYY-MM-DD": the year as typed, month and day padded with "0" to two digits (an empty one
    // gives "00").
    static std::string birthdayText(const std::string& year, const std::string& month, const std::string& day);
    // The birthday as typed into the fields, in that form.
    std::string birthday() const;

    const std::shared_ptr<platform::TextInputField>& field_year() const { return field_year_; }
    const std::shared_ptr<platform::TextInputField>& field_month() const { return field_month_; }
    const std::shared_ptr<platform::TextInputField>& field_date() const { return field_date_; }

private:
    void evaluateOK();
    void placeFields();

    std::shared_ptr<platform::TextInputField> field_year_;
    std::shared_ptr<platform::TextInputField> field_month_;
    std::shared_ptr<platform::TextInputField> field_date_;
    std::int64_t now_;
    // Its listeners on the fields and its chains: ended by dispose.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
