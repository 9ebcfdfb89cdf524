/*
 * Checks a window that asks for a birthday through three text fields: first the date rules and the
 * text form, then the window itself on a hand-driven clock. The fields belong to the fixture and
 * are handed to the windows, which listen to them, switch OK, word the description and place them
 * over the layout after dropping in. Results come back as touch events gathered in one list.
 * Because the clock is manual, a test has to advance it past the drop-in before it taps a button
 * or looks at where the fields stand.
 */
#include <gtest/gtest.h>

#include "locales/Locales.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/display/TextInputField.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/BirthdayCheckWindow.h"
#include "ui/window/ButtonType.h"
#include "ui/window/WindowEvent.h"

using namespace rabbit;

namespace {

// 2026-12-27 12:00:00 UTC.
constexpr std::int64_t NOW = 1798372800;

// The current time is passed in, so the verdicts don't depend on the day the test runs. With noon
// UTC on the 27th, a zone 14 hours ahead already has 02:00 on the 28th, which is why that date
// passes and the 29th does not.
TEST(BirthdayTest, ARealDateAfter1900ThatHasComeSomewhereIsABirthday) {
    struct Case {
        const char *year, *month, *day;
        std::int64_t now;
        bool valid;
    };
    // The parts are strings as typed, so leading zeros are accepted, while an empty part, a letter
    // or a fifth year digit is refused. A current time of 0 switches the future check off.
    const Case cases[] = {
        {"1990", "1", "5", NOW, true},
        {"1990", "01", "05", NOW, true},
        {"2000", "2", "29", NOW, true},    // a leap year
        {"1900", "2", "28", NOW, false},   // 1900 itself is too early
        {"2001", "2", "29", NOW, false},   // no such day
        {"1996", "4", "31", NOW, false},
        {"1996", "13", "1", NOW, false},
        {"1996", "0", "1", NOW, false},
        {"1996", "5", "0", NOW, false},
        {"1901", "1", "1", NOW, true},
        {"2026", "12", "27", NOW, true},   // today
        {"2026", "12", "28", NOW, true},   // already tomorrow east of the date line
        {"2026", "12", "29", NOW, false},  // in the future everywhere
        {"2027", "1", "1", NOW, false},
        {"2999", "1", "1", 0, true},       // no clock known: nothing lies ahead
        {"", "1", "1", NOW, false},
        {"19a0", "1", "1", NOW, false},
        {"19900", "1", "1", NOW, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "-" + c.month + "-" + c.day);
        EXPECT_EQ(BirthdayCheckWindow::isValidBirthday(c.year, c.month, c.day, c.now), c.valid);
    }
}

TEST(BirthdayTest, TheBirthdayTextPadsMonthAndDayToTwoDigitsAndKeepsTheYearAsTyped) {
    struct Case {
        const char *year, *month, *day, *text;
    };
    // This step pads without judging: empty parts turn into 00, and the year 0199 stays as it is
    // although the validity check would refuse it.
    for (const Case& c : {Case{"1990", "1", "5", "1990-01-05"}, Case{"1990", "12", "25", "1990-12-25"},
                          Case{"1990", "", "", "1990-00-00"}, Case{"0199", "07", "7", "0199-07-07"}}) {
        EXPECT_EQ(BirthdayCheckWindow::birthdayText(c.year, c.month, c.day), c.text);
    }
}

// Members are built in the order they are declared, and that order matters: the sprites need the
// stage, and the snapshot has to exist before the sample pictures are loaded. The three fields
// outlive the windows made by window(), so text typed for one window is still there for the next.
struct BirthdayCheckWindowTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock tweens{loop};
    testsupport::Snapshot snapshot;  // before the pictures
    testsupport::SampleSystemGroup group;
    testsupport::TouchStage stage;
    std::shared_ptr<platform::Sprite> windows = stage.root->addChild(std::make_shared<platform::Sprite>());
    // Added after the windows' layer, so the fields are drawn over the dialog.
    std::shared_ptr<platform::Sprite> native = stage.root->addChild(std::make_shared<platform::Sprite>());
    // The second argument is the number of characters the field takes. The day shares the month's
    // width.
    std::shared_ptr<platform::TextInputField> year = BirthdayCheckWindow::createField(BirthdayCheckWindow::YEAR_WIDTH, 4);
    std::shared_ptr<platform::TextInputField> month = BirthdayCheckWindow::createField(BirthdayCheckWindow::MONTH_WIDTH, 2);
    std::shared_ptr<platform::TextInputField> day = BirthdayCheckWindow::createField(BirthdayCheckWindow::MONTH_WIDTH, 2);
    std::vector<std::string> results;

