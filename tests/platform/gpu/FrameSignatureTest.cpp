// A tree's signature: a walk that draws nothing and tells whether the next frame would draw the
// same pixels as the last.
#include "RenderFixture.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/RenderTexture.h"
#include "platform/display/TextField.h"

using namespace platform;
using namespace rendertest;

namespace {

struct FrameSignature : RenderFixture {
    std::shared_ptr<Texture> red = Texture::fromColor(8, 8, 0xFFFF0000);
    std::shared_ptr<Texture> blue = Texture::fromColor(8, 8, 0xFF0000FF);
    std::shared_ptr<Sprite> group = root->addChild(std::make_shared<Sprite>());
    std::shared_ptr<Image> image = group->addChild(std::make_shared<Image>(red));
    std::shared_ptr<Quad> quad = group->addChild(std::make_shared<Quad>(10, 10, 0x00FF00));
    std::shared_ptr<TextField> label = root->addChild(std::make_shared<TextField>(60, 20, "score"));

    FrameSignature() { quad->setPosition(20, 20); }
    std::uint64_t signature() {
        auto s = tree.signature(nullptr, nullptr);
        EXPECT_TRUE(s.has_value()) << "a plain tree is signed";
        return s.value_or(0);
    }
};

TEST_F(FrameSignature, AWalkDrawsNothingAndRepeatsItselfUntilSomethingVisibleChanges) {
    const BitmapData before = frame(0x202020);
    const std::uint64_t first = signature();
    const std::uint64_t revision = GpuTexture::contentRevision();
    EXPECT_EQ(signature(), first) << "nothing changed";
    EXPECT_EQ(GpuTexture::contentRevision(), revision) << "a walk of what was drawn uploads and draws into nothing";
    EXPECT_TRUE(gpu->readBackBuffer().pixels() == before.pixels()) << "the back buffer is untouched";
    frame(0x202020);
    EXPECT_EQ(signature(), first) << "drawing it does not change it";

    // Every change that shows, and its undoing.
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    const Case cases[] = {
        {"moved", [&] { quad->setX(21); }, [&] { quad->setX(20); }},
        {"parent moved", [&] { group->setY(1); }, [&] { group->setY(0); }},
        {"colour", [&] { quad->setColor(0x00FF01); }, [&] { quad->setColor(0x00FF00); }},
        {"alpha", [&] { group->setAlpha(0.5); }, [&] { group->setAlpha(1); }},
        {"hidden", [&] { image->setVisible(false); }, [&] { image->setVisible(true); }},
        {"texture", [&] { image->setTexture(blue); }, [&] { image->setTexture(red); }},
        {"blend mode", [&] { quad->setBlendMode(BlendMode::ADD); }, [&] { quad->setBlendMode(BlendMode::AUTO); }},
        {"order", [&] { group->swapChildren(image.get(), quad.get()); }, [&] { group->swapChildren(image.get(), quad.get()); }},
        {"clip", [&] { group->setClipRect(Rectangle(0, 0, 25, 25)); }, [&] { group->setClipRect(std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_NE(signature(), first);
        c.undo();
        EXPECT_EQ(signature(), first);
    }

    // A new text makes a new picture of it: the walk sees another picture.
    label->setText("score 1");
    const std::uint64_t text = signature();
    EXPECT_NE(text, first);
    EXPECT_EQ(signature(), text);

    // Pixels drawn into a picture the tree shows change what it shows, geometry alike.
    auto target = std::make_shared<RenderTexture>(8, 8, true);
    image->setTexture(target);
    const std::uint64_t empty = signature();
    target->draw(*std::make_shared<Quad>(4, 4, 0xFFFFFF));
    EXPECT_NE(signature(), empty);
}

TEST_F(FrameSignature, APartOfTheTreeIsSignedAsItWouldBeDrawn) {
    // From the image on: the group's image and quad, and the label; until the quad: the image.
    const auto fromImage = tree.signature(image.get(), nullptr);
    const auto untilQuad = tree.signature(nullptr, quad.get());
    ASSERT_TRUE(fromImage && untilQuad);
    EXPECT_NE(*fromImage, *untilQuad);
    label->setX(5);
    EXPECT_NE(tree.signature(image.get(), nullptr), fromImage) << "the label is in the first part";
    EXPECT_EQ(tree.signature(nullptr, quad.get()), untilQuad) << "but not in the second";
}

TEST_F(FrameSignature, WhatAWalkCannotSumUpLeavesTheFrameUnsigned) {
    frame();
    // A filter draws through textures of its own, a mask through the stencil.
    quad->setFilter(std::make_shared<ColorMatrixFilter>());
    EXPECT_FALSE(tree.signature(nullptr, nullptr).has_value()) << "filter";
    EXPECT_TRUE(tree.signature(nullptr, quad.get()).has_value()) << "a part without it is signed";
    quad->setFilter(nullptr);
    image->setMask(std::make_shared<Quad>(4, 4));
    EXPECT_FALSE(tree.signature(nullptr, nullptr).has_value()) << "mask";
    image->setMask(nullptr);
    EXPECT_TRUE(tree.signature(nullptr, nullptr).has_value());

    // A tree that does not draw is not signed either.
    tree.stop();
    EXPECT_FALSE(tree.signature(nullptr, nullptr).has_value()) << "stopped";
    tree.start();

    // And after all of it the tree still draws as it did.
    const BitmapData b = frame();
    EXPECT_TRUE(near(at(b, 25, 25), {0, 255, 0}));
    EXPECT_TRUE(near(at(b, 4, 4), {255, 0, 0}));
}

}  // namespace
