/*
 * Exercises the dialogs that take a friend ID or a name and the one that shows a received ID, on a
 * hand-advanced event loop, so drop-ins and closings progress only when a test moves time. The
 * fixture puts the dialogs under one sprite and gives the input dialogs a second one as the
 * container for their text field, so a test can see when a field arrives and who takes it out.
 * Text goes in through the field's focus and edit calls, taps go through the touch stage, and
 * window results collect in one shared vector. The ID dialog's tests extend this fixture with a
 * recording browser, so a share is checked by what it opened.
 */
#include <gtest/gtest.h>

#include "locales/Locales.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/display/TextInputField.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "platform/native/RecordingBrowser.h"
#include "scene/friend/GetIDDialog.h"
#include "scene/friend/InputFriendIDDialog.h"
#include "scene/friend/InputNameDialog.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "twitter/TwitterShareUtils.h"
#include "ui/window/WindowEvent.h"

using namespace rabbit;

namespace {

// Member order matters here: the tween clock is built on the loop, and the two sprites are created
// from the stage's root, so loop and stage must be declared before their users. Destruction runs
// the other way round.
struct InputDialogsTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock tweens{loop};
    testsupport::Snapshot snapshot;  // before the pictures
    // The system group's pictures, with the window sheet that holds the share button.
    testsupport::SampleSystemGroup group{[] {
        std::vector<std::string> ids = testsupport::SampleSystemGroup::kitAssets();
        ids.push_back("SHEET_GAME_WINDOW");
        return ids;
    }()};
    testsupport::TouchStage stage;
    std::shared_ptr<platform::Sprite> windows = stage.root->addChild(std::make_shared<platform::Sprite>());
    // A sibling of the dialogs' sprite, not a child of a dialog, so closing a dialog does not take
    // away a field that was placed here. Tests that open a second dialog must empty it first.
    std::shared_ptr<platform::Sprite> native = stage.root->addChild(std::make_shared<platform::Sprite>());
    // Filled by the WindowEvent::TOUCH listeners. It lives as long as one test, so a test that
    // loops over dialogs has to clear it per round.
    std::vector<std::string> results;

    void seconds(double s) { loop.advance(s * 1000); }
    // Adds the listener before showing, then waits 0.7 s (700 ms on the loop), which is past the
    // end of the drop-in, so an input dialog's field is already in its container on return. The
    // listener keeps a pointer to the fixture and expects the event to carry a string.
    template <class D> std::shared_ptr<D> shown(std::shared_ptr<D> d) {
        d->addEventListener(WindowEvent::TOUCH, [this](platform::Event& e) { results.push_back(*e.dataAs<std::string>()); });
        windows->addChild(d);
        d->show();
        seconds(0.7);
        return d;
    }
    // The whole text arrives in a single insertion, so the field's filter and length limit are
    // tested on a string, not key by key. Focus is given up at the end, leaving the field ready
    // for the next helper call.
    static void type(platform::TextInputField& f, const std::string& text) {
        f.setFocus();
        f.insertText(text);
        f.clearFocus();
    }
    // One backspace removes one character, not one byte: two of them empty "ねこ", which is six
    // bytes in UTF-8.
    static void erase(platform::TextInputField& f, int n) {
        f.setFocus();
        for (int i = 0; i < n; ++i) f.editKey(platform::RuntimeEvents::TextEditKey::Backspace);
        f.clearFocus();
    }
};

