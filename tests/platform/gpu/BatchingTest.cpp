// Draw calls: what batches and what breaks a batch; quad batches; context loss.
#include "RenderFixture.h"
#include "platform/display/MovieClip.h"
#include "platform/display/QuadBatch.h"
#include "platform/display/RenderTexture.h"
#include "platform/display/TextField.h"
#include "platform/display/TextureAtlas.h"

using namespace platform;
using namespace rendertest;

namespace {

struct Batching : RenderFixture {
    // Four 8 by 8 cells of plain colour: the left half is red, the right half green, and the lower
    // half adds blue. At (0, 8) that gives 0xFFFF00FF, magenta, which is region "c" below.
    std::shared_ptr<Texture> sheet = picture(16, 16, [](int x, int y) {
        return 0xFF000000u | (x < 8 ? 0xFF0000u : 0x00FF00u) | (y < 8 ? 0 : 0x0000FFu);
    });
    // Has to be declared after the sheet, since members are initialised in order of declaration
    // and the atlas takes the sheet.
    TextureAtlas atlas{sheet, R"(<TextureAtlas><SubTexture name="a" x="0" y="0" width="8" height="8"/>
        <SubTexture name="b" x="8" y="0" width="8" height="8"/><SubTexture name="c" x="0" y="8" width="8" height="8"/>
        </TextureAtlas>)", "sheet"};
};

TEST_F(Batching, AThousandImagesOfOneAtlasInThreeLevelsTakeOneDrawCall) {
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 10; ++i) {
        auto group = root->addChild(std::make_shared<Sprite>());
        group->setPosition(i * 9, 0);
        for (int j = 0; j < 10; ++j) {
            auto row = group->addChild(std::make_shared<Sprite>());
            row->setY(j * 9);
            for (int k = 0; k < 10; ++k) {
                // Neighbours use different regions: for i = 1 and j = 2, k = 3 gives 6 % 3 = 0,
                // region "a", and k = 4 gives "b". The regions lie on one sheet, so this doesn't
                // break the batch.
                auto img = row->addChild(std::make_shared<Image>(atlas.getTexture(names[(i + j + k) % 3])));
                // Scale runs from 0.1 to 1.0 and alpha from 0.5 to 0.95, which shows that neither
                // splits a batch.
                img->setScale(0.1 * (k + 1));
                img->setAlpha(0.5 + 0.05 * k);
            }
        }
    }
    frame();
    EXPECT_EQ(tree.frameStats().drawCalls, 1);
    EXPECT_EQ(tree.frameStats().quads, 1000);
    // Binding the sheet for the first time counts as the one change.
    EXPECT_EQ(tree.frameStats().textureChanges, 1);
}

TEST_F(Batching, AlternationCostsNoMoreCallsThanItDemands) {
    auto other = Texture::fromColor(8, 8, 0xFFFFFFFF);
    const int n = 25;
    for (int i = 0; i < n; ++i) {
        root->addChild(std::make_shared<Image>(sheet));
        root->addChild(std::make_shared<Image>(other));
    }
    frame();
    // The 25 pairs alternate all the way, so no two neighbours share a texture and 50 images take
    // 50 calls.
    EXPECT_EQ(tree.frameStats().drawCalls, 2 * n) << "every switch of texture is one call";

    root->removeChildren(0, -1, true);
    for (int i = 0; i < n; ++i) root->addChild(std::make_shared<Image>(sheet));
    for (int i = 0; i < n; ++i) root->addChild(std::make_shared<Image>(other));
    frame();
    // The same 50 images, now grouped by texture, form two runs. Display order decides the cost,
    // and the renderer doesn't reorder to save calls.
    EXPECT_EQ(tree.frameStats().drawCalls, 2);

    // Blend modes and untextured quads split batches too; a same-texture run with one mode
    // does not.
    root->removeChildren(0, -1, true);
    for (int i = 0; i < 4; ++i) root->addChild(std::make_shared<Image>(sheet))->setBlendMode(i < 2 ? "add" : "normal");
    root->addChild(std::make_shared<Quad>(4, 4));
    root->addChild(std::make_shared<Quad>(4, 4));
    frame();
    // Two images with "add", two with "normal" and two plain quads make three runs.
    EXPECT_EQ(tree.frameStats().drawCalls, 3);
    // The change of blend mode keeps the program; the two changes are to the textured one and then
    // to the untextured one.
    EXPECT_EQ(tree.frameStats().programChanges, 2);
}

