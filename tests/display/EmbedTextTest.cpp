// The text helpers of the screens: embedded-font textures, centring, ellipsis, touchability.
#include <gtest/gtest.h>

#include "core/AppInfo.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/EventLoop.h"
#include "utils/centering.h"
#include "utils/generateEmbedTextTexture.h"
#include "utils/isTouchableInStage.h"
#include "utils/textOverflowEllipsisWidth.h"

using namespace rabbit;

namespace {

// Pixels whose alpha is above half, and whether every such pixel has the colour asked for.
struct Ink {
    int count = 0;
    bool allWhite = true;
};
// Works on a copy because the colours may have to be converted first, and the caller's bitmap must
// keep its pixels.
Ink inkOf(const platform::BitmapData& b) {
    Ink ink;
    platform::BitmapData copy = b;
    // Premultiplied colours are scaled by their alpha: white at alpha 0xC0 would be stored as 0xC0
    // per channel and fail the white check below.
    if (copy.premultiplied()) copy.unpremultiply();
    for (int y = 0; y < copy.height(); ++y)
        for (int x = 0; x < copy.width(); ++x) {
            std::uint32_t p = copy.getPixel32(x, y);
            // Faint pixels, such as the soft edges of glyphs, are left out; the limit is 192 of
            // 255.
            if ((p >> 24) < 0xC0) continue;
            ++ink.count;
            // Each channel may fall a little short of 0xFF, which leaves room for rounding in the
            // conversion.
            if (((p >> 16) & 0xFF) < 0xE0 || ((p >> 8) & 0xFF) < 0xE0 || (p & 0xFF) < 0xE0) ink.allWhite = false;
        }
    return ink;
}

TEST(EmbedTextTest, JapaneseTextIsDrawnWithTheStandInFontSizedToTheText) {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    auto gpu = platform::GpuContext::createHeadless(16, 16);
    platform::BitmapData hello = generateEmbedTextBitmap("こんにちは、うさぎ");
    ASSERT_FALSE(hello.empty());
    // One line of 32-point text: taller than the font size, far narrower than the 550 box.
    EXPECT_GT(hello.height(), 32);
    EXPECT_LT(hello.height(), 100);
    // The text has nine characters, so this asks for at least 25 pixels each, or 225 in all.
    EXPECT_GT(hello.width(), 9 * 25);
    EXPECT_LT(hello.width(), 550);
    Ink ink = inkOf(hello);
    EXPECT_GT(ink.count, 200) << "the glyphs are drawn";
    EXPECT_TRUE(ink.allWhite);
    auto texture = generateEmbedTextTexture("こんにちは、うさぎ");
    ASSERT_TRUE(texture);
    EXPECT_DOUBLE_EQ(texture->width(), hello.width());
    EXPECT_DOUBLE_EQ(texture->height(), hello.height());
}

TEST(EmbedTextTest, AnEmptyTextIsDrawnAsThreeDotsAndLongTextsWrapAtTheWidth) {
    platform::BitmapData dots = generateEmbedTextBitmap("");
    // An empty text must give the very same pixels as three dots, not just a bitmap of the same
    // size.
    platform::BitmapData same = generateEmbedTextBitmap("...");
    EXPECT_EQ(dots.width(), same.width());
    EXPECT_EQ(dots.pixels(), same.pixels());
    EXPECT_GT(inkOf(dots).count, 0);
    std::string longText;
    // Forty characters of about 32 pixels need some 1280 in one line, so at a width of 300 they
    // must wrap to more than three lines.
    for (int i = 0; i < 40; ++i) longText += "あ";
    platform::BitmapData wrapped = generateEmbedTextBitmap(longText, true, 300);
    // The right margin of minus half the font size lets a line reach 16 beyond the width.
    EXPECT_LE(wrapped.width(), 300 + 16 + 10 + 3);
    EXPECT_GT(wrapped.height(), 3 * 32);
    platform::BitmapData red = generateEmbedTextBitmap("赤", true, 550, 0xFF0000, 20);
    // Pure red has no green or blue, so a single solid glyph pixel is enough to clear the flag.
    EXPECT_FALSE(inkOf(red).allWhite);
    // Width -1: the field takes the width of its text, also beyond 550.
    platform::BitmapData wide = generateEmbedTextBitmap(longText, true, EmbedText::SIZE_TO_TEXT);
    EXPECT_GT(wide.width(), 550);
    EXPECT_LT(wide.height(), 100);
}

TEST(EmbedTextTest, CenteringAndTheEllipsis) {
    // The view starts at -3, so its middle is -3 + 720 / 2 = 357. The field gets that x and half
    // its own width as pivot, while its vertical pivot stays 0.
    AppInfo::currentView = AppInfo::View{-3, 0, 720, 1280};
    platform::TextField field(100, 40, "title", platform::TextFormat("RocknRollStd", 24));
    centering(field);
    EXPECT_DOUBLE_EQ(field.x(), 357);
    EXPECT_NEAR(field.pivotX(), field.fieldWidth() / 2, 1e-9);
    EXPECT_EQ(field.pivotY(), 0);
    // The view is static, so it is cleared again for the tests that follow.
    AppInfo::currentView.reset();

    platform::TextField name(10, 10, "", platform::TextFormat("RocknRollStd", 24));
    // Thirteen characters at size 24 are far wider than 100, so the text is cut and ends in two
    // dots.
    textOverflowEllipsisWidth(name, "ぴょんぴょんうさぎのなまえ", 100);
    std::string shown = name.text();
    // Keeps size() - 2 from wrapping around below, which would make substr throw.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.substr(shown.size() - 2), "..");
    EXPECT_LT(shown.size(), std::string("ぴょんぴょんうさぎのなまえ").size());
    platform::TextField fits(10, 10, "", platform::TextFormat("RocknRollStd", 24));
    textOverflowEllipsisWidth(fits, "うさ", 200);
    EXPECT_EQ(fits.text(), "うさ");
}

TEST(EmbedTextTest, TouchableInStageLooksAtEveryAncestor) {
    auto outer = std::make_shared<platform::Sprite>();
    auto inner = std::make_shared<platform::Sprite>();
    auto quad = std::make_shared<platform::Quad>(10, 10);
    outer->addChild(inner);
    inner->addChild(quad);
    // The quad's answer depends on the whole chain above it: an untouchable outer or an invisible
    // inner sprite is enough to block it. The outer sprite itself stays touchable, because the
    // check looks upward and ignores the hidden child.
    EXPECT_TRUE(isTouchableInStage(quad.get()));
    outer->setTouchable(false);
    EXPECT_FALSE(isTouchableInStage(quad.get()));
    outer->setTouchable(true);
    inner->setVisible(false);
    EXPECT_FALSE(isTouchableInStage(quad.get()));
    EXPECT_TRUE(isTouchableInStage(outer.get()));
}

}  // namespace
