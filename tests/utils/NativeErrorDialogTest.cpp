/*
 * Checks the error dialog that is shown on the native overlay, above the game's own layers: its
 * place and scale on a letterboxed screen, the promise that its OK button resolves, and the fatal
 * form that cannot be dismissed. Touches go through the frame's foreground, and promise callbacks
 * are awaited by advancing the loop.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "platform/display/DisplayTree.h"
#include "scene/AbstractScene.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "utils/NativeErrorDialog.h"
#include "utils/showNativeErrorDialog.h"

using namespace rabbit;
using P = platform::RuntimeEvents::TouchPhase;

namespace {

struct NativeErrorDialogTest : ::testing::Test {
    // A screen wider than the design frame: the used area is cut and letterboxed.
    std::unique_ptr<testsupport::FrameFixture> frame = std::make_unique<testsupport::FrameFixture>(1000, 1000);
    // Without a server the boot scene would show its own dialog once time moves: only the
    // dialogs of the test are shown.
    NativeErrorDialogTest() { AbstractScene::shutdown(); }

    // The one dialog on the overlay. The cast to a reference throws if the child is of another
    // type, so a test cannot go on with a wrong object.
    NativeErrorDialog& shown() {
        auto& overlay = *MasterViewport::nativeOverlay;
        EXPECT_EQ(overlay.numChildren(), 1);
        return dynamic_cast<NativeErrorDialog&>(*overlay.getChildAt(overlay.numChildren() - 1));
    }
    void tap(const platform::Point& p) {
        frame->graphics.foreground->handleTouch({0, P::Began, p.x, p.y});
        frame->graphics.foreground->handleTouch({0, P::Ended, p.x, p.y});
    }
    // The middle of the button in its own coordinates, turned into screen pixels, so the dialog's
    // position and scale are included.
    platform::Point okButton(NativeErrorDialog& d) {
        return d.buttonOK()->localToGlobal({platform::NativeDialog::BUTTON_WIDTH / 2, platform::NativeDialog::BUTTON_HEIGHT / 2});
    }
};

TEST_F(NativeErrorDialogTest, TheDialogIsCentredOnTheUsedScreenInPixelsAndScaledToIt) {
    showNativeErrorDialog("message");
    auto& d = shown();
    double c = Terminal::contentScaleFactor;
    ASSERT_LT(Terminal::width, 1000u) << "the fixture's screen is letterboxed";
    EXPECT_DOUBLE_EQ(d.scaleX(), c);
    EXPECT_EQ(d.text()->text(), "message");
    EXPECT_EQ(d.text()->format().font, NativeErrorDialog::FONT);
    EXPECT_EQ(d.text()->format().size, 32);
    EXPECT_EQ(d.text()->format().color, 0xFFFFFFu);
    auto bounds = d.getBounds(nullptr);
    EXPECT_NEAR(bounds.x + bounds.width / 2, 500, 1e-6) << "the screen's centre, bars included";
    EXPECT_NEAR(bounds.y + bounds.height / 2, 500, 1e-6);
    EXPECT_NEAR(bounds.width, platform::NativeDialog::WIDTH * c, 1e-6);
}

TEST_F(NativeErrorDialogTest, OkResolvesOnceAndTheDialogIsGoneByThen) {
    int resolved = 0;
    auto promise = showNativeErrorDialog("retry?");
    promise.then([&](const platform::Event& e) {
        EXPECT_EQ(e.type(), platform::DisplayEvents::TRIGGERED);
        EXPECT_EQ(MasterViewport::nativeOverlay->numChildren(), 0) << "removed when OK was clicked";
        ++resolved;
    });
    auto& d = shown();
    // Worked out before the first tap, because that tap removes the dialog and the second one must
    // still hit the same spot.
    auto ok = okButton(d);
    frame->loop.advance(1);
    EXPECT_EQ(resolved, 0) << "nothing before the click";
    tap(ok);
    tap(ok);
    frame->loop.advance(1);
    EXPECT_EQ(resolved, 1);
}

TEST_F(NativeErrorDialogTest, AFatalDialogHasNoButtonAndNeverResolves) {
    bool settled = false;
    auto promise = showNativeErrorDialog("fatal", true);
    // Runs on success and on failure alike, so it would notice the promise ending in either way.
    promise.always([&] { settled = true; });
    auto& d = shown();
    EXPECT_FALSE(d.buttonOK()->visible());
    // The hidden button still has a position, so the tap lands where OK would be.
    tap(okButton(d));
    frame->loop.advance(1000);
    EXPECT_FALSE(settled);
    EXPECT_EQ(MasterViewport::nativeOverlay->numChildren(), 1) << "the program stays on it";
}

}  // namespace
