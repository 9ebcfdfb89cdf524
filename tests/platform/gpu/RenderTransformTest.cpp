// Transforms, alpha, tint and atlas pivots, compared with pixels computed here.
#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "platform/display/TextureAtlas.h"
#include "platform/ui/SlicedImage.h"

using namespace platform;
using namespace rendertest;

namespace {

// The 8 × 8 test picture: four quadrants of distinct colours.
constexpr std::uint32_t QUADRANT[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
// Row counts 2 and column 1: (5, 2) gives index 1, green, and (5, 6) gives 3, yellow. Points
// outside the picture get a colour too, so callers check the bounds themselves.
std::uint32_t quadrantAt(double u, double v) { return QUADRANT[(v >= 4 ? 2 : 0) + (u >= 4 ? 1 : 0)]; }

// The initialisers below rely on this field order. Angles are in radians.
struct Pose {
    const char* name;
    double x, y, pivotX, pivotY, scaleX, scaleY, rotation, skewX, skewY;
};

// The object-to-stage transform written out here on its own: pivot, scale, skew, rotate, move.
Point forward(const Pose& p, double u, double v) {
    // The pivot is taken off before scaling, so it is in texels and lands exactly on (x, y). In
    // "pivotScale" the corner (8, 8) becomes (4 · 5, 4 · 3) = (20, 12) and ends at (68, 60).
    double qx = (u - p.pivotX) * p.scaleX, qy = (v - p.pivotY) * p.scaleY;
    // skewY turns the x axis and skewX the y axis, each on its own; with both at zero the point
    // passes unchanged. Rotation has to follow, since swapping the two steps gives another picture
    // when both are set.
    double sx = qx * std::cos(p.skewY) - qy * std::sin(p.skewX);
    double sy = qx * std::sin(p.skewY) + qy * std::cos(p.skewX);
    double c = std::cos(p.rotation), s = std::sin(p.rotation);
    return {p.x + sx * c - sy * s, p.y + sx * s + sy * c};
}

class TransformTest : public RenderFixture, public ::testing::WithParamInterface<Pose> {};

TEST_P(TransformTest, PixelsFollowTheTransform) {
    const Pose& pose = GetParam();
    auto texture = picture(8, 8, [](int x, int y) { return quadrantAt(x, y); });
    auto image = root->addChild(std::make_shared<Image>(texture));
    // Without smoothing a pixel takes the colour of one texel, so it can be compared with a pure
    // quadrant colour right up to the margin.
    image->setSmoothing(false);
    image->setPosition(pose.x, pose.y);
    image->setPivot(pose.pivotX, pose.pivotY);
    image->setScale(pose.scaleX, pose.scaleY);
    image->setRotation(pose.rotation);
    image->setSkewX(pose.skewX);
    image->setSkewY(pose.skewY);
    BitmapData shot = frame();

    // Invert the forward map numerically: solve for (u, v) from the images of the axes.
    Point o = forward(pose, 0, 0), ex = forward(pose, 1, 0) - o, ey = forward(pose, 0, 1) - o;
    // The signed area of one texel in pixels. It is negative for a mirrored pose, -16 for
    // "negativeScale", which the division below handles; only zero, a picture squashed to a line,
    // cannot be inverted.
    double det = ex.x * ey.y - ex.y * ey.x;
    ASSERT_NE(det, 0);
    // The shorter side of a texel on screen decides how many texels a pixel's rounding can be off
    // by.
    double texelPixels = std::min(std::hypot(ex.x, ex.y), std::hypot(ey.x, ey.y));
    // The margin is in texels: 0.8 when a texel is one pixel, about 0.24 when it is four. The
    // lower bound of 0.5 keeps it from growing past 1.55 for tiny pictures.
    double margin = 0.75 / std::max(0.5, texelPixels) + 0.05;
    int checked = 0, inside = 0;
    for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px) {
            // Pixels are sampled at their centres, hence the half.
            double cx = px + 0.5 - o.x, cy = py + 0.5 - o.y;
            // Cramer's rule for the two axis vectors, giving the texel position this pixel shows.
            double u = (cx * ey.y - cy * ey.x) / det, v = (cy * ex.x - cx * ex.y) / det;
            // The lines at 0, 4 and 8 are the outer edges and the borders between quadrants. There
            // rounding alone decides the colour, so such pixels are skipped.
            auto nearLine = [&](double t) {
                return std::fabs(t) < margin || std::fabs(t - 4) < margin || std::fabs(t - 8) < margin;
            };
            if (nearLine(u) || nearLine(v)) continue;
            bool in = u > 0 && u < 8 && v > 0 && v < 8;
            Rgb want = in ? rgbOf(quadrantAt(u, v)) : Rgb{0, 0, 0};
            ASSERT_TRUE(near(at(shot, px, py), want)) << pose.name << " pixel " << px << "," << py << " (u " << u
                                                      << ", v " << v << ")";
            ++checked;
            inside += in;
        }
    // Keeps the test from passing on background alone. "translate" just reaches the limit: with a
    // margin of 0.8 only the centres 1.5, 2.5, 5.5 and 6.5 count on each axis, 4 · 4 = 16.
    EXPECT_GE(inside, 16) << "the picture must be on screen";
    EXPECT_GT(checked, W * H / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, TransformTest,
    ::testing::Values(Pose{"translate", 10, 20, 0, 0, 1, 1, 0, 0, 0}, Pose{"pivotScale", 48, 48, 4, 4, 5, 3, 0, 0, 0},
                      Pose{"negativeScale", 50, 40, 0, 0, -4, 4, 0, 0, 0},
                      Pose{"rotation", 48, 48, 4, 4, 4, 4, M_PI / 6, 0, 0},
                      Pose{"skew", 30, 20, 0, 0, 4, 4, 0, 0.4, -0.3},
                      Pose{"everything", 50, 50, 2, 6, -3, 5, 2.0, 0.2, 0.1}),
    [](const ::testing::TestParamInfo<Pose>& info) { return std::string(info.param.name); });

TEST_F(RenderFixture, AlphaTintAndVertexColoursMultiply) {
    auto white = Texture::fromColor(20, 20, 0xFFFFFFFF);
    auto tinted = root->addChild(std::make_shared<Image>(white));
    // The texture is white, so the product is the tint itself: red 0x33 is 51, halved by the alpha
    // and rounded to 26.
    tinted->setColor(0x336699);
    tinted->setAlpha(0.5);
    auto nested = root->addChild(std::make_shared<Sprite>());
    nested->setAlpha(0.5);
    auto quad = nested->addChild(std::make_shared<Quad>(20, 20, 0xFF8040));
    quad->setX(40);
    quad->setAlpha(0.5);  // 0.25 in all
    auto corners = root->addChild(std::make_shared<Quad>(20, 20, 0xFFFFFF));
    corners->setY(40);
    // Vertex 0 is the top left corner and vertex 3 the bottom right, as the samples at (0, 40) and
    // (19, 59) expect. Colours blend across the quad, so the checks are bounds and not exact
    // values.
    corners->setVertexColor(0, 0xFF0000);
    corners->setVertexAlpha(3, 0.0);
    BitmapData shot = frame();
    EXPECT_TRUE(near(at(shot, 10, 10), {int(0x33 * 0.5 + 0.5), int(0x66 * 0.5 + 0.5), int(0x99 * 0.5 + 0.5)}));
    EXPECT_TRUE(near(at(shot, 50, 10), {int(255 * 0.25 + 0.5), int(0x80 * 0.25 + 0.5), int(0x40 * 0.25 + 0.5)}));
    // Near vertex 0 the colour is red, near the transparent vertex 3 almost nothing is drawn.
    Rgb c0 = at(shot, 0, 40), c3 = at(shot, 19, 59);
    EXPECT_GT(c0.r, 230);
    EXPECT_LT(c0.g, 40);
    EXPECT_LT(c3.r + c3.g + c3.b, 60);
}

TEST_F(RenderFixture, AtlasSubTextureDrawsItsRegionAroundItsPivot) {
    // Green touches red on its left and blue below, so a region read one texel too far would show
    // as a wrong colour.
    auto sheet = picture(16, 16, [](int x, int y) -> std::uint32_t {
        if (y >= 8) return 0xFF0000FF;
        return x < 8 ? 0xFFFF0000 : 0xFF00FF00;
    });
    const char* xml = R"(<TextureAtlas imagePath="sheet.png">
        <SubTexture name="red" x="0" y="0" width="8" height="8"/>
        <SubTexture name="green" x="8" y="0" width="8" height="8" pivotX="2" pivotY="3"/>
        <SubTexture name="blue" x="0" y="8" width="16" height="8"/>
    </TextureAtlas>)";
    TextureAtlas atlas(sheet, xml, "sheet");
    auto green = atlas.getTexture("green");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->width(), 8);
    auto image = root->addChild(std::make_shared<Image>(green));
    image->setSmoothing(false);
    // Dereferenced without a check: "green" is the entry that states a pivot in the XML above.
    Point pivot = *atlas.getPivot("green");
    image->setPivot(pivot.x, pivot.y);
    image->setPosition(40, 40);
    image->setScale(3);
    BitmapData shot = frame();
    // The region spans (40 - 2·3, 40 - 3·3) to 24 pixels further, all green, nothing of the
    // neighbouring regions.
    for (int y = 31; y < 31 + 24; ++y)
        for (int x = 34; x < 34 + 24; ++x) ASSERT_TRUE(near(at(shot, x, y), {0, 255, 0})) << x << "," << y;
    // One pixel beyond each side in turn: left, right, top and bottom.
    EXPECT_TRUE(near(at(shot, 33, 40), {0, 0, 0}));
    EXPECT_TRUE(near(at(shot, 58, 40), {0, 0, 0}));
    EXPECT_TRUE(near(at(shot, 40, 30), {0, 0, 0}));
    EXPECT_TRUE(near(at(shot, 40, 55), {0, 0, 0}));
}

}  // namespace

