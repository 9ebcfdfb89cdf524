#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/Texture.h"
#include "display/ScrollImage.h"

using namespace rabbit;

namespace {

// The texture shift (left u, top v) and the span of the coordinates.
struct Coords {
    double left, top, spanU, spanV;
};
Coords coordsOf(const ScrollImage& image) {
    return {image.texCoords(0).x, image.texCoords(0).y, image.texCoords(1).x - image.texCoords(0).x,
            image.texCoords(2).y - image.texCoords(0).y};
}

TEST(ScrollImageTest, RepeatsTheTextureOverItsSizeAndShiftsByWholeAndFractionalTextures) {
    ScrollImage image(platform::Texture::fromColor(64, 32), 256, 96);  // 4 × 3 repeats
    EXPECT_DOUBLE_EQ(image.width(), 256);
    EXPECT_DOUBLE_EQ(image.height(), 96);
    Coords c = coordsOf(image);
    EXPECT_DOUBLE_EQ(c.left, 0);
    EXPECT_DOUBLE_EQ(c.spanU, 4);
    EXPECT_DOUBLE_EQ(c.spanV, 3);
    // The corners: top-right keeps the top v, bottom-left the left u.
    EXPECT_DOUBLE_EQ(image.texCoords(1).y, image.texCoords(0).y);
    EXPECT_DOUBLE_EQ(image.texCoords(2).x, image.texCoords(0).x);
    EXPECT_DOUBLE_EQ(image.texCoords(3).x, image.texCoords(1).x);
    EXPECT_DOUBLE_EQ(image.texCoords(3).y, image.texCoords(2).y);

    struct Case {
        double vx, vy;       // the scroll
        double left, top;    // the texture shift after it, wrapped within one texture
    };
    for (Case k : {Case{0.25, 0, 0.25, 0}, Case{0.5, 0.5, 0.75, 0.5}, Case{0.5, 0, 0.25, 0.5}, Case{-50, 0, 0.25, 0.5},
                   Case{-0.5, -1.25, 0.75, 0.25}}) {
        image.scroll(k.vx, k.vy);
        c = coordsOf(image);
        EXPECT_NEAR(c.left, k.left, 1e-9) << k.vx;
        EXPECT_NEAR(c.top, k.top, 1e-9) << k.vy;
        EXPECT_NEAR(c.spanU, 4, 1e-9);
        EXPECT_NEAR(c.spanV, 3, 1e-9);
        EXPECT_GE(image.uvScrollX(), 0);
        EXPECT_LT(image.uvScrollX(), 0.25);  // one texture of four
    }
    image.setUvScrollX(0.3);  // past one texture: wrapped
    EXPECT_NEAR(image.uvScrollX(), 0.05, 1e-12);
    image.setUvScrollY(-0.1);
    EXPECT_NEAR(image.uvScrollY(), 1.0 / 3 - 0.1, 1e-12);
}

}  // namespace