    BirthdayCheckWindowTest() {
        for (auto& f : {year, month, day}) native->addChild(f);
    }
    // The loop counts in milliseconds.
    void seconds(double s) { loop.advance(s * 1000); }
    // Every call makes a new window over the same fields and adds its results to the shared list.
    // The listener reads the event's data as a string without checking for null, so a touch event
    // from the window must carry one.
    std::shared_ptr<BirthdayCheckWindow> window(bool backable = true) {
        auto w = std::make_shared<BirthdayCheckWindow>(std::make_shared<platform::Sprite>(), backable, year, month, day, NOW);
        w->addEventListener(WindowEvent::TOUCH, [this](platform::Event& e) { results.push_back(*e.dataAs<std::string>()); });
        windows->addChild(w);
        return w;
    }
    // Focus is taken for the insertion and given up again, as when a player leaves the field. The
    // text already in the field isn't cleared first.
    static void type(platform::TextInputField& f, const std::string& text) {
        f.setFocus();
        f.insertText(text);
        f.clearFocus();
    }
};

TEST_F(BirthdayCheckWindowTest, TheFieldsAreMadeAsTheChainNeedsThem) {
    EXPECT_DOUBLE_EQ(year->fieldWidth(), 200);
    EXPECT_DOUBLE_EQ(month->fieldWidth(), 140);
    EXPECT_DOUBLE_EQ(year->fieldHeight(), 80);
    EXPECT_EQ(year->maxChars(), 4u);
    EXPECT_EQ(day->maxChars(), 2u);
    // A new field stays hidden until a window puts it in place.
    EXPECT_FALSE(year->visible());
    EXPECT_FALSE(year->background());
    EXPECT_EQ(year->format().color, 0xFFFFFFu);
    EXPECT_DOUBLE_EQ(year->format().size, 40);
    EXPECT_EQ(year->format().horizontalAlign, "center");
    EXPECT_EQ(year->text(), "");
}

TEST_F(BirthdayCheckWindowTest, OKWorksOnlyForAFilledRealDateAndTheTextSaysWhatIsWrong) {
    auto w = window();
    auto ok = w->getLayout()->button("buttonOK");
    auto description = w->getLayout()->textField("textDescription");
    EXPECT_FALSE(ok->enabled()) << "empty fields";
    struct Step {
        platform::TextInputField* field;
        const char* typed;
        bool enabled;
        const char* label;
    };
    // The description blames the date only when all three parts are filled; until then it keeps
    // the neutral text. The refused letter leaves 30 in the day field, so the last step repeats
    // the verdict of the one before.
    const Step steps[] = {
        {year.get(), "1990", false, "birthday_text"},   // month and day still empty
        {month.get(), "2", false, "birthday_text"},
        {day.get(), "30", false, "birthday_invalid"},   // no 30 February
        {day.get(), "x", false, "birthday_invalid"},    // letters are refused by the field
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        type(*s.field, s.typed);
        EXPECT_EQ(ok->enabled(), s.enabled);
        EXPECT_EQ(description->text(), Locales::text(s.label));
    }
    EXPECT_EQ(day->text(), "30");
    day->setFocus();
    // The field holds its full two characters, so both must go before 8 fits. Deleting just one
    // would leave 3, already a real day in February.
    day->editKey(platform::RuntimeEvents::TextEditKey::Backspace);
    day->editKey(platform::RuntimeEvents::TextEditKey::Backspace);
    day->insertText("8");
    EXPECT_TRUE(ok->enabled());
    EXPECT_EQ(description->text(), Locales::text("birthday_text"));
    EXPECT_EQ(w->birthday(), "1990-02-08");
}

