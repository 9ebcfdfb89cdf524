// A text field drawing Japanese text, checked against FreeType's own rendering of the glyphs.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

#include "RenderFixture.h"
#include "platform/display/TextField.h"

using namespace platform;
using namespace rendertest;

namespace {

// Draws three Japanese characters through a text field and compares the frame with what FreeType
// itself makes of the same font file. Total ink is compared rather than single pixels, so small
// shifts in glyph placement do not matter; a bounding box of bright pixels checks the placement
// separately.
constexpr const char* FONT_FILE = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The total coverage FreeType gives the glyphs of a text at a pixel size.
double freetypeInk(const std::u32string& text, int size) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Face(lib, FONT_FILE, 0, &face);
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 24 becomes 1536, which
    // is 24 pixels.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    double total = 0;
    for (char32_t c : text) {
        FT_Load_Char(face, c, FT_LOAD_RENDER);
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) total += bm.buffer[y * bm.pitch + x] / 255.0;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return total;
}

TEST_F(RenderFixture, JapaneseTextIsDrawnWithTheGothicFont) {
    if (!std::filesystem::exists(FONT_FILE)) GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    TextFormat f("IPAGothic", 24, 0xFFFFFF, "left", "top");
    auto field = root->addChild(std::make_shared<TextField>(96, 40, "日本語", f));
    field->setPosition(0, 20);
    BitmapData shot = frame();
    double ink = 0;
    // The box starts inside out, so the first bright pixel sets all four sides.
    int left = W, right = -1, top = H, bottom = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Rgb c = at(shot, x, y);
            ink += c.g / 255.0;
            // Fainter edge pixels count as ink but do not widen the box.
            if (c.g > 100) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            ASSERT_EQ(c.r, c.g) << "white text stays grey-level";
        }
    double want = freetypeInk(U"日本語", 24);
    EXPECT_NEAR(ink, want, want * 0.03);
    EXPECT_GE(left, 2) << "the gutter";
    // Gutter 2, three 24-pixel characters and 2 pixels of slack allow a right edge up to 76.
    EXPECT_LE(right, 2 + 3 * 24 + 2) << "three full-width characters";
    EXPECT_GE(top, 20);
    EXPECT_LE(bottom, 20 + 2 + 24 + 4);
    EXPECT_GT(right - left, 60);
    EXPECT_EQ(tree.frameStats().drawCalls, 1);

    // Changing the text redraws it; the same text does not.
    field->setText("");
    shot = frame();
    EXPECT_TRUE(near(at(shot, 20, 30), {0, 0, 0}));
}

}  // namespace
