// Text layout (wrapping, markup, auto-size, the bitmap font) and texture loading failures,
// without a GPU.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/display/FontRegistry.h"
#include "platform/display/TextField.h"
#include "platform/display/TextLayout.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureAtlas.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Promise.h"

using namespace platform;

namespace {

// Guards the tests whose expected sizes rest on this font's metrics, where a full-width character
// is as wide as the font size. Without the font those tests skip instead of failing on a
// substitute's widths.
bool haveGothic() { return FontRegistry::instance().hasFont("IPAGothic"); }

TEST(TextLayout, WrapsAtTheBoxWidthAndKeepsClosingMarksOnTheirLine) {
    if (!haveGothic()) GTEST_SKIP() << "no Japanese font installed";
    TextFormat f("IPAGothic", 20, 0xFFFFFF, "left", "top");
    TextLayout::Options o;
    // Five characters of 20 take 100, the gutter is added on both sides, and the spare 1 absorbs
    // rounding. A sixth character would need 120, so the eleven characters below split 5 + 5 + 1
    // into three lines.
    o.width = 20 * 5 + 2 * TextLayout::GUTTER + 1;  // five full-width characters a line
    o.height = 200;
    TextLayout one("あいうえおかきくけこさ", f, o);
    EXPECT_EQ(one.numLines(), 3);
    // A full stop would start the second line: it stays at the end of the first, which breaks
    // one character earlier.
    TextLayout kinsoku("あいうえお。かきくけこ", f, o);
    // The expected split is あいうえ, then お。かきく, then けこ. If the full stop hung past the box edge
    // instead, あいうえお。 and かきくけこ would make only two lines.
    EXPECT_EQ(kinsoku.numLines(), 3);
    // Latin words break at blanks.
    TextFormat small("IPAGothic", 10, 0, "left", "top");
    TextLayout::Options narrow = o;
    narrow.width = 60;
    TextLayout words("alpha beta gamma delta", small, narrow);
    EXPECT_GE(words.numLines(), 2);
    // The gutters are not available to the text, so the widest line must fit in 60 less both of
    // them. The 0.01 only allows for floating-point error.
    EXPECT_LE(words.textBounds().width, 60 - 2 * TextLayout::GUTTER + 0.01);
    // With wrapping off the box width no longer matters: eleven characters stay on one line, and
    // only an explicit newline starts another.
    o.wordWrap = false;
    EXPECT_EQ(TextLayout("あいうえおかきくけこさ", f, o).numLines(), 1);
    EXPECT_EQ(TextLayout("上\n下", f, o).numLines(), 2);
}

TEST(TextLayout, AutoSizeFitsTheBoxToTheText) {
    if (!haveGothic()) GTEST_SKIP() << "no Japanese font installed";
    TextFormat f("IPAGothic", 24, 0, "center", "center");
    TextLayout::Options o;
    // No width or height is set in the options, so both must come from the text: three characters
    // of 24 give 72 plus the two gutters.
    o.autoWidth = o.autoHeight = true;
    TextLayout l("ウサギ", f, o);
    EXPECT_NEAR(l.width(), 3 * 24 + 2 * TextLayout::GUTTER, 2);
    // Although the format is centred, a box fitted to its text has no spare room to share out, so
    // the text starts right at the gutter.
    EXPECT_NEAR(l.textBounds().x, TextLayout::GUTTER, 0.01);
    EXPECT_GT(l.height(), 24);
    // The 10 by 10 box is far too small for the text on purpose: the widths below can only match
    // the layout's if auto-size replaces the constructor's.
    auto field = std::make_shared<TextField>(10, 10, "ウサギ", f);
    field->setAutoSize(TextField::AUTO_SIZE_BOTH);
    EXPECT_NEAR(field->fieldWidth(), l.width(), 0.01);
    EXPECT_NEAR(field->width(), l.width(), 0.01);
    BitmapData b = field->drawToBitmapData();
    // A bitmap has whole pixels, so a fractional width is rounded up. Taking off 1e-6 first keeps
    // a width such as 76.0000001 from growing to 77.
    EXPECT_EQ(b.width(), static_cast<int>(std::ceil(l.width() - 1e-6)));
}

TEST(TextLayout, MarkupSetsColoursSizesAndLineBreaks) {
    if (!haveGothic()) GTEST_SKIP() << "no Japanese font installed";
    TextFormat f("IPAGothic", 16, 0xFFFFFF, "left", "top");
    TextLayout::Options o;
    o.width = 200;
    o.height = 80;
    o.html = true;
    // Covers both quote styles for attributes, a self-closing break and escaped characters:
    // &lt;太&gt; has to come out as text in angle brackets, not as a tag. The one break accounts
    // for the two lines.
    TextLayout l("<font color='#ff0000'>赤</font><br/><b>&lt;太&gt;</b> &amp; <font size=\"32\">大</font>", f, o);
    EXPECT_EQ(l.numLines(), 2);
    BitmapData pic = l.draw();
    bool red = false, white = false;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            // Pixels are packed as alpha, red, green, blue from the high byte down, hence the
            // shifts by 24, 16 and 8.
            std::uint32_t p = pic.getPixel32(x, y);
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, a = p >> 24;
            // Red and white both have a high red channel, so green tells them apart: near 0 for
            // FF0000, near 255 for FFFFFF. Demanding alpha above 200 leaves out the faint smoothed
            // edges.
            if (a > 200 && r > 200 && g < 30) red = true;
            if (a > 200 && r > 200 && g > 200) white = true;
        }
    EXPECT_TRUE(red) << "the red character";
    EXPECT_TRUE(white) << "the rest in the field's colour";
    EXPECT_GT(l.textBounds().height, 16 + 32) << "a line holding size 32 is taller";
    EXPECT_EQ(TextLayout("a<unknown>b", f, o).numLines(), 1) << "unknown tags are dropped";
}