TEST_F(BirthdayCheckWindowTest, TheFieldsStandOnTheirGuidesOnlyOnceTheDropInHasEnded) {
    auto w = window();
    w->show();
    // At 0.3 seconds the window is still dropping in; the next step brings the total to 0.7, when
    // the fields have to be in place.
    seconds(0.3);
    EXPECT_FALSE(year->visible());
    seconds(0.4);
    const auto& layout = *w->getLayout();
    struct Case {
        platform::TextInputField* field;
        const char* guide;
    };
    for (const Case& c : {Case{year.get(), "guideYear"}, Case{month.get(), "guideMonth"}, Case{day.get(), "guideDate"}}) {
        SCOPED_TRACE(c.guide);
        // The layout is held as const but the guide lookup is not a const method, hence the cast.
        const platform::Point* g = const_cast<DesignedSprite&>(layout).getGuidePointByName(c.guide);
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(c.field->visible());
        // A guide marks the middle of its field, while x and y give the top left corner. For the
        // year, 200 wide and 80 high, that is 100 to the left of the guide and 30 above it, as the
        // height's half of 40 is reduced by the 10 units of lowering.
        EXPECT_DOUBLE_EQ(c.field->x(), layout.x() + g->x - c.field->fieldWidth() / 2);
        EXPECT_DOUBLE_EQ(c.field->y(), layout.y() + g->y - c.field->fieldHeight() / 2 + 10);
    }
}

TEST_F(BirthdayCheckWindowTest, OKAndTheCloseButtonReportTheirResults) {
    struct Case {
        bool backable;
        const char* button;
        const char* result;
    };
    for (const Case& c : {Case{true, "buttonOK", ButtonType::OK}, Case{true, "buttonClose", ButtonType::CLOSE}}) {
        SCOPED_TRACE(c.button);
        results.clear();
        // The fields are filled before the window exists, so OK must be usable from the text they
        // already hold, without a further change to them.
        type(*year, "1985");
        type(*month, "6");
        type(*day, "15");
        auto w = window(c.backable);
        w->show();
        seconds(0.7);
        stage.tapOn(*w->getLayout()->button(c.button));
        EXPECT_EQ(results, std::vector<std::string>{c.result});
        w->close();
        seconds(0.3);
        // The next round types into the same fields and has to find them empty.
        for (auto& f : {year, month, day}) f->setText("");
    }
    auto notBackable = window(false);
    // Without a way back the close button remains part of the layout and is merely hidden.
    EXPECT_FALSE(notBackable->getLayout()->part("buttonClose")->visible());
    // A missing field is refused at construction, so a window can count on having all three.
    EXPECT_THROW(BirthdayCheckWindow(std::make_shared<platform::Sprite>(), true, year, nullptr, day), platform::Error);
}

TEST_F(BirthdayCheckWindowTest, ADisposedWindowNoLongerHearsTheFields) {
    auto w = window();
    w->show();
    // Disposed right after show, with the drop-in still to run. Typing and a full second of time
    // must then neither reach the window nor make it place the fields.
    w->dispose();
    type(*year, "2001");
    type(*month, "1");
    type(*day, "1");
    seconds(1);
    EXPECT_FALSE(year->visible()) << "not placed after its end";
}

// The dialog with a birthday typed, the fields in their boxes over it.
TEST_F(BirthdayCheckWindowTest, TheDialogDraws) {
    // This backdrop shares the windows' layer and is added first, so the dialog is drawn over it.
    windows->addChild(std::make_shared<platform::Quad>(714, 1280, 0x88CC88));
    auto w = window();
    w->show();
    seconds(0.7);
    type(*year, "1995");
    type(*month, "4");
    type(*day, "1");
    auto picture = snapshot.take(*stage.root, "birthday-check.png");
    EXPECT_TRUE(w->getLayout()->button("buttonOK")->enabled());
    // The year's box is dark blue around white digits.
    const auto box = w->getLayout()->part("boxYear")->getBounds(stage.root.get());
    // The sample lies 8 units inside the left edge, away from the centred digits. Shifting by 16
    // leaves the red channel, which is low in dark blue and would be 0xFF in white.
    EXPECT_LT((snapshot.at(picture, box.x + 8, box.y + box.height / 2) >> 16) & 0xFF, 0x40u);
}

}  // namespace
