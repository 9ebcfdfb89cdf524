/*
 * Draws a NativeDialog over a plain coloured quad in a headless context and checks single pixels
 * of the frame read back. The fixture builds the scene anew for each test, the quad first and the
 * dialog above it, scaled by half and centred. A test then calls frame(), which clears, draws one
 * frame, saves a screenshot and returns the pixels. Sample points are given in an object's own
 * units and mapped to the stage, so they follow the dialog's position and scale.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/display/DisplayTree.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/NativeDialog.h"
#include "support/TestSupport.h"
#include "RenderFixture.h"

using namespace platform;
using rendertest::near;
using rendertest::Rgb;
using rendertest::rgbOf;

namespace {

constexpr int W = 360;
constexpr int H = 640;
constexpr double SCALE = 0.5;
constexpr unsigned SCENE_COLOR = 0x336633;

struct NativeDialogRenderTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse: tree takes gpu and root, so both
    // must be declared above it.
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::unique_ptr<GpuContext> gpu = GpuContext::createHeadless(W, H);
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    DisplayTree tree{gpu.get(), root, Rectangle(0, 0, W, H)};
    std::shared_ptr<NativeDialog> dialog;

    NativeDialogRenderTest() {
        tree.start();
        // Something of the game's picture beneath, to see that the dialog covers it.
        root->addChild(std::make_shared<Quad>(W, H, SCENE_COLOR));
        dialog = std::make_shared<NativeDialog>("ネットワークに接続できませんでした\nもういちど試してください\n\nError : -1");
        dialog->setScale(SCALE);
        // The panel's size is in the dialog's units, hence the factor: a panel 400 wide would take
        // 200 pixels and start at x = 80.
        dialog->setPosition((W - dialog->panelWidth() * SCALE) / 2, (H - dialog->panelHeight() * SCALE) / 2);
        root->addChild(dialog);
    }
    BitmapData frame(const std::string& screenshot) {
        gpu->clear(0, 0, 0, 1);
        tree.nextFrame();
        gpu->screenshot(testsupport::screenshotPath(screenshot).string());
        return gpu->readBackBuffer();
    }
    // A point of the dialog's own units in pixels.
    static Rgb at(const BitmapData& b, const DisplayObject& o, double x, double y) {
        Point p = o.localToGlobal(Point(x, y));
        return rgbOf(b.getPixel32(int(p.x), int(p.y)));
    }
    // Pixels inside the text area that are close to white.
    int whitePixelsOfText(const BitmapData& b) const {
        // Asked for in root's space, and root is never moved or scaled, so these bounds are
        // already pixels.
        Rectangle r = dialog->text()->getBounds(root.get());
        int count = 0;
        for (int y = int(r.y); y < int(r.bottom()); ++y)
            for (int x = int(r.x); x < int(r.right()); ++x) {
                Rgb c = rgbOf(b.getPixel32(x, y));
                if (c.r > 220 && c.g > 220 && c.b > 220) ++count;
            }
        return count;
    }
};

TEST_F(NativeDialogRenderTest, TheDialogCoversThePictureWithItsPanelTextAndButton) {
    BitmapData b = frame("native-dialog.png");
    EXPECT_TRUE(near(rgbOf(b.getPixel32(5, 5)), rgbOf(SCENE_COLOR, 0))) << "beside the dialog the picture stays";
    EXPECT_TRUE(near(at(b, *dialog, 1, 100), rgbOf(NativeDialog::FRAME_COLOR, 0))) << "the frame";
    EXPECT_TRUE(near(at(b, *dialog, 20, 20), rgbOf(NativeDialog::PANEL_COLOR, 0))) << "the panel";
    EXPECT_TRUE(near(at(b, *dialog->buttonOK(), 6, 6), rgbOf(NativeDialog::BUTTON_COLOR, 0))) << "the OK button";
    EXPECT_GT(whitePixelsOfText(b), 200) << "the message is drawn in white";
}

TEST_F(NativeDialogRenderTest, WithoutItsButtonThePanelEndsBelowTheText) {
    // Read before the button is hidden, since hiding it changes the height.
    double withButton = dialog->panelHeight();
    dialog->setButtonVisible(false);
    EXPECT_LT(dialog->panelHeight(), withButton);
    BitmapData b = frame("native-dialog-fatal.png");
    EXPECT_TRUE(near(at(b, *dialog, 20, dialog->panelHeight() - 20), rgbOf(NativeDialog::PANEL_COLOR, 0)));
    // Four units below the panel are only two pixels at this scale, so a panel that kept its old
    // height would still cover this point.
    EXPECT_TRUE(near(at(b, *dialog, 20, dialog->panelHeight() + 4), rgbOf(SCENE_COLOR, 0))) << "the panel has ended";
    EXPECT_GT(whitePixelsOfText(b), 200);
}

}  // namespace