TEST_F(Batching, AnEmptyTextFieldDrawsNothingAndKeepsItsNeighboursInOneBatch) {
    root->addChild(std::make_shared<Image>(atlas.getTexture("a")));
    // The field covers both images and sits between them in drawing order, so drawing anything for
    // it would split them.
    auto label = root->addChild(std::make_shared<TextField>(16, 16, "", TextFormat("mini", 12, 0xFFFFFF, "left", "top")));
    root->addChild(std::make_shared<Image>(atlas.getTexture("b")))->setX(8);
    BitmapData shot = frame();
    EXPECT_EQ(tree.frameStats().drawCalls, 1);
    EXPECT_EQ(tree.frameStats().quads, 2);
    EXPECT_TRUE(near(at(shot, 4, 4), {255, 0, 0})) << "the image under the field shows";
    EXPECT_TRUE(near(at(shot, 12, 4), {0, 255, 0}));

    // With a text the field draws its own texture between the two.
    label->setText("A");
    frame();
    // The field's texture interrupts the sheet, so the calls are image, text, image.
    EXPECT_EQ(tree.frameStats().drawCalls, 3);
    label->setText("");
    frame();
    EXPECT_EQ(tree.frameStats().drawCalls, 1) << "emptied again";
}

TEST_F(Batching, QuadBatchDrawsReplaceableQuadsInOneCall) {
    auto batch = root->addChild(std::make_shared<QuadBatch>());
    // This image is not in the display tree. The batch takes over its state at each addQuad, so
    // one object can be moved and added five times.
    Image red(atlas.getTexture("a"));
    red.setSmoothing(false);
    for (int i = 0; i < 5; ++i) {
        red.setPosition(i * 10, 0);
        batch->addQuad(red);
    }
    // Region "c" is magenta, whatever the variable's name says, hence the 255, 0, 255 expected
    // below.
    Image blue(atlas.getTexture("c"));
    blue.setPosition(20, 30);
    blue.setSmoothing(false);
    // Overwrites the third quad in place, so the count stays at five.
    batch->setQuad(2, blue);
    BitmapData shot = frame();
    EXPECT_EQ(tree.frameStats().drawCalls, 1);
    EXPECT_EQ(batch->numQuads(), 5);
    EXPECT_TRUE(near(at(shot, 4, 4), {255, 0, 0}));
    // Quad 2 used to cover x from 20 to 28 at the top, so this point now shows the background.
    EXPECT_TRUE(near(at(shot, 24, 4), {0, 0, 0})) << "quad 2 moved away";
    EXPECT_TRUE(near(at(shot, 24, 34), {255, 0, 255}));
    Rectangle b = batch->getBounds(batch.get());
    // The rightmost quad starts at 40 and is 8 wide, giving 48; the moved one starts at y = 30,
    // giving 38.
    EXPECT_EQ(b, Rectangle(0, 0, 48, 38));
    // A plain quad has no texture, while the batch already holds quads of the atlas.
    Quad plain(4, 4);
    EXPECT_THROW(batch->addQuad(plain), Error) << "one texture per batch";
}

TEST_F(Batching, TexturesComeBackAfterAContextLossAndRenderTexturesAreEmpty) {
    auto img = root->addChild(std::make_shared<Image>(atlas.getTexture("b")));
    img->setScale(2);
    auto rt = std::make_shared<RenderTexture>(16, 16);
    Quad q(16, 16, 0xFFFFFF);
    // Draws into the texture right away. The result comes from the GPU and not from a picture, so
    // nothing can fill it again after a loss.
    rt->draw(q);
    auto shown = root->addChild(std::make_shared<Image>(rt));
    shown->setX(40);
    BitmapData before = frame();
    EXPECT_TRUE(near(at(before, 8, 8), {0, 255, 0}));
    EXPECT_TRUE(near(at(before, 48, 8), {255, 255, 255}));
    int notices = 0;
    tree.addEventListener(DisplayEvents::CONTEXT_CREATED, [&](Event&) { ++notices; });
    gpu->simulateContextLoss();
    // The notice arrives during the simulated loss, before the next frame is drawn.
    EXPECT_EQ(notices, 1);
    BitmapData after = frame();
    EXPECT_TRUE(near(at(after, 8, 8), {0, 255, 0})) << "the atlas texture was uploaded again";
    EXPECT_TRUE(near(at(after, 48, 8), {0, 0, 0})) << "render texture content is lost";
}

// A loaded texture keeps a CPU copy of its pixels only where the context can be lost: on a
// desktop context the copy would only cost memory, and the picture is still drawn.
TEST(TextureCopies, ALoadedTextureKeepsItsPixelsOnlyWhereTheContextCanBeLost) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    struct Case {
        bool lossPossible, keepOption, kept;
    };
    // Pixels are kept only if the context can be lost and the option asks for it; either one alone
    // is not enough.
    for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false}}) {
        SCOPED_TRACE(std::string("loss possible ") + (c.lossPossible ? "yes" : "no") + ", keep option " +
                     (c.keepOption ? "yes" : "no"));
        auto gpu = GpuContext::createHeadless(16, 16);
        gpu->setContextLossPossible(c.lossPossible);
        TextureOptions options;
        options.keepDataForRestore = c.keepOption;
        BitmapData png(8, 8, 0xFF00FF00u);
        auto loaded = Texture::fromPngBytes(png.encodePng(), options, "green.png");
        auto* root = loaded->root();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->keepsPixels(), c.kept);
        auto stage = std::make_shared<Sprite>();
        DisplayTree tree(gpu.get(), stage, Rectangle(0, 0, 16, 16));
        tree.start();
        stage->addChild(std::make_shared<Image>(loaded));
        // This tree shares its context, so the test clears the back buffer itself before each
        // frame.
        gpu->clear(0, 0, 0, 1);
        tree.nextFrame();
        EXPECT_EQ(gpu->readBackBuffer().getPixel32(4, 4), 0xFF00FF00u) << "the picture is on the GPU either way";
        gpu->simulateContextLoss();
        gpu->clear(0, 0, 0, 1);
        tree.nextFrame();
        // Without a copy the texture has nothing to show on the new context, so the black of the
        // clear remains.
        EXPECT_EQ(gpu->readBackBuffer().getPixel32(4, 4), c.kept ? 0xFF00FF00u : 0xFF000000u)
            << "only a kept copy fills the texture of a new context";
    }
}

