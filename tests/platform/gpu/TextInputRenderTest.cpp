/*
 * Types into a TextInputField without a real keyboard and checks the pixels it draws. A recording
 * text input is installed first, the field is put in the tree and focused, and text then arrives
 * as events on the loop. One frame is read while a composition is open and another after it is
 * committed, and bright pixels are counted where text, underline and caret should be.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/display/DisplayTree.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextInputField.h"
#include "platform/gpu/GpuContext.h"
#include "platform/input/RecordingTextInput.h"
#include "platform/runtime/EventLoop.h"
#include "support/TestSupport.h"

using namespace platform;

namespace {

constexpr int W = 240;
constexpr int H = 80;

// Counts nearly white pixels in a stage rectangle. The rectangle is cut to the frame, so one that
// reaches outside reads no pixel beyond it and an empty one gives 0.
int brightPixels(const BitmapData& b, const Rectangle& r) {
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(H, int(r.bottom())); ++y)
        for (int x = std::max(0, int(r.x)); x < std::min(W, int(r.right())); ++x) {
            std::uint32_t p = b.getPixel32(x, y);
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++n;
        }
    return n;
}

TEST(TextInputRenderTest, TheFieldDrawsItsTextTheCompositionUnderlinedAndTheCaret) {
    EventLoop loop(EventLoop::ClockMode::Manual);
    auto gpu = GpuContext::createHeadless(W, H);
    auto root = std::make_shared<Sprite>();
    DisplayTree tree(gpu.get(), root, Rectangle(0, 0, W, H));
    tree.start();
    // The text input is shared by the whole process, so the former one is kept and put back at the
    // end.
    auto previous = TextInput::install(std::make_unique<RecordingTextInput>());
    root->addChild(std::make_shared<Quad>(W, H, 0x204060));
    auto field = std::make_shared<TextInputField>(200, 40, "", TextFormat("IPAGothic", 24, 0xFFFFFF));
    field->setPosition(20, 20);
    root->addChild(field);
    field->setFocus();
    loop.dispatchEventWith(RuntimeEvents::TEXT_INPUT, RuntimeEvents::TextInputData{"うさぎ"});
    loop.dispatchEventWith(RuntimeEvents::TEXT_COMPOSITION, RuntimeEvents::TextCompositionData{"ぴょん", 0, 0});

    gpu->clear(0, 0, 0, 1);
    tree.nextFrame();
    gpu->screenshot(testsupport::screenshotPath("text-input-composing.png").string());
    BitmapData composing = gpu->readBackBuffer();
    Rectangle box(20, 20, 200, 40);
    EXPECT_GT(brightPixels(composing, box), 150) << "the text in white";
    EXPECT_EQ(brightPixels(composing, Rectangle(0, 0, W, 18)), 0) << "nothing above the box";
    // The underline runs under the composition only: the right half of the centred text.
    Rectangle all = field->shownText()->getBounds(root.get());
    // The box's top, half the box plus half a line of 24 · 1.1, and one pixel more: 20 + 33.2 + 1
    // = 54.2, so the areas below cover rows 53 to 55.
    double underlineY = 20 + (40 + 24 * 1.1) / 2 + 1;
    // Three of the six characters are still being composed. This stretch, from 60 to 90 percent of
    // the width, lies under them; the next one lies under the committed half and must stay dark.
    EXPECT_GT(brightPixels(composing, Rectangle(all.x + all.width * 0.6, underlineY - 1, all.width * 0.3, 3)), 10);
    EXPECT_EQ(brightPixels(composing, Rectangle(all.x + 4, underlineY - 1, all.width * 0.3, 3)), 0);

    // Committing the same characters ends the composition.
    loop.dispatchEventWith(RuntimeEvents::TEXT_INPUT, RuntimeEvents::TextInputData{"ぴょん"});
    gpu->clear(0, 0, 0, 1);
    tree.nextFrame();
    gpu->screenshot(testsupport::screenshotPath("text-input-typed.png").string());
    BitmapData typed = gpu->readBackBuffer();
    Rectangle shown = field->shownText()->getBounds(root.get());
    // The caret stands right of the last character.
    EXPECT_GT(brightPixels(typed, Rectangle(shown.right() - 3, 26, 4, 28)), 15);
    // Disposed while the recording input is still installed, before the former one returns.
    field->dispose();
    TextInput::install(std::move(previous));
}

}  // namespace