namespace {

// A 9 × 9 texture of 3 × 3 blocks, one colour each; the centre block is the stretchable part.
TEST_F(RenderFixture, NineSliceStretchesOnlyTheMiddleBands) {
    const std::uint32_t colors[9] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF,
                                     0xFFFF00FF, 0xFF800000, 0xFF008000, 0xFF000080};
    // Whole-number division finds the block: the pixel (7, 4) gives 1 · 3 + 2 = 5.
    auto texture = picture(9, 9, [&](int x, int y) { return colors[(y / 3) * 3 + x / 3]; });
    auto image = root->addChild(std::make_shared<Scale9Image>(texture, Rectangle(3, 3, 3, 3)));
    image->setSmoothing(false);
    image->setPosition(10, 10);
    // The corners keep their 3 pixels, so the middle bands take the rest: 60 - 6 = 54 across and
    // 30 - 6 = 24 down.
    image->setSize(60, 30);
    BitmapData shot = frame();
    // Columns land at 10..13, 13..67, 67..70; rows at 10..13, 13..37, 37..40.
    const int xs[3] = {11, 40, 68}, ys[3] = {11, 25, 38};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(near(at(shot, xs[c], ys[r]), rgbOf(colors[r * 3 + c]))) << "slice " << r << "," << c;
    EXPECT_TRUE(near(at(shot, 14, 11), rgbOf(colors[1]))) << "the top band starts right after the corner";
    EXPECT_TRUE(near(at(shot, 12, 11), rgbOf(colors[0])));
    EXPECT_TRUE(near(at(shot, 71, 20), {0, 0, 0}));
    EXPECT_EQ(tree.frameStats().drawCalls, 1) << "nine slices, one batch";
}

}  // namespace
