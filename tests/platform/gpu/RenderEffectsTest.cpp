// Blend modes, masks, clipping, render textures, filters and 3D sprites on small frames.
#include <cmath>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "RenderFixture.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/PixelMaskDisplayObject.h"
#include "platform/display/RenderTexture.h"
#include "platform/display/Sprite3D.h"
#include "platform/gpu/RenderTarget.h"

using namespace platform;
using namespace rendertest;

namespace {

// A mode's name with the two factors the test expects it to use; the expected pixel is computed
// from the factors, the drawn one from the name.
struct BlendCase {
    const char* mode;
    BlendFactor source;
    BlendFactor destination;
};

// One channel of the blend equation on premultiplied colours, written out here.
double factor(BlendFactor f, double srcChannel, double srcAlpha, double dstChannel) {
    // Source channels arrive already multiplied by alpha, so SourceColor returns the premultiplied
    // value and not the plain colour.
    switch (f) {
        case BlendFactor::Zero: return 0;
        case BlendFactor::One: return 1;
        case BlendFactor::SourceAlpha: return srcAlpha;
        case BlendFactor::OneMinusSourceAlpha: return 1 - srcAlpha;
        case BlendFactor::SourceColor: return srcChannel;
        case BlendFactor::OneMinusSourceColor: return 1 - srcChannel;
        // The back buffer is cleared with alpha 1 and the lower quad is opaque, so destination
        // alpha counts as 1 here and its complement below as 0.
        case BlendFactor::DestinationAlpha: return 1;
        case BlendFactor::OneMinusDestinationAlpha: return 0;
        case BlendFactor::DestinationColor: return dstChannel;
        case BlendFactor::OneMinusDestinationColor: return 1 - dstChannel;
    }
    return 0;
}

class BlendTest : public RenderFixture, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, EachModeBlendsWithItsFactors) {
    const BlendCase& c = GetParam();
    // The game's own modes come from its start-up; here the test registers them.
    BlendMode::registerMode("subtract", BlendFactor::Zero, BlendFactor::OneMinusSourceColor);
    // These names must be known before setBlendMode looks at them. The calls run again for each
    // parameter, with the same factors each time.
    BlendMode::registerMode("CUSTOM_ADD", BlendFactor::SourceAlpha, BlendFactor::One);
    BlendMode::registerMode("CUSTOM_MULTIPLY", BlendFactor::DestinationColor, BlendFactor::Zero);
    BlendMode::registerMode("CUSTOM_MASK", BlendFactor::Zero, BlendFactor::SourceAlpha);
    const unsigned dst = 0xC86432, src = 0x3C78F0;
    const double alpha = 0.6;
    root->addChild(std::make_shared<Quad>(40, 40, dst));
    auto top = root->addChild(std::make_shared<Quad>(40, 40, src));
    top->setAlpha(alpha);
    top->setBlendMode(c.mode);
    BitmapData shot = frame();
    Rgb d = rgbOf(dst, 0), s = rgbOf(src, 0);
    // Works out one channel from 0..255 inputs. For "normal" and red, the source is 60 · 0.6 = 36
    // and the destination 200 · (1 - 0.6) = 80, so 116 is expected; "add" keeps the whole
    // destination and gives 236.
    auto channel = [&](int sc, int dc) {
        double sp = sc / 255.0 * alpha, dp = dc / 255.0;
        double v = sp * factor(c.source, sp, alpha, dp) + dp * factor(c.destination, sp, alpha, dp);
        // An eight-bit target holds nothing outside 0..1, so the sum is clamped before it is
        // scaled and rounded.
        return int(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    Rgb want{channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b)};
    EXPECT_TRUE(near(at(shot, 20, 20), want, 3)) << c.mode;
    EXPECT_TRUE(near(at(shot, 60, 60), {0, 0, 0})) << "outside the quads";
}

// The factors suit premultiplied colours, which is why "normal" takes its source with One and not
// SourceAlpha. The mode's string also becomes the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTest,
    ::testing::Values(BlendCase{"normal", BlendFactor::One, BlendFactor::OneMinusSourceAlpha},
                      BlendCase{"add", BlendFactor::One, BlendFactor::One},
                      BlendCase{"multiply", BlendFactor::DestinationColor, BlendFactor::OneMinusSourceAlpha},
                      BlendCase{"screen", BlendFactor::One, BlendFactor::OneMinusSourceColor},
                      BlendCase{"erase", BlendFactor::Zero, BlendFactor::OneMinusSourceAlpha},
                      BlendCase{"none", BlendFactor::One, BlendFactor::Zero},
                      BlendCase{"subtract", BlendFactor::Zero, BlendFactor::OneMinusSourceColor},
                      BlendCase{"CUSTOM_ADD", BlendFactor::SourceAlpha, BlendFactor::One},
                      BlendCase{"CUSTOM_MULTIPLY", BlendFactor::DestinationColor, BlendFactor::Zero},
                      BlendCase{"CUSTOM_MASK", BlendFactor::Zero, BlendFactor::SourceAlpha}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.mode); });

