/*
 * Drives a text input field the way the window would, with touches sent to the display tree and
 * typed text, editing keys and compositions dispatched on the event loop, then checks its text,
 * caret, focus and change notices. A fixture puts one field on a 400 by 400 stage and swaps the
 * installed text input for a recorder, so that starting and stopping text entry can be observed.
 * Keyboard events name no field: whichever one has the focus takes them, so tests set the focus
 * before typing. The character filter is tested first, on its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/CharacterRestriction.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextInputField.h"
#include "platform/input/RecordingTextInput.h"
#include "platform/runtime/EventLoop.h"

using namespace platform;
using RuntimeEvents::TextEditKey;
using P = RuntimeEvents::TouchPhase;

namespace {

TEST(CharacterRestriction, PatternsOfCharactersAndRanges) {
    // The samples are UTF-32 so that the loops below step through whole characters, not bytes.
    struct Case {
        std::string pattern;
        std::u32string accepted;
        std::u32string refused;
    };
    // An empty pattern takes everything. A caret switches to exclusion, so A-Z^Q is the capitals
    // without Q, and a leading one starts from all characters. A hyphen is literal when escaped or
    // at either end: a\-z takes a, - and z but not b. Reversed bounds still form a range, as 9-0
    // takes 5. Refused samples such as / and : sit right beside a range's ends to catch off-by-one
    // bounds.
    const std::vector<Case> cases = {
        {"", U"a0 あ-^", U""},
        {"0-9", U"0123456789", U"a/:-٣０"},
        {"A-Za-z", U"AZaz", U"09@[`{"},
        {"A-Z^Q", U"ABPRZ", U"Qa"},
        {"^0-9", U"aZ あ", U"05"},
        {"a\\-z", U"a-z", U"bm"},
        {"\\^\\\\", U"^\\", U"a"},
        {"-a", U"-a", U"b"},
        {"a-", U"a-", U"b"},
        {"9-0", U"05", U"a"},
        {"ぁ-ん", U"あん", U"アa"},
    };
    for (const auto& c : cases) {
        CharacterRestriction r(c.pattern);
        for (char32_t ch : c.accepted) EXPECT_TRUE(r.accepts(ch)) << c.pattern << " should take U+" << std::hex << unsigned(ch);
        for (char32_t ch : c.refused) EXPECT_FALSE(r.accepts(ch)) << c.pattern << " should refuse U+" << std::hex << unsigned(ch);
    }
}

// The field covers x 100 to 300 and y 50 to 110 of the stage; tests choose their tap points by
// that. Members are built in the order they are declared, so the loop and the root exist before
// the tree, and the loop is destroyed last.
struct TextInputFieldTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    DisplayTree tree{nullptr, root, Rectangle(0, 0, 400, 400)};
    // Does not own the recorder: ownership passes to the installed slot, so the pointer is good
    // only until the destructor puts the previous input back.
    RecordingTextInput* input = nullptr;
    std::unique_ptr<TextInput> previous;
    std::shared_ptr<TextInputField> field = std::make_shared<TextInputField>(200, 60, "", TextFormat("IPAGothic", 20));
    int changes = 0;

    TextInputFieldTest() {
        auto i = std::make_unique<RecordingTextInput>();
        // Taken before the move below, which leaves the local pointer empty.
        input = i.get();
        previous = TextInput::install(std::move(i));
        tree.start();
        field->setPosition(100, 50);
        root->addChild(field);
        field->addEventListener(TextInputField::CHANGE, [this](Event&) { ++changes; });
    }
    ~TextInputFieldTest() override {
        // Disposing comes first, so that a field still holding the focus lets go of it while the
        // recorder is in place, not after the previous input has returned.
        field->dispose();
        TextInput::install(std::move(previous));
    }
    void tap(double x, double y) {
        // Both phases carry the same touch id and position, which makes them one finger pressed
        // and lifted without moving.
        tree.handleTouch({0, P::Began, x, y});
        tree.handleTouch({0, P::Ended, x, y});
    }
    // What the window raises while the player types.
    void type(const std::string& text) { loop.dispatchEventWith(RuntimeEvents::TEXT_INPUT, RuntimeEvents::TextInputData{text}); }
    void key(TextEditKey k) { loop.dispatchEventWith(RuntimeEvents::TEXT_EDIT_KEY, k); }
    void composing(const std::string& text) {
        loop.dispatchEventWith(RuntimeEvents::TEXT_COMPOSITION, RuntimeEvents::TextCompositionData{text, 0, 0});
    }
};

TEST_F(TextInputFieldTest, ATapFocusesTheFieldAndStartsTextEntryWhereItLies) {
    type("ignored");
    EXPECT_EQ(field->text(), "") << "an unfocused field takes no text";
    // The point (150, 80) lies inside the field. The area handed to the text input must then be
    // the field's own place and size on the stage.
    tap(150, 80);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_TRUE(input->active());
    EXPECT_EQ(input->area.x, 100);
    EXPECT_EQ(input->area.y, 50);
    EXPECT_EQ(input->area.width, 200);
    type("abc");
    EXPECT_EQ(field->text(), "abc");
    // Notices count edits, not characters: three letters arriving in one event give one notice.
    EXPECT_EQ(changes, 1);
}

TEST_F(TextInputFieldTest, TheFocusEndsOnATouchElsewhereOnEnterAndWhenTheFieldLeavesTheStage) {
    auto other = std::make_shared<Quad>(50, 50);
    root->addChild(other);
    field->setFocus();
    // The quad covers 0 to 50 on both axes, so this tap hits it, while the one at (390, 390)
    // further down hits no object at all.
    tap(10, 10);
    EXPECT_FALSE(field->hasFocus()) << "a touch on another object";
    EXPECT_FALSE(input->active());

    field->setFocus();
    tap(390, 390);
    EXPECT_FALSE(field->hasFocus()) << "a touch on the bare stage";

    field->setFocus();
    key(TextEditKey::Enter);
    EXPECT_FALSE(field->hasFocus());

    field->setFocus();
    field->removeFromParent();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(input->active());
    field->setFocus();
    EXPECT_FALSE(field->hasFocus()) << "a field off the stage cannot take the focus";
    // Each start of text entry must have been matched by a stop, whichever way the focus ended.
    // The refused setFocus() just above must not have started one either.
    EXPECT_EQ(input->starts, input->stops);
}

TEST_F(TextInputFieldTest, OnlyOneFieldHasTheFocus) {
    auto second = std::make_shared<TextInputField>(100, 40);
    second->setPosition(0, 200);
    root->addChild(second);
    field->setFocus();
    // The second field spans x 0 to 100 and y 200 to 240, clear of the first. One tap both takes
    // the focus from the first field and gives it to the second.
    tap(20, 210);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(TextInputField::focused(), second.get());
    type("x");
    EXPECT_EQ(second->text(), "x");
    EXPECT_EQ(field->text(), "");
    second->dispose();
    // focused() returns a plain pointer, so disposing the focused field has to reset it, or it
    // would point to a field that may be gone.
    EXPECT_EQ(TextInputField::focused(), nullptr);
}

TEST_F(TextInputFieldTest, TheLimitAndTheRestrictionCountCharactersNotBytes) {
    field->setMaxChars(9);
    field->setRestrict("0-9");
    field->setFocus();
    type("12a3");
    EXPECT_EQ(field->text(), "123");
    // Three of the nine places are taken, so 456789 fits and the last four digits are dropped. A
    // further digit on the full field changes nothing and sends no notice.
    type("4567890123");
    EXPECT_EQ(field->text(), "123456789") << "a paste is cut at the limit";
    EXPECT_EQ(changes, 2);
    type("5");
    EXPECT_EQ(changes, 2) << "nothing changed, no notice";

    auto name = std::make_shared<TextInputField>(200, 60);
    root->addChild(name);
    name->setMaxChars(3);
    name->setFocus();
    // Each of these characters takes three bytes in UTF-8. A limit of 3 counted in bytes would
    // keep only the first one.
    type("うさぎさん");
    EXPECT_EQ(name->text(), "うさぎ");
    EXPECT_EQ(name->length(), 3u);
    name->dispose();
}

TEST_F(TextInputFieldTest, ControlCharactersAndBrokenUtf8AreDropped) {
    field->setFocus();
    // The literal is split after \x7F and \xFE because a following d or e would be read as another
    // hex digit. \xE3\x81 is the start of a three-byte character whose last byte never comes.
    type("a\nb\tc\x7F" "d\xFF\xFE" "e\xE3\x81");
    EXPECT_EQ(field->text(), "abcde");
}

TEST_F(TextInputFieldTest, EditingKeysMoveTheCaretAndDeleteWholeCharacters) {
    field->setFocus();
    type("あいう");
    key(TextEditKey::Backspace);
    EXPECT_EQ(field->text(), "あい");
    key(TextEditKey::Home);
    key(TextEditKey::Delete);
    EXPECT_EQ(field->text(), "い");
    key(TextEditKey::Backspace);
    EXPECT_EQ(field->text(), "い") << "nothing before the caret";
    key(TextEditKey::End);
    key(TextEditKey::Left);
    type("x");
    EXPECT_EQ(field->text(), "xい");
    key(TextEditKey::Right);
    // The caret is already at the end after the first Right, so this one must leave it at 2, and
    // Delete then finds nothing to remove.
    key(TextEditKey::Right);
    key(TextEditKey::Delete);
    EXPECT_EQ(field->text(), "xい");
    EXPECT_EQ(field->caretIndex(), 2u);
    // Typing あいう, the first Backspace, the first Delete and typing x make four. Caret moves and
    // deletions with nothing to delete do not count.
    EXPECT_EQ(changes, 4);
}

TEST_F(TextInputFieldTest, TheCompositionShowsAtTheCaretUntilItIsCommitted) {
    field->setFocus();
    type("ab");
    // Moves the caret between a and b, so the composition has to appear in the middle of the shown
    // text, not at its end.
    key(TextEditKey::Left);
    composing("か");
    EXPECT_EQ(field->text(), "ab") << "composed text is not yet the field's";
    EXPECT_EQ(field->shownText()->text(), "aかb");
    EXPECT_FALSE(field->caretVisible()) << "the composition's underline stands in for the caret";
    key(TextEditKey::Backspace);
    EXPECT_EQ(field->text(), "ab") << "the input method has the keys while it composes";
    int before = changes;
    // Committed text arrives as ordinary text input. It takes the place of the composed か instead
    // of joining it, and counts as one change.
    type("漢");
    EXPECT_EQ(field->text(), "a漢b");
    EXPECT_EQ(field->shownText()->text(), "a漢b");
    EXPECT_EQ(changes, before + 1);
    composing("x");
    field->clearFocus();
    EXPECT_EQ(field->shownText()->text(), "a漢b") << "an unfinished composition goes with the focus";
}

TEST_F(TextInputFieldTest, SettingTheTextSendsNoNoticeAndTheCaretBlinksOnlyWithTheFocus) {
    field->setText("abc");
    EXPECT_EQ(changes, 0);
    // Text set by the program leaves the caret behind its last character, here at 3.
    EXPECT_EQ(field->caretIndex(), 3u);
    EXPECT_FALSE(field->caretVisible());
    field->setFocus();
    EXPECT_TRUE(field->caretVisible());
    // Blinking runs on the tree's time, not the loop's clock. Each full interval flips the caret,
    // so two of them bring it back.
    tree.advanceTime(TextInputField::CARET_BLINK_SECONDS);
    EXPECT_FALSE(field->caretVisible());
    tree.advanceTime(TextInputField::CARET_BLINK_SECONDS);
    EXPECT_TRUE(field->caretVisible());
    field->clearFocus();
    EXPECT_FALSE(field->caretVisible());
}

TEST_F(TextInputFieldTest, ALongTextScrollsSoTheCaretStaysInTheBox) {
    field->setFocus();
    type(std::string(60, 'w'));
    auto shown = field->shownText();
    EXPECT_LT(shown->x(), 0) << "scrolled to the left";
    // The text's right edge must reach the box's, less the caret's width and one unit of
    // tolerance, so scrolling goes no further than needed. With text 600 wide in the box of 200, x
    // could not fall below -401 less the caret's width.
    EXPECT_GE(shown->x() + shown->fieldWidth(), field->fieldWidth() - TextInputField::CARET_WIDTH - 1);
    // With the caret back at the start, the scroll offset must return to 0, or the first
    // characters would stay cut off.
    key(TextEditKey::Home);
    EXPECT_NEAR(field->shownText()->x(), 0, 1e-9);
}

}  // namespace
