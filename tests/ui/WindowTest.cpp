/*
 * Covers the popup windows: how they drop in, fade out, dim what lies behind them, place their
 * contents and report their buttons. The fixture builds a popup on a touch stage and gathers what
 * it announces, touches as a list and closes as a count, while a manual clock moves the tweens. A
 * popup is built hidden and starts its drop-in with show; close announces itself at once, but the
 * window leaves the stage only at the end of its fade. The last test draws the dialog kinds and
 * samples their pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ComponentID.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/Quad.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/ButtonType.h"
#include "ui/window/Dimmer.h"
#include "ui/window/PopupWindow.h"
#include "ui/window/WindowEvent.h"

using namespace rabbit;

namespace {

// Compares the three colour bytes one by one and ignores the bits above them. With a tolerance of
// 3, 0xCC and 0xCF still match, while 0xCC and 0xD0 do not.
bool near(unsigned a, unsigned b, int tolerance = 3) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

struct WindowTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock tweens{loop};
    testsupport::Snapshot snapshot;  // before the pictures
    testsupport::SampleSystemGroup group;
    testsupport::TouchStage stage;
    std::vector<std::string> touched;
    int closes = 0;

    void seconds(double s) { loop.advance(s * 1000); }
    // Builds the window and puts it on the stage, but leaves showing it to the test, so that a
    // dimmer can be set first. No title means an untitled window.
    std::shared_ptr<PopupWindow> popup(const std::string& kind, std::optional<std::string> title, bool backable) {
        auto content = std::make_shared<platform::Quad>(200, 80, 0xFFCC00);
        auto w = std::make_shared<PopupWindow>(kind, std::move(title), content, backable);
        w->addEventListener(WindowEvent::TOUCH, [this](platform::Event& e) {
            touched.push_back(e.dataAs<std::string>() ? *e.dataAs<std::string>() : "?");
        });
        w->addEventListener(WindowEvent::CLOSE, [this](platform::Event& e) {
            // Holds for each popup closed in these tests: the close event carries CLOSE, whichever
            // button was touched before.
            EXPECT_EQ(*e.dataAs<std::string>(), ButtonType::CLOSE);
            ++closes;
        });
        stage.root->addChild(w);
        return w;
    }
};

TEST_F(WindowTest, AWindowDropsInFromAboveAndEndsCentredOnTheFrame) {
    auto w = popup(PopupWindow::CONFIRM_SMALL, std::nullopt, false);
    auto& layout = *w->getLayout();
    EXPECT_FALSE(layout.visible()) << "built hidden";
    const double width = layout.width(), height = layout.height();
    w->show();
    EXPECT_TRUE(layout.visible());
    // The resting place is 640 - height / 2, and one frame height of 1280 above it is -640 -
    // height / 2. A layout 400 high would travel from -840 to 440.
    EXPECT_NEAR(layout.y(), -height / 2 - 640, 1e-9) << "one frame height above its place";
    seconds(0.3);
    // Only asks that the window is nearer to its place than the 1280 it started from, without
    // fixing the curve.
    EXPECT_LT(std::abs(layout.y() - (640 - height / 2)), 1280);
    seconds(0.35);
    // 357 and 640 are the middle of the 714 × 1280 frame.
    EXPECT_NEAR(layout.x(), 357 - width / 2, 1e-9);
    EXPECT_NEAR(layout.y(), 640 - height / 2, 1e-9);
    EXPECT_FALSE(w->currentTween().isActive());
}

TEST_F(WindowTest, ClosingDuringTheDropInLandsItFirstThenFadesAndAnnouncesTheCloseAtOnce) {
    auto w = popup(PopupWindow::DECIDE_YES_SMALL, std::string("title"), true);
    auto& layout = *w->getLayout();
    w->show();
    seconds(0.1);
    const double height = layout.height();
    // Only 0.1 s into the drop-in: the button must already work while the layout is moving.
    stage.tapOn(*layout.button("buttonYES"));
    EXPECT_EQ(touched, std::vector<std::string>{ButtonType::YES});
    w->close();
    // Closing lands the window first, so that the fade runs at the resting place and not somewhere
    // on the way.
    EXPECT_NEAR(layout.y(), 640 - height / 2, 1e-9) << "the drop-in was finished";
    EXPECT_EQ(closes, 1) << "announced before the fade, with BUTTON_CLOSE";
    EXPECT_FALSE(w->touchable());
    // The window is still on the stage, fading, so a second close can reach it and must not
    // announce anything again.
    w->close();
    EXPECT_EQ(closes, 1) << "once";
    seconds(0.1);
    EXPECT_GT(layout.alpha(), 0);
    EXPECT_LT(layout.alpha(), 1);
    EXPECT_EQ(w->parent(), stage.root.get());
    // 0.25 s after the close in all, which covers the whole fade; at 0.1 s it was still under way.
    seconds(0.15);
    EXPECT_EQ(w->parent(), nullptr) << "gone at the end of its fade";
    EXPECT_TRUE(w->isDisposed());
}

TEST_F(WindowTest, ADimmerFadesInAndOutWithTheWindowAndLeavesItsLayer) {
    // The dimmer stands on this layer and not inside the window, so the window has to take it away
    // itself when it closes.
    auto layer = stage.root->addChild(std::make_shared<platform::Sprite>());
    auto w = popup(PopupWindow::CONFIRM_SMALL, std::nullopt, true);
    w->setDimmerOn(layer);
    auto dimmer = w->getDimmer();
    ASSERT_NE(dimmer, nullptr);
    EXPECT_FALSE(dimmer->visible());
    EXPECT_EQ(dimmer->parent(), layer.get());
    w->show();
    EXPECT_TRUE(dimmer->visible());
    EXPECT_DOUBLE_EQ(dimmer->brightness(), 1);
    seconds(0.25);
    EXPECT_DOUBLE_EQ(dimmer->brightness(), Dimmer::DIMMED);
    // Brightness and alpha run in opposite directions: brightness 1 is no dimming, and an alpha of
    // 0.4 leaves 60 % of the picture behind.
    EXPECT_NEAR(dimmer->quad()->alpha(), 0.4, 1e-9);
    w->close();
    seconds(0.25);
    EXPECT_DOUBLE_EQ(dimmer->brightness(), 1);
    EXPECT_EQ(dimmer->parent(), nullptr);
    EXPECT_EQ(layer->numChildren(), 0);
}

TEST_F(WindowTest, TheTitleDecidesWhereTheContentsStand) {
    auto untitled = popup(PopupWindow::CONFIRM_SMALL, std::nullopt, false);
    EXPECT_DOUBLE_EQ(untitled->contents()->x(), 80);
    EXPECT_DOUBLE_EQ(untitled->contents()->y(), 120);
    EXPECT_FALSE(untitled->getLayout()->part("textTitle")->visible());
    EXPECT_FALSE(untitled->getLayout()->part("titleBackground")->visible());
    auto titled = popup(PopupWindow::CONFIRM_SMALL, std::string("おしらせ"), false);
    // The title pushes the contents down by 90, from 120 to 210.
    EXPECT_DOUBLE_EQ(titled->contents()->y(), 210);
    auto title = titled->getLayout()->textField("textTitle");
    EXPECT_EQ(title->text(), "おしらせ");
    auto bar = titled->getLayout()->part("titleBackground")->bounds();
    EXPECT_NEAR(title->bounds().x + title->bounds().width / 2, bar.x + bar.width / 2, 1) << "centred over its bar";
}

TEST_F(WindowTest, EveryKindReportsItsButtonsWithTheirSounds) {
    struct Case {
        const char* kind;
        const char* button;
        const char* result;
        const char* sound;
    };
    // buttonYAMERU and buttonMODORU report CLOSE just as buttonClose does; only the sound tells
    // them apart, SE_SYS_SELECT_NO against SE_SYS_CANCEL.
    const Case cases[] = {
        {PopupWindow::DECIDE_YES_SMALL, "buttonNO", ButtonType::NO, "SE_SYS_SELECT_NO"},
        {PopupWindow::DECIDE_YES_LARGE, "buttonYES", ButtonType::YES, "SE_SYS_TOUCH_1"},
        {PopupWindow::DECIDE_OK_SMALL, "buttonYAMERU", ButtonType::CLOSE, "SE_SYS_SELECT_NO"},
        {PopupWindow::DECIDE_OK_LARGE, "buttonOK", ButtonType::OK, "SE_SYS_TOUCH_1"},
        {PopupWindow::BACK_OK_SMALL, "buttonMODORU", ButtonType::CLOSE, "SE_SYS_SELECT_NO"},
        {PopupWindow::BACK_OK_LARGE, "buttonOK", ButtonType::OK, "SE_SYS_TOUCH_1"},
        {PopupWindow::CONFIRM_SMALL, "buttonOK", ButtonType::OK, "SE_SYS_TOUCH_1"},
        {PopupWindow::CONFIRM_LARGE, "buttonClose", ButtonType::CLOSE, "SE_SYS_CANCEL"},
        {PopupWindow::DECIDE_YES_SMALL, "buttonClose", ButtonType::CLOSE, "SE_SYS_CANCEL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.button);
        // The windows in this loop are not closed, so the previous one is removed here; otherwise
        // it would remain on the stage under the new one.
        stage.root->removeChildren(0, -1, true);
        touched.clear();
        stage.sounds.clear();
        auto w = popup(c.kind, std::nullopt, true);
        w->show();
        // Lets the window land, so that the button is tapped at its resting place.
        seconds(0.7);
        stage.tapOn(*w->getLayout()->button(c.button));
        EXPECT_EQ(touched, std::vector<std::string>{c.result});
        EXPECT_EQ(stage.sounds, std::vector<std::string>{c.sound});
    }
}

TEST_F(WindowTest, TheCloseButtonShowsOnlyWhenBackableAndNeverOnATerminateDialog) {
    EXPECT_TRUE(popup(PopupWindow::CONFIRM_SMALL, std::nullopt, true)->getLayout()->part("buttonClose")->visible());
    auto notBackable = popup(PopupWindow::CONFIRM_SMALL, std::nullopt, false);
    EXPECT_FALSE(notBackable->getLayout()->part("buttonClose")->visible());
    // Being hidden does not keep the button from being registered: its data still holds the
    // result. The cast throws if the data is not a std::string.
    EXPECT_EQ(std::any_cast<std::string>(notBackable->getLayout()->button("buttonClose")->data), ButtonType::CLOSE) << "registered";
    EXPECT_FALSE(popup(PopupWindow::TERMINATE_SMALL, std::nullopt, true)->getLayout()->part("buttonClose")->visible());
}

TEST_F(WindowTest, MisusesAreClearErrors) {
    auto w = popup(PopupWindow::CONFIRM_SMALL, std::nullopt, false);
    // Caught by hand because the message matters too: it must name both the design and the missing
    // button.
    try {
        w->registerButton("buttonNOPE", std::string("x"));
        ADD_FAILURE() << "registered";
    } catch (const platform::Error& e) {
        EXPECT_NE(e.message().find("COMPONENTS/DG_CONFIRM_S"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("buttonNOPE"), std::string::npos) << e.message();
    }
    // The part exists but is of the wrong type. The next check asks the other way round, for a
    // text field where a button stands.
    EXPECT_THROW(w->registerButton("textTitle", 1), platform::Error) << "a text is no button";
    EXPECT_THROW(w->getTextField("buttonOK"), platform::Error);
    EXPECT_THROW(PopupWindow("COMPONENTS/DG_UNKNOWN", std::nullopt, nullptr, false), platform::Error);
    AssetProvider empty;
    // The provider lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would delete an object that was not allocated with new.
    EXPECT_THROW(UIWindow(ComponentID::DG_CONFIRM_S, nullptr, std::shared_ptr<AssetProvider>(&empty, [](AssetProvider*) {})),
                 platform::Error)
        << "no design document";
}

// Each dialog kind, shown over a dimmed picture, with a title, after its drop-in.
TEST_F(WindowTest, EveryDialogKindDraws) {
    stage.root->addChild(std::make_shared<platform::Quad>(714, 1280, 0x88CC88));
    // Added after the picture and before the windows, so the dimmer covers the picture but lies
    // beneath the window.
    auto layer = stage.root->addChild(std::make_shared<platform::Sprite>());
    for (const char* kind : {PopupWindow::CONFIRM_SMALL, PopupWindow::CONFIRM_LARGE, PopupWindow::DECIDE_YES_SMALL,
                             PopupWindow::DECIDE_YES_LARGE, PopupWindow::DECIDE_OK_SMALL, PopupWindow::DECIDE_OK_LARGE,
                             PopupWindow::BACK_OK_SMALL, PopupWindow::BACK_OK_LARGE, PopupWindow::TERMINATE_SMALL,
                             PopupWindow::TERMINATE_LARGE}) {
        SCOPED_TRACE(kind);
        auto w = popup(kind, std::string("タイトル"), true);
        w->setDimmerOn(layer);
        w->show();
        seconds(0.7);
        // Cuts off the 11 characters of "COMPONENTS/", whose slash would otherwise end up in the
        // file name. "COMPONENTS/DG_CONFIRM_S" would give "window-DG_CONFIRM_S.png".
        std::string name = std::string("window-") + (std::string(kind).substr(11)) + ".png";
        auto picture = snapshot.take(*stage.root, name);
        // Beside the window the picture is dimmed to 60 %.
        unsigned beside = snapshot.at(picture, 20, 20);
        // Looks at the green byte: 0xCC is 204, and 60 % of it is 122.
        EXPECT_NEAR(int((beside >> 8) & 0xFF), int(0xCC * 0.6), 4);
        // The content sits in the window.
        auto c = w->contents()->getBounds(stage.root.get());
        EXPECT_TRUE(near(snapshot.at(picture, c.x + c.width / 2, c.y + c.height / 2), 0xFFCC00));
        w->close();
        // The dimmer must be gone before the next kind is drawn: two on top of each other would
        // leave 0.6 × 0.6 = 36 % of the picture, a green of about 73.
        seconds(0.3);
    }
}

}  // namespace