TEST_F(RenderFixture, StencilMasksShowOnlyWhatLiesUnderTheMask) {
    auto red = root->addChild(std::make_shared<Quad>(60, 60, 0xFF0000));
    red->setPosition(10, 10);
    auto mask = std::make_shared<Quad>(20, 20);
    mask->setPosition(20, 20);  // red's coordinates: stage 30..50
    red->setMask(mask);
    // A second masked object whose mask is a picture half transparent: only its opaque half
    // counts.
    auto half = picture(8, 8, [](int x, int) { return x < 4 ? 0x00000000u : 0xFFFFFFFFu; });
    auto blue = root->addChild(std::make_shared<Quad>(20, 20, 0x0000FF));
    blue->setPosition(70, 70);
    auto pictureMask = std::make_shared<Image>(half);
    // 8 texels · 2.5 = 20 pixels, so the mask covers the blue quad exactly. Its transparent half
    // falls on stage x 70..80 and its opaque half on 80..90, which is why 74 must be black and 85
    // blue.
    pictureMask->setScale(2.5);
    blue->setMask(pictureMask);
    BitmapData shot = frame();
    EXPECT_TRUE(near(at(shot, 40, 40), {255, 0, 0}));
    EXPECT_TRUE(near(at(shot, 15, 15), {0, 0, 0}));
    EXPECT_TRUE(near(at(shot, 60, 35), {0, 0, 0}));
    EXPECT_TRUE(near(at(shot, 85, 80), {0, 0, 255}));
    EXPECT_TRUE(near(at(shot, 74, 80), {0, 0, 0}));

    // Inverted, the mask cuts a hole at stage 30..50 and the rest of the red quad appears. Drawing
    // both objects again also shows that the inversion does not leak into the next mask.
    red->setMaskInverted(true);
    shot = frame();
    EXPECT_TRUE(near(at(shot, 40, 40), {0, 0, 0}));
    EXPECT_TRUE(near(at(shot, 15, 15), {255, 0, 0}));
    EXPECT_TRUE(near(at(shot, 85, 80), {0, 0, 255})) << "the other mask is unaffected";
}

// A render texture's target has the masks' stencil and no depth buffer (nothing draws into a
// target with the depth test): a mask drawn into it still shows only what lies under it.
TEST_F(RenderFixture, AMaskInsideARenderTextureWorksOnAStencilWithoutADepthBuffer) {
    // The quad is never added to the tree; it reaches the screen only through the texture's image,
    // so the mask has to act while the texture is being drawn.
    auto red = std::make_shared<Quad>(30, 30, 0xFF0000);
    auto mask = std::make_shared<Quad>(10, 10);
    mask->setPosition(10, 10);
    red->setMask(mask);
    auto target = std::make_shared<RenderTexture>(32, 32, false);
    target->draw(*red);
    root->addChild(std::make_shared<Image>(target));
    BitmapData shot = frame();
    EXPECT_TRUE(near(at(shot, 15, 15), {255, 0, 0}));
    EXPECT_TRUE(near(at(shot, 5, 5), {0, 0, 0})) << "outside the mask";
    EXPECT_TRUE(near(at(shot, 25, 25), {0, 0, 0})) << "outside the mask";

    ASSERT_NE(target->target(), nullptr);
    // The queries below ask about the framebuffer bound at that moment, so the texture's own
    // target has to be bound first.
    target->target()->bind();
    // The start values are ones the checks reject, so a query that writes nothing cannot pass:
    // GL_NONE is 0, hence -1 for the kind.
    GLint stencilBits = 0, depthKind = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                          &stencilBits);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &depthKind);
    // Bound back before the checks, so that later drawing does not land in the texture.
    RenderTarget::bindBackBuffer();
    EXPECT_EQ(stencilBits, 8);
    EXPECT_EQ(depthKind, GL_NONE) << "no depth buffer beside the stencil";
}