// A decoded picture is premultiplied where it is on its way up; a picture lent to the texture
// is left as it was. Both draw the same half-transparent red, and on a context that can be lost
// both keep the premultiplied pixels that fill the new context's texture.
TEST(TextureCopies, APictureGivenAwayAndOneLentUploadAndKeepTheSamePremultipliedPixels) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    auto gpu = GpuContext::createHeadless(16, 16);
    gpu->setContextLossPossible(true);
    // The colour is straight: alpha is 0x80, or 128, while red stays at the full 255.
    // Premultiplied, red becomes 255 * 128 / 255 = 128, the value expected over black below.
    const BitmapData straight(8, 8, 0x80FF0000u);
    ASSERT_FALSE(straight.premultiplied());
    auto given = Texture::fromPngBytes(straight.encodePng(), {}, "red.png");
    auto lent = Texture::fromBitmapData(straight);
    EXPECT_FALSE(straight.premultiplied()) << "the lent picture is not changed";
    EXPECT_EQ(straight.getPixel32(2, 2), 0x80FF0000u);
    auto stage = std::make_shared<Sprite>();
    DisplayTree tree(gpu.get(), stage, Rectangle(0, 0, 16, 16));
    tree.start();
    stage->addChild(std::make_shared<Image>(given));
    stage->addChild(std::make_shared<Image>(lent))->setX(8);
    auto draw = [&] {
        gpu->clear(0, 0, 0, 1);
        tree.nextFrame();
        return gpu->readBackBuffer();
    };
    // The loss comes at the end of the first pass, so the second pass draws from the pixels that
    // were kept.
    for (const char* when : {"first upload", "after a context loss"}) {
        SCOPED_TRACE(when);
        const BitmapData shown = draw();
        const std::uint32_t red = shown.getPixel32(4, 4);
        // The lent picture is drawn from x = 8 to 16, so this is its middle. The match is exact
        // because both ways must round alike.
        EXPECT_EQ(shown.getPixel32(12, 4), red);
        EXPECT_NEAR(static_cast<int>((red >> 16) & 0xFF), 128, 2) << "half of the red over black";
        EXPECT_EQ(red & 0xFFFF, 0u);
        gpu->simulateContextLoss();
    }
}

}  // namespace

namespace {

// A tree that does not share the context clears to its stage colour and presents by itself on
// the loop's frames; a playing clip moves on with them.
TEST(OwnContextTree, DrivesItselfOnTheLoopsFrames) {
    // With the manual clock, frames happen only when the test advances them, so the counts below
    // are exact.
    EventLoop loop{EventLoop::ClockMode::Manual};
    auto gpu = GpuContext::createHeadless(32, 32);
    auto root = std::make_shared<Sprite>();
    DisplayTree tree(gpu.get(), root, Rectangle(0, 0, 32, 32), false);
    tree.stage()->setColor(0x0000FF);
    std::vector<std::shared_ptr<Texture>> frames{Texture::fromColor(8, 8, 0xFFFF0000), Texture::fromColor(8, 8, 0xFF00FF00)};
    auto clip = root->addChild(std::make_shared<MovieClip>(frames, 30));
    clip->play();
    tree.start();
    loop.advanceFrames(1);
    EXPECT_EQ(gpu->presentCount(), 1u);
    // Drops the alpha byte so that colours compare as plain RGB.
    auto rgb = [&](int x, int y) { return gpu->readBackBuffer().getPixel32(x, y) & 0xFFFFFF; };
    // The clip covers just the first 8 by 8 pixels, so this point shows the stage colour.
    EXPECT_EQ(rgb(20, 20), 0x0000FFu);
    // One loop frame is a sixtieth of a second, and a clip frame lasts a thirtieth. After three
    // loop frames 0.05 seconds have passed, which lies between 0.033 and 0.067, the span of the
    // second picture.
    EXPECT_EQ(clip->currentFrame(), 0);
    loop.advanceFrames(2);  // a twentieth of a second in all: the 30 fps clip shows its second frame
    EXPECT_EQ(clip->currentFrame(), 1);
    tree.stop();
    loop.advanceFrames(1);
    // One frame and then two more were presented, and the advance after stop() added none.
    EXPECT_EQ(gpu->presentCount(), 3u) << "a stopped tree draws nothing";
}

}  // namespace