TEST(TextLayout, BitmapFontDrawsAsciiCrisplyAndReplacesTheRest) {
    // No font check here, unlike the tests above: "mini" is the built-in bitmap font and does not
    // depend on what the machine has installed.
    TextFormat f("mini", 12, 0xFFFFFF, "left", "top");
    TextLayout::Options o;
    o.autoWidth = o.autoHeight = true;
    TextLayout l("Boot 42", f, o);
    BitmapData pic = l.draw();
    int full = 0, partial = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            // Only alpha matters for crispness. Each pixel must be either 0 or 255; one value in
            // between would mean a glyph was smoothed or placed off the pixel grid.
            unsigned a = pic.getPixel32(x, y) >> 24;
            if (a == 255) ++full;
            if (a > 0 && a < 255) ++partial;
        }
    EXPECT_GT(full, 20);
    EXPECT_EQ(partial, 0) << "pixel font: no smoothing";
    // A character the font lacks takes the question mark's place, so both layouts must have
    // exactly the same width.
    EXPECT_EQ(TextLayout("日", f, o).width(), TextLayout("?", f, o).width());
}

TEST(TextureAtlas, BrokenDescriptionsNameTheAtlasAndMissesAreCounted) {
    auto texture = Texture::empty(32, 32);
    struct Case {
        const char* xml;
        const char* expect;
    };
    // Each entry breaks the description in one way and pairs it with a fragment its message must
    // contain, so a case fails if the atlas is refused for a different reason.
    for (auto c : {Case{"<TextureAtlas><SubTexture name='a' x='0'", "XML does not parse"},
                   Case{"<TextureAtlas><SubTexture x='0' y='0' width='4' height='4'/></TextureAtlas>", "no name"},
                   Case{"<TextureAtlas><SubTexture name='a' x='0' y='0' width='4'/></TextureAtlas>", "height"},
                   Case{"<TextureAtlas><SubTexture name='a' x='zero' y='0' width='4' height='4'/></TextureAtlas>",
                        "not a number"},
                   // strtod reads these, but no picture has such a size or place.
                   Case{"<TextureAtlas><SubTexture name='a' x='0' y='0' width='nan' height='4'/></TextureAtlas>",
                        "not a finite number"},
                   Case{"<TextureAtlas><SubTexture name='a' x='-inf' y='0' width='4' height='4'/></TextureAtlas>",
                        "not a finite number"},
                   Case{"<TextureAtlas><SubTexture name='a' x='0' y='0' width='4' height='4' pivotX='1e999'/></TextureAtlas>",
                        "not a finite number"}}) {
        try {
            TextureAtlas atlas(texture, c.xml, "UI_SHEET");
            // Reached only if the constructor accepted the broken text. It records a failure
            // without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const Error& e) {
            EXPECT_EQ(e.name(), "ParseError");
            EXPECT_NE(e.message().find("UI_SHEET"), std::string::npos) << e.message();
            EXPECT_NE(e.message().find(c.expect), std::string::npos) << e.message();
        }
    }
    // The entries cover what the checks below need: b0001 stands before b0000 to show that names
    // come back sorted, b0001 has no pivot, "trim" has a frame larger than its region, and "c" is
    // stored rotated.
    TextureAtlas atlas(texture, R"(<TextureAtlas>
        <SubTexture name="b0001" x="4" y="0" width="4" height="4"/>
        <SubTexture name="b0000" x="0" y="0" width="4" height="4" pivotX="1.5" pivotY="2"/>
        <SubTexture name="trim" x="8" y="0" width="4" height="4" frameX="-2" frameY="-1" frameWidth="8" frameHeight="6"/>
        <SubTexture name="c" x="0" y="8" width="8" height="4" rotated="true"/>
    </TextureAtlas>)", "UI_SHEET");
    // An unknown name yields null rather than an error, and the miss counter goes up by one. The
    // has() call after it must leave the count at 1.
    EXPECT_EQ(atlas.getTexture("nope"), nullptr);
    EXPECT_EQ(atlas.misses(), 1u);
    EXPECT_FALSE(atlas.has("nope"));
    EXPECT_EQ(atlas.misses(), 1u) << "asking has() is no miss";
    EXPECT_EQ(atlas.getNames("b"), (std::vector<std::string>{"b0000", "b0001"}));
    EXPECT_EQ(atlas.getPivot("b0000")->x, 1.5);
    EXPECT_EQ(atlas.getPivot("b0001")->x, 0) << "no attribute counts 0";
    EXPECT_FALSE(atlas.getPivot("nope"));
    auto trimmed = atlas.getTexture("trim");
    // The frame keeps the picture's untrimmed width of 8, while width() reports the 4 that the
    // region really holds.
    EXPECT_EQ(trimmed->frameWidth(), 8);
    EXPECT_EQ(trimmed->width(), 4);
    auto rotated = atlas.getTexture("c");
    EXPECT_EQ(rotated->width(), 4) << "a turned region swaps its sides";
    EXPECT_EQ(rotated->height(), 8);
    // Stored turned clockwise: the picture's top-left corner is the region's top-right one, and
    // its bottom-left corner the region's top-left.
    Point p = rotated->localToRoot(0, 0);
    // The results are fractions of the 32 by 32 atlas. The region starts at (0, 8) and is 8 wide,
    // so its top-right corner is (8, 8), or 0.25 on both axes.
    EXPECT_NEAR(p.x, 8.0 / 32, 1e-9);
    EXPECT_NEAR(p.y, 8.0 / 32, 1e-9);
    p = rotated->localToRoot(0, 1);
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 8.0 / 32, 1e-9);
}