TEST_F(RenderFixture, ClipRectanglesCutDrawingAndNest) {
    auto outer = root->addChild(std::make_shared<Sprite>());
    outer->setPosition(10, 10);
    // In the clipped sprite's own coordinates: with the sprite at (10, 10) this is stage 10..50
    // both ways.
    outer->setClipRect(Rectangle(0, 0, 40, 40));
    auto inner = outer->addChild(std::make_shared<Sprite>());
    // On its own this reaches from stage x 30 to 130 and far above and below the outer clip.
    // Nested, only the overlap may remain, x 30..50 and y 10..50, so a clip that replaced its
    // parent's would let green through at x = 55.
    inner->setClipRect(Rectangle(20, -100, 100, 200));
    inner->addChild(std::make_shared<Quad>(90, 90, 0x00FF00));
    auto sibling = outer->addChild(std::make_shared<Quad>(90, 10, 0xFF0000));
    // Lands at stage y 80..90, where the sample at (40, 85) would be red if the inner clip had
    // ended the outer one too.
    sibling->setY(70);  // outside the outer clip
    BitmapData shot = frame();
    EXPECT_TRUE(near(at(shot, 40, 30), {0, 255, 0}));
    EXPECT_TRUE(near(at(shot, 25, 30), {0, 0, 0})) << "left of the inner clip";
    EXPECT_TRUE(near(at(shot, 55, 30), {0, 0, 0})) << "right of the outer clip";
    EXPECT_TRUE(near(at(shot, 40, 85), {0, 0, 0}));
}

TEST_F(RenderFixture, RenderTexturesKeepOrReplaceTheirContent) {
    auto a = std::make_shared<Quad>(10, 10, 0xFF0000);
    auto b = std::make_shared<Quad>(10, 10, 0x00FF00);
    b->setPosition(20, 20);
    // The last argument is the one difference between the two textures: with true, earlier
    // drawings stay; with false, each separate draw starts from an empty texture.
    auto kept = std::make_shared<RenderTexture>(32, 32, true);
    auto replaced = std::make_shared<RenderTexture>(32, 32, false);
    // Both textures get the same two drawings, red at the top left and then green at (20, 20), so
    // a difference on screen can come only from that argument.
    for (auto& rt : {kept, replaced}) {
        rt->draw(*a);
        rt->draw(*b);
    }
    Matrix m;
    m.translate(0, 20);  // the matrix stands in for the object's own transform
    // The matrix puts the red quad at y 20..30, where nothing was drawn before. The samples at (5,
    // 5) and (25, 25) then show that the bundle also kept the earlier content.
    kept->drawBundled([&] {
        kept->draw(*a, &m);
        kept->draw(*a, &m, 0.5);
    });
    auto left = root->addChild(std::make_shared<Image>(kept));
    auto right = root->addChild(std::make_shared<Image>(replaced));
    // The textures are 32 wide, so the images take x 0..32 and 48..80 and cannot overlap; the
    // offset of 48 returns in the samples.
    right->setX(48);
    BitmapData shot = frame();
    EXPECT_TRUE(near(at(shot, 5, 5), {255, 0, 0}));
    EXPECT_TRUE(near(at(shot, 25, 25), {0, 255, 0}));
    EXPECT_TRUE(near(at(shot, 5, 25), {255, 0, 0}));
    EXPECT_TRUE(near(at(shot, 48 + 5, 5), {0, 0, 0})) << "replaced: the first drawing is gone";
    EXPECT_TRUE(near(at(shot, 48 + 25, 25), {0, 255, 0}));
    // The image is already in the tree and is not touched again: the next frame must show the
    // texture's new content through it.
    kept->clear(0x0000FF, 1);
    shot = frame();
    EXPECT_TRUE(near(at(shot, 5, 5), {0, 0, 255}));
}

TEST_F(RenderFixture, ColourMatrixFilterTransformsEveryPixel) {
    // Pairs a change to the filter's matrix with the same change computed here for one colour. An
    // input of (200, 100, 50) should give (50, 100, 200) when swapped, (55, 155, 205) when
    // inverted and 124 in each channel when grey.
    struct Case {
        const char* name;
        std::function<void(ColorMatrix&)> set;
        std::function<Rgb(Rgb)> expect;
    };
    // The same colour as the quad's 0xC86432 below; the two must be changed together.
    const Rgb input{200, 100, 50};
    std::vector<Case> cases{
        {"swap red and blue",
         [](ColorMatrix& m) { m.setValues({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}); },
         [](Rgb c) { return Rgb{c.b, c.g, c.r}; }},
        {"invert", [](ColorMatrix& m) { m.invert(); }, [](Rgb c) { return Rgb{255 - c.r, 255 - c.g, 255 - c.b}; }},
        {"grey", [](ColorMatrix& m) { m.adjustSaturation(-1); },
         [](Rgb c) {
             int l = int(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b));
             return Rgb{l, l, l};
         }},
        {"hue by a full turn", [](ColorMatrix& m) { m.adjustHue(1); m.adjustHue(1); }, [](Rgb c) { return c; }},
        {"tint fully red", [](ColorMatrix& m) { m.tint(0xFF0000, 1); },
         [](Rgb c) { return Rgb{int(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b)), 0, 0}; }},
    };
    auto source = root->addChild(std::make_shared<Quad>(30, 30, 0xC86432));
    source->setPosition(10, 10);
    for (auto& c : cases) {
        // A new filter for each case, so that no case builds on the matrix the one before it left
        // behind.
        auto filter = std::make_shared<ColorMatrixFilter>();
        c.set(filter->matrix());
        source->setFilter(filter);
        BitmapData shot = frame();
        EXPECT_TRUE(near(at(shot, 25, 25), c.expect(input), 3)) << c.name;
        EXPECT_TRUE(near(at(shot, 60, 60), {0, 0, 0})) << c.name;
    }
    // The statistics are those of the last frame drawn, the one of the final case.
    EXPECT_GE(tree.frameStats().drawCalls, 2) << "the object, then the filter pass";
}