// What the friend-ID field keeps of what is typed, and whether OK then works.
TEST_F(InputDialogsTest, TheFriendIdTakesAtMostNineDigitsAndOKWaitsForOne) {
    struct Case {
        const char* typed;
        const char* kept;
        bool ok;
    };
    // Refused characters are dropped one by one and the rest is kept: "12a3" becomes "123", and "
    // 9 " loses both spaces. OK depends on what was kept, so "abc" leaves it disabled although
    // something was typed.
    const Case cases[] = {
        {"", "", false},
        {"1", "1", true},
        {"123456789", "123456789", true},
        {"1234567890", "123456789", true},  // the tenth digit is not taken
        {"abc", "", false},                 // letters are not taken
        {"12a3", "123", true},
        {"１２３", "", false},               // full-width digits are not digits here
        {" 9 ", "9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new dialog per case, never shown: the field and the button already work without a
        // drop-in, and dispose ends the dialog in place of a close.
        auto d = std::make_shared<InputFriendIDDialog>(native);
        EXPECT_FALSE(d->getLayout()->button("buttonOK")->enabled()) << "disabled at first";
        type(*d->field(), c.typed);
        EXPECT_EQ(d->oneTimeID(), c.kept);
        EXPECT_EQ(d->getLayout()->button("buttonOK")->enabled(), c.ok);
        d->dispose();
    }
    // Emptied again, OK is disabled again.
    auto d = std::make_shared<InputFriendIDDialog>(native);
    type(*d->field(), "42");
    erase(*d->field(), 2);
    EXPECT_EQ(d->oneTimeID(), "");
    EXPECT_FALSE(d->getLayout()->button("buttonOK")->enabled());
    d->dispose();
}

// The name dialog starts from the name given; 25 characters of any kind.
TEST_F(InputDialogsTest, TheNameTakesTwentyFiveCharactersOfAnyKindAndOKNeedsOne) {
    struct Case {
        std::string defaultName;
        std::string typed;
        std::string kept;
        bool okAtFirst;
        bool ok;
    };
    // 25 hiragana take 75 bytes in UTF-8, so a limit counted in bytes would cut this text short.
    const std::string twentyFive = "あいうえおかきくけこさしすせそたちつてとなにぬねの";
    const Case cases[] = {
        {"", "", "", false, false},
        {"うさぎ", "", "うさぎ", true, true},
        {"", "Rabbit 1 ☆", "Rabbit 1 ☆", false, true},
        {"", twentyFive, twentyFive, false, true},
        {"", twentyFive + "は", twentyFive, false, true},  // the 26th is not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto d = std::make_shared<InputNameDialog>(native, c.defaultName);
        // Read before typing, because this expectation concerns only what the constructor made of
        // the default name: "うさぎ" enables OK at once, an empty name does not.
        EXPECT_EQ(d->getLayout()->button("buttonOK")->enabled(), c.okAtFirst);
        type(*d->field(), c.typed);
        EXPECT_EQ(d->userName(), c.kept);
        EXPECT_EQ(d->getLayout()->button("buttonOK")->enabled(), c.ok);
        d->dispose();
    }
    auto d = std::make_shared<InputNameDialog>(native, "ねこ");
    erase(*d->field(), 2);
    EXPECT_FALSE(d->getLayout()->button("buttonOK")->enabled()) << "an emptied name";
    d->dispose();
    // The container is required, and its absence must be reported by the constructor itself, as
    // nothing else is called here.
    EXPECT_THROW(InputNameDialog(nullptr, "x"), platform::Error);
}

// The field goes into the caller's container, on its guide, only once the drop-in has ended;
// OK and close report their results, and the dialog leaves the field to the caller.
TEST_F(InputDialogsTest, TheFieldStandsOnItsGuideAfterTheDropInAndTheButtonsReport) {
    struct Case {
        bool name;
        const char* guide;
        const char* button;
        const char* result;
    };
    for (const Case& c : {Case{false, "guideID", "buttonOK", ButtonType::OK}, Case{false, "guideID", "buttonClose", ButtonType::CLOSE},
                          Case{true, "guideName", "buttonOK", ButtonType::OK}, Case{true, "guideName", "buttonClose", ButtonType::CLOSE}}) {
        SCOPED_TRACE(std::string(c.guide) + " " + c.button);
        // The four rounds share one fixture, so a result left from the round before would break
        // the exact comparison below.
        results.clear();
        std::shared_ptr<NativeInputDialog> d;
        if (c.name) d = std::make_shared<InputNameDialog>(native, "うさぎ");
        else d = std::make_shared<InputFriendIDDialog>(native);
        windows->addChild(d);
        d->addEventListener(WindowEvent::TOUCH, [this](platform::Event& e) { results.push_back(*e.dataAs<std::string>()); });
        d->show();
        // 0.3 s falls inside the drop-in; the further 0.4 s brings the total to 0.7 s, the same
        // wait shown() uses.
        seconds(0.3);
        EXPECT_EQ(native->numChildren(), 0) << "not before the drop-in has ended";
        seconds(0.4);
        ASSERT_EQ(native->numChildren(), 1);
        EXPECT_EQ(native->getChildAt(0).get(), d->field().get());
        const platform::Point* g = d->getLayout()->getGuidePointByName(c.guide);
        ASSERT_NE(g, nullptr);
        // The guide marks the field's centre in the layout's coordinates, while the field lies in
        // another container, so the layout's own position is added. With a width of 400 the
        // field's left edge stands 200 to the left of the guide.
        EXPECT_DOUBLE_EQ(d->field()->x() + d->field()->fieldWidth() / 2, d->getLayout()->x() + g->x);
        EXPECT_DOUBLE_EQ(d->field()->y() + d->field()->fieldHeight() / 2, d->getLayout()->y() + g->y);
        EXPECT_DOUBLE_EQ(d->field()->fieldWidth(), 400);
        // The friend-ID dialog starts with OK disabled and needs a digit before its tap can
        // report; the name dialog already has "うさぎ".
        if (!c.name) type(*d->field(), "123456789");
        stage.tapOn(*d->getLayout()->button(c.button));
        EXPECT_EQ(results, std::vector<std::string>{c.result});
        d->close();
        seconds(0.3);
        EXPECT_EQ(native->numChildren(), 1) << "the caller empties its container";
        // The next round expects zero children before its drop-in ends, so this round's field has
        // to go.
        native->removeChildren();
    }
}

TEST_F(InputDialogsTest, ADialogClosedDuringItsDropInNeverPlacesItsField) {
    auto d = std::make_shared<InputFriendIDDialog>(native);
    windows->addChild(d);
    d->show();
    // The close comes at 0.2 s, in the middle of the drop-in. The second that follows runs well
    // past the moment the field would have been placed, so a placement still pending would show up
    // in the count.
    seconds(0.2);
    d->close();
    seconds(1);
    EXPECT_EQ(native->numChildren(), 0);
}

// Both dialogs drawn, a typed ID and a name in their boxes.
TEST_F(InputDialogsTest, TheDialogsDraw) {
    windows->addChild(std::make_shared<platform::Quad>(714, 1280, 0x88CC88));
    auto id = shown(std::make_shared<InputFriendIDDialog>(native));
    type(*id->field(), "482915736");
    auto picture = snapshot.take(*stage.root, "input-friend-id.png");
    const auto box = id->getLayout()->part("boxInput")->getBounds(stage.root.get());
    // The shift and mask leave one colour byte of the pixel. The backdrop has 0x88 there, so a
    // missing box would fail the limit of 0x40.
    EXPECT_LT((snapshot.at(picture, box.x + 8, box.y + box.height / 2) >> 16) & 0xFF, 0x40u) << "the dark box";
    EXPECT_EQ(id->getLayout()->textField("textTitle")->text(), Locales::text("friend_id_title"));
    const auto title = id->getLayout()->textField("textTitle")->getBounds(stage.root.get());
    const auto bar = id->getLayout()->part("titleBackground")->getBounds(stage.root.get());
    EXPECT_NEAR(title.x + title.width / 2, bar.x + bar.width / 2, 2) << "the title stands over the middle of its bar";
    id->close();
    seconds(0.3);
    // The closed dialog leaves its field behind; without this the typed ID would still be there in
    // the second picture.
    native->removeChildren();

    auto name = shown(std::make_shared<InputNameDialog>(native, "うさぎ"));
    snapshot.take(*stage.root, "input-name.png");
    EXPECT_EQ(name->getLayout()->textField("textDescription")->text(), Locales::text("input_name_text"));
    EXPECT_TRUE(name->getLayout()->button("buttonOK")->enabled());
}

// The time left as the ID dialog tells it: minutes of the last hour, seconds.
TEST(GetIDDialogTimeTest, TheTimeLeftDropsWholeHours) {
    struct Case {
        std::int64_t left;
        int minutes, seconds;
    };
    // 80 minutes are 4800 s, or 1 h 20 min, which reads 20:00; one second short of three hours
    // reads 59:59. Exactly three hours read 0:00, just like no time left, and a negative rest is
    // held at zero.
    for (const Case& c : {Case{80 * 60, 20, 0}, Case{3 * 3600, 0, 0}, Case{3 * 3600 - 1, 59, 59}, Case{25 * 60 + 7, 25, 7},
                          Case{59, 0, 59}, Case{0, 0, 0}, Case{-5, 0, 0}}) {
        SCOPED_TRACE(c.left);
        const GetIDDialog::TimeLeft t = GetIDDialog::timeLeft(c.left);
        EXPECT_EQ(t.minutes, c.minutes);
        EXPECT_EQ(t.seconds, c.seconds);
    }
}

// Installs a recording browser for the length of one test. The raw pointer is taken before
// ownership moves to install(), which hands back the browser it replaced; the destructor puts that
// one back, and the raw pointer must not be used after that.
struct GetIDDialogTest : InputDialogsTest {
    platform::RecordingBrowser* browser = nullptr;
    std::unique_ptr<platform::Browser> previous;
    GetIDDialogTest() {
        auto b = std::make_unique<platform::RecordingBrowser>();
        browser = b.get();
        previous = platform::Browser::install(std::move(b));
    }
    ~GetIDDialogTest() override { platform::Browser::install(std::move(previous)); }
};

// An ID received 100 minutes ago with three hours to live: 80 minutes left, read as 20:00 of the
// last hour; the ID stands on its guide; sharing opens the post once a tap and keeps the dialog.
TEST_F(GetIDDialogTest, TheIdShowsItsTimeLeftAndIsSharedWithoutClosing) {
    windows->addChild(std::make_shared<platform::Quad>(714, 1280, 0x88CC88));
    // One instant serves both the ID and the dialog, so the time left does not depend on how long
    // the test takes: 10800 s of life less 6000 s gone leaves 4800 s.
    const auto now = InvitationID::Clock::now();
    const InvitationID id("482915736", now - std::chrono::minutes(100), 3 * 3600);
    auto d = shown(std::make_shared<GetIDDialog>(id, now));
    EXPECT_EQ(d->getLayout()->textField("textDescription")->text(), Locales::text("publish_id_text", "20", "0"));
    EXPECT_EQ(d->idText()->text(), "482915736");
    EXPECT_DOUBLE_EQ(d->idText()->format().size, 48);
    const platform::Point* g = d->getLayout()->getGuidePointByName("guideName");
    ASSERT_NE(g, nullptr);
    // Unlike the input field, the ID text is compared with the guide directly, without adding the
    // layout's position.
    EXPECT_NEAR(d->idText()->x() + d->idText()->fieldWidth() / 2, g->x, 0.5);
    EXPECT_NEAR(d->idText()->y() + d->idText()->fieldHeight() / 2, g->y, 0.5);
    snapshot.take(*stage.root, "get-friend-id.png");

    stage.tapOn(*d->getLayout()->button("buttonShare"));
    stage.tapOn(*d->getLayout()->button("buttonShare"));
    const std::string post = TwitterShareUtils::friendCodePostURL("482915736", id.expireDate());
    // Two taps give two entries, so the share button must stay usable after the first.
    EXPECT_EQ(browser->opened, (std::vector<std::string>{post, post}));
    EXPECT_TRUE(results.empty()) << "sharing reports nothing";
    EXPECT_FALSE(d->isClosing());
    stage.tapOn(*d->getLayout()->button("buttonOK"));
    EXPECT_EQ(results, std::vector<std::string>{ButtonType::OK});
}

TEST_F(GetIDDialogTest, CloseReportsItsResult) {
    const auto now = InvitationID::Clock::now();
    auto d = shown(std::make_shared<GetIDDialog>(InvitationID("1", now, 60), now));
    stage.tapOn(*d->getLayout()->button("buttonClose"));
    EXPECT_EQ(results, std::vector<std::string>{ButtonType::CLOSE});
    EXPECT_TRUE(browser->opened.empty());
}

}  // namespace