TEST(Texture, PackedAndBrokenDataAreReportedNotCrashed) {
    // Results of the compressed loader are collected through promise handlers, so the test needs a
    // loop, which it drains before looking at them.
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::vector<std::string> errors;
    auto expectError = [&](const std::string& bytes, const std::string& name) {
        Texture::fromCompressedData(bytes, {}, name)
            .then([&](const std::shared_ptr<Texture>&) { errors.push_back("loaded"); },
                  [&](const Error& e) { errors.push_back(e.name() + ": " + e.message()); });
    };
    // The explicit length of 8 is needed because the header holds zero bytes: built from the bare
    // literal, the string would end after "ATF".
    expectError(std::string("ATF\0\0\0\xff\x03", 8) + std::string(64, '\0'), "TEX_PACKED");
    expectError("garbage", "TEX_GARBAGE");
    loop.drain();
    // Asserted rather than expected, since the lines below index both entries and would read past
    // the end of a shorter list.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("TextureFormatError"), std::string::npos);
    EXPECT_NE(errors[0].find("TEX_PACKED"), std::string::npos);
    EXPECT_NE(errors[1].find("TEX_GARBAGE"), std::string::npos);
    // PNG data handed to the packed loader loads as PNG.
    BitmapData red(2, 2, 0xFFFF0000);
    bool loaded = false;
    Texture::fromCompressedData(red.encodePng(), {}, "TEX_PNG").then([&](const std::shared_ptr<Texture>& t) {
        loaded = t->width() == 2;
    });
    loop.drain();
    EXPECT_TRUE(loaded);
    // The literal is a complete PNG signature followed by junk, so the data passes for PNG at
    // first glance and must fail in decoding. This loader throws directly instead of rejecting a
    // promise.
    EXPECT_THROW(Texture::fromPngBytes("\x89PNG\r\n\x1a\ncut", {}, "UI_CUT"), Error);
    TextureOptions wrap;
    wrap.repeat = true;
    // The flags reflect both the texture's options and the argument: repeat changes the last word
    // from clamp, and passing false turns linear into nearest.
    EXPECT_EQ(Texture::empty(4, 4, wrap)->lookupFlags(), "rgba,linear,mipnone,repeat");
    EXPECT_EQ(Texture::empty(4, 4)->lookupFlags(false), "rgba,nearest,mipnone,clamp");
}

}  // namespace