TEST_F(RenderFixture, BlurSpreadsAndGlowSurroundsTheShape) {
    // 8 · 8 white pixels, the 64 units of light that the sum below looks for.
    auto dot = root->addChild(std::make_shared<Quad>(8, 8, 0xFFFFFF));
    dot->setPosition(20, 20);
    dot->setFilter(std::make_shared<BlurFilter>(2, 2));
    auto square = root->addChild(std::make_shared<Quad>(16, 16, 0xFF0000));
    square->setPosition(60, 60);
    square->setFilter(std::make_shared<GlowFilter>(0xFFFF00, 1, 2, 2));
    BitmapData shot = frame();
    double total = 0;
    // The area is wide enough for the blurred dot and ends before the square at 60 and its glow,
    // which would add green of their own.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) total += at(shot, x, y).g;
    EXPECT_NEAR(total / 255.0, 64, 64 * 0.1) << "a blur keeps the amount of light";
    // The corner pixel takes in dark neighbours on two sides, so it can no longer be full white.
    EXPECT_LT(at(shot, 20, 20).g, 200) << "the corner is softened";
    // Three pixels left of the dot's edge at x = 20, where an unfiltered quad would leave black.
    EXPECT_GT(at(shot, 17, 24).g, 5) << "light reaches beyond the edge";
    // Two pixels left of the square. Red alone could be the square blurred; green can only come
    // from the glow, since the square has none.
    Rgb outside = at(shot, 58, 68);
    EXPECT_GT(outside.r, 30);
    EXPECT_GT(outside.g, 30) << "a yellow glow just outside the square";
    EXPECT_TRUE(near(at(shot, 68, 68), {255, 0, 0})) << "the square itself stays";
}

TEST_F(RenderFixture, PixelMaskShowsChildrenWhereTheMaskIsOpaque) {
    auto masked = root->addChild(std::make_shared<PixelMaskDisplayObject>(0.5));
    masked->addChild(std::make_shared<Quad>(40, 40, 0x00FF00));
    masked->setPosition(10, 10);
    auto half = picture(8, 8, [](int x, int) { return x < 4 ? 0x00000000u : 0xFFFFFFFFu; });
    auto mask = std::make_shared<Image>(half);
    // 8 · 5 = 40 pixels, the size of the green quad. The mask lies in the masked object's
    // coordinates, so its transparent half is stage x 10..30 and its opaque half 30..50; the
    // samples at 15 and 45 sit well inside each.
    mask->setScale(5);
    masked->setPixelMask(mask);
    BitmapData shot = frame();
    EXPECT_TRUE(near(at(shot, 15, 30), {0, 0, 0}));
    EXPECT_TRUE(near(at(shot, 45, 30), {0, 255, 0}));
    masked->setInverted(true);
    shot = frame();
    EXPECT_TRUE(near(at(shot, 15, 30), {0, 255, 0}));
    EXPECT_TRUE(near(at(shot, 45, 30), {0, 0, 0}));
}

TEST_F(RenderFixture, Sprite3DTurnsItsChildrenInPerspective) {
    auto s3 = root->addChild(std::make_shared<Sprite3D>());
    s3->setPosition(48, 48);
    auto q = s3->addChild(std::make_shared<Quad>(40, 40, 0xFFFFFF));
    // Centres the quad on the sprite's origin, so that it turns about its own middle and stays on
    // the row that is measured.
    q->setPosition(-20, -20);
    // Measures the lit span on row 48, through the sprite's centre, from the first to the last
    // bright pixel. If none is bright the result is -1 - 96 + 1 = -96, so an empty frame fails
    // both checks.
    auto inkWidth = [&](const BitmapData& b) {
        int left = W, right = -1;
        for (int x = 0; x < W; ++x)
            if (at(b, x, 48).r > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        return right - left + 1;
    };
    EXPECT_NEAR(inkWidth(frame()), 40, 1) << "flat";
    s3->setRotationY(M_PI / 3);
    // 40 · cos 60° = 20. The wider tolerance leaves room for the perspective, which moves the
    // nearer and the farther edge by different amounts.
    EXPECT_NEAR(inkWidth(frame()), 20, 2) << "turned by 60 degrees about y: half as wide";
    EXPECT_FALSE(s3->isFlat());
}

}  // namespace
