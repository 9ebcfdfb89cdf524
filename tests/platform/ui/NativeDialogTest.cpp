/*
 * Drives a message dialog through a display tree with hand-fed touches and checks its clicks, its
 * layout and its hit area. The fixture places the dialog in an 800 by 800 tree and counts
 * TRIGGERED events that reach it. Touch tests send phases straight to the tree at points worked
 * out from the dialog's current layout, while layout tests compare bounds in the dialog's own
 * space.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/NativeDialog.h"

using namespace platform;
using P = RuntimeEvents::TouchPhase;

namespace {

struct NativeDialogTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    DisplayTree tree{nullptr, root, Rectangle(0, 0, 800, 800)};
    std::shared_ptr<NativeDialog> dialog = std::make_shared<NativeDialog>("Something went wrong");
    int clicks = 0;

    NativeDialogTest() {
        tree.start();
        root->addChild(dialog);
        dialog->setPosition(100, 100);
        // The listener sits on the dialog, not on its button, so the count rises only if the
        // button's event bubbles up.
        dialog->addEventListener(DisplayEvents::TRIGGERED, [this](Event&) { ++clicks; });
    }
    Point buttonCentre() const {
        auto* b = dialog->buttonOK().get();
        // Mapping the button's own middle to global space keeps the point right wherever the
        // panel's layout puts the button.
        return b->localToGlobal(Point(NativeDialog::BUTTON_WIDTH / 2, NativeDialog::BUTTON_HEIGHT / 2));
    }
    void touch(P phase, Point at) { tree.handleTouch({0, phase, at.x, at.y}); }
};

TEST_F(NativeDialogTest, APressReleasedOnTheButtonClicksOnceAndBubbles) {
    touch(P::Began, buttonCentre());
    EXPECT_EQ(clicks, 0) << "a press alone is no click";
    touch(P::Ended, buttonCentre());
    EXPECT_EQ(clicks, 1);
}

TEST_F(NativeDialogTest, NoClickWhenThePressSlidesOffOrStartsElsewhereOrTheButtonIsHidden) {
    // One whole width right of the centre lies half a width past the button's right edge.
    Point off(buttonCentre().x + NativeDialog::BUTTON_WIDTH, buttonCentre().y);
    touch(P::Began, buttonCentre());
    touch(P::Moved, off);
    touch(P::Ended, off);
    EXPECT_EQ(clicks, 0) << "released beside the button";

    Point panel(dialog->x() + 20, dialog->y() + 20);
    touch(P::Began, panel);
    touch(P::Ended, panel);
    EXPECT_EQ(clicks, 0) << "the panel is not the button";

    // The point is taken while the button still shows, so the touch lands exactly where it used to
    // be.
    Point hidden = buttonCentre();
    dialog->setButtonVisible(false);
    touch(P::Began, hidden);
    touch(P::Ended, hidden);
    EXPECT_EQ(clicks, 0) << "a hidden button takes no touch";
}

TEST_F(NativeDialogTest, ThePanelGrowsWithTheMessageAndKeepsTheButtonBelowIt) {
    double shortHeight = dialog->panelHeight();
    EXPECT_GE(shortHeight, NativeDialog::MIN_TEXT_HEIGHT + NativeDialog::BUTTON_HEIGHT);
    dialog->setMessage("one\ntwo\nthree\nfour\nfive\nsix\nseven");
    double tall = dialog->panelHeight();
    EXPECT_GT(tall, shortHeight);
    // Bounds relative to the dialog leave out its (100, 100) position and can be compared with
    // panelHeight() directly.
    auto text = dialog->text()->getBounds(dialog.get());
    auto button = dialog->buttonOK()->getBounds(dialog.get());
    EXPECT_LE(text.bottom(), button.y) << "the button stays below the text";
    EXPECT_LE(button.bottom(), tall);
    EXPECT_NEAR(button.x + button.width / 2, NativeDialog::WIDTH / 2, 1e-9) << "centred";
    EXPECT_NEAR(dialog->getBounds(dialog.get()).height, tall, 1e-9);
}

TEST_F(NativeDialogTest, TouchesOnThePanelStayInTheDialog) {
    auto beneath = std::make_shared<Quad>(800, 800);
    // Index 0 puts the quad behind the dialog, which the fixture added first.
    root->addChildAt(beneath, 0);
    Point panel(dialog->x() + 20, dialog->y() + 20);
    // The hit may be a part deep inside the dialog, so the loop climbs the parents until it meets
    // the dialog; a hit on the quad would end at null.
    DisplayObject* hit = tree.stage()->hitTest(panel);
    while (hit && hit != dialog.get()) hit = hit->parent();
    EXPECT_EQ(hit, dialog.get()) << "the panel hides what lies beneath it";
    EXPECT_EQ(tree.stage()->hitTest(Point(5, 5)), beneath.get()) << "beside the dialog the scene still gets touches";
}

}  // namespace
