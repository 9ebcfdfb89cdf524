/*
 * Checks the GPU layer by drawing with plain GL calls and reading pixels back as ARGB numbers. The
 * headless tests each get a fresh 64x48 context and an event loop that moves when drained, so a
 * test decides when queued notices arrive. Textures, buffers and programs are then taken through a
 * simulated context loss, where each comes back in its own way: by callback, by a new upload or by
 * compiling on use. The remaining tests cover bitmaps without a context, and a window whose SDL
 * events must come out of the loop as runtime notices.
 */
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuBuffer.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuTexture.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/RenderTarget.h"
#include "platform/runtime/EventLoop.h"
#include "support/TestSupport.h"
#include "support/gpu/SdlEvents.h"

using namespace platform;
using testsupport::SdlEvents;

namespace {

constexpr int W = 64;
constexpr int H = 48;

std::uint32_t argbAt(const BitmapData& b, int x, int y) { return b.getPixel32(x, y); }

// The order of the members matters: the loop exists before the context is created, and the context
// is destroyed before the loop.
struct HeadlessTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::unique_ptr<GpuContext> gpu = GpuContext::createHeadless(W, H);
};

TEST_F(HeadlessTest, ClearsReadsBackAndWritesAScreenshot) {
    EXPECT_TRUE(gpu->isHeadless());
    EXPECT_EQ(gpu->backBufferWidth(), W);
    EXPECT_EQ(gpu->backBufferHeight(), H);
    EXPECT_EQ(GpuContext::current(), gpu.get());
    gpu->clear(1, 0, 0, 1);
    // A green band across the top 10 rows, drawn with a scissor in top-down coordinates.
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so a band of 10 rows at the top starts at 48 - 10 = 38.
    glScissor(0, H - 10, W, 10);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor limits later clears too, so it must not stay on.
    glDisable(GL_SCISSOR_TEST);

    BitmapData back = gpu->readBackBuffer();
    ASSERT_EQ(back.width(), W);
    EXPECT_EQ(argbAt(back, 5, 2), 0xFF00FF00u) << "row 0 of the read-back is the top of the picture";
    EXPECT_EQ(argbAt(back, 5, 30), 0xFFFF0000u);
    // The part starts at row 8, so its row 1 is picture row 9, the last green one, and its row 2
    // is row 10, the first red one.
    BitmapData part = gpu->readPixels(4, 8, 3, 4);
    EXPECT_EQ(argbAt(part, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(argbAt(part, 0, 2), 0xFFFF0000u);

    testsupport::TempDir dir;
    std::string path = (dir / "shot.png").string();
    gpu->screenshot(path);
    // Decoding the file again shows that the picture was also written top row first.
    BitmapData again = BitmapData::decodePng(testsupport::readFile(path), "shot.png");
    EXPECT_EQ(again.width(), W);
    EXPECT_EQ(argbAt(again, 5, 2), 0xFF00FF00u);
    EXPECT_EQ(argbAt(again, 5, 40), 0xFFFF0000u);
    gpu->present();
    EXPECT_EQ(gpu->presentCount(), 1u);
}

TEST_F(HeadlessTest, CreationNoticeComesOnALaterTurn) {
    int created = 0;
    // The context already exists here, yet this listener still hears of its creation, because the
    // notice waits in the loop until drain().
    gpu->addEventListener(GpuContext::CONTEXT_CREATED, [&](Event&) { ++created; });
    EXPECT_EQ(created, 0);
    loop.drain();
    EXPECT_EQ(created, 1);
}

TEST_F(HeadlessTest, ALostContextRebuildsListeningResourcesAndAnnouncesBothEdges) {
    // Delivers the pending creation notice before anyone listens; otherwise a later drain could
    // add a second "created" to the list.
    loop.drain();
    std::vector<std::string> notices;
    gpu->addEventListener(GpuContext::CONTEXT_LOST, [&](Event&) { notices.push_back("lost"); });
    gpu->addEventListener(GpuContext::CONTEXT_CREATED, [&](Event&) {
        // Records whether the context is usable at the moment of the notice, since listeners may
        // want to rebuild their resources right there.
        notices.push_back(gpu->available() ? "created" : "created-but-unavailable");
    });
    GpuTexture texture(4, 4);
    std::vector<std::uint8_t> blue(4 * 4 * 4);
    // Bytes are in RGBA order, so offsets 2 and 3 make opaque blue.
    for (std::size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    texture.uploadPixels(blue.data());
    int restored = 0;
    // The owner of the pixels supplies them again after a loss; the counter shows that this
    // happens once per loss.
    texture.onRestore = [&] {
        ++restored;
        texture.uploadPixels(blue.data());
    };
    Program program("layout(location=0) in vec2 p; void main(){ gl_Position = vec4(p, 0.0, 1.0); }",
                    "out vec4 c; void main(){ c = vec4(1.0, 1.0, 0.0, 1.0); }", "yellow");
    // No activate() has run yet, so asking for the id is enough to have the program built.
    unsigned before = program.id();
    EXPECT_NE(before, 0u);
    GpuBuffer buffer(GpuBuffer::Kind::Vertex);
    // Four corners of clip space in strip order, which cover the whole back buffer.
    float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    buffer.upload(quad, sizeof quad);
    EXPECT_FALSE(buffer.lost());

    std::uint64_t generation = gpu->generation();
    gpu->simulateContextLoss();
    // There is no drain() in between: unlike the first creation notice, both of these arrive
    // within simulateContextLoss().
    EXPECT_EQ(notices, (std::vector<std::string>{"lost", "created"}));
    EXPECT_EQ(gpu->generation(), generation + 1);
    EXPECT_EQ(restored, 1);
    // A buffer has no restore callback here. It reports the loss and its user uploads again, as is
    // done before the draw below.
    EXPECT_TRUE(buffer.lost()) << "buffer content is gone with the old context";

    // The program compiles again on first use and draws on the new context.
    buffer.upload(quad, sizeof quad);
    // Black first, so that yellow in the read-back can come from this draw alone.
    gpu->clear(0, 0, 0, 1);
    program.activate();
    buffer.bind();
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    EXPECT_EQ(argbAt(gpu->readBackBuffer(), 10, 10), 0xFFFFFF00u);

    // The restored texture holds its content again: copy it into a render target and read it.
    GpuTexture target(4, 4);
    RenderTarget rt(target);
    rt.bind();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    // glReadPixels reads from the framebuffer bound for reading, so attaching the texture to this
    // one gives its own first pixel.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(), 0);
    std::uint8_t px[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glDeleteFramebuffers(1, &fbo);
    // Deleting a bound framebuffer resets that binding to 0, and rt is still bound for drawing, so
    // the back buffer is bound again explicitly.
    RenderTarget::bindBackBuffer();
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[3], 255);
}

// Textures may be made or filled between binding one and drawing with it. If that changed the
// binding, the draw would silently use the wrong picture.
TEST_F(HeadlessTest, MakingOrFillingATextureLeavesTheBoundTextureBound) {
    GpuTexture drawn(4, 4);
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
    drawn.uploadPixels(pixels.data());
    drawn.bind(0, true, false);
    // GL answers for the active texture unit, so the assertion below also confirms that unit 0 is
    // the active one.
    auto bound = [] {
        GLint id = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &id);
        return static_cast<unsigned>(id);
    };
    ASSERT_EQ(bound(), drawn.id());

    GpuTexture made(8, 8, true);
    EXPECT_NE(made.id(), 0u);
    EXPECT_EQ(bound(), drawn.id()) << "making";
    std::vector<std::uint8_t> big(8 * 8 * 4, 128);
    made.uploadPixels(big.data());
    EXPECT_EQ(bound(), drawn.id()) << "uploading";
    made.uploadSubImage(1, 1, 2, 2, big.data());
    EXPECT_EQ(bound(), drawn.id()) << "uploading a part";
    made.generateMipmaps();
    EXPECT_EQ(bound(), drawn.id()) << "making mipmaps";
}

TEST_F(HeadlessTest, ABrokenShaderIsAClearErrorNamingTheProgram) {
    // Constructed outside the try block: bad source must not throw here but at the first
    // activate().
    Program broken("void main(){ gl_Position = vec4(0.0); }", "out vec4 c; void main(){ c = undefinedThing; }",
                   "brokenOne");
    try {
        broken.activate();
        FAIL() << "expected a ShaderError";
    } catch (const Error& e) {
        EXPECT_EQ(e.name(), "ShaderError");
        EXPECT_NE(e.message().find("brokenOne"), std::string::npos) << e.message();
    }
}

TEST_F(HeadlessTest, ResizingTheHeadlessBackBufferKeepsTheContext) {
    gpu->resizeBackBuffer(20, 10);
    EXPECT_EQ(gpu->backBufferWidth(), 20);
    gpu->clear(0, 0, 1, 1);
    BitmapData b = gpu->readBackBuffer();
    EXPECT_EQ(b.height(), 10);
    // (19, 9) is the last pixel of the new 20x10 size, so the clear reached all the way to the
    // corner.
    EXPECT_EQ(argbAt(b, 19, 9), 0xFF0000FFu);
}

TEST(BitmapData, CorruptPngNamesTheAsset) {
    // One input fails at the signature, the other after a valid one. The length counts 8 signature
    // bytes plus 22 of text, and has to follow if the text changes.
    for (std::string bytes : {std::string("not a png"), std::string("\x89PNG\r\n\x1a\nbroken-after-signature", 30)}) {
        try {
            BitmapData::decodePng(bytes, "UI_BROKEN.png");
            FAIL() << "expected an error";
        } catch (const Error& e) {
            EXPECT_EQ(e.name(), "ImageDecodeError");
            EXPECT_NE(e.message().find("UI_BROKEN.png"), std::string::npos) << e.message();
        }
    }
}

TEST(BitmapData, PngRoundTripKeepsStraightAlpha) {
    BitmapData b(3, 2, 0x80FF0000u);
    b.setPixel32(2, 1, 0xFF123456u);
    BitmapData back = BitmapData::decodePng(b.encodePng(), "roundtrip");
    EXPECT_EQ(back.getPixel32(0, 0), 0x80FF0000u);
    EXPECT_EQ(back.getPixel32(2, 1), 0xFF123456u);
    b.premultiply();
    // Red 255 at alpha 128 becomes 255 * 128 / 255 = 128, or 0x80.
    EXPECT_EQ(b.getPixel32(0, 0), 0x80800000u);
    BitmapData fromPremultiplied = BitmapData::decodePng(b.encodePng(), "roundtrip");
    // The bitmap remembers that it is premultiplied, and encoding divides the alpha out again: 128
    // * 255 / 128 = 255.
    EXPECT_EQ(fromPremultiplied.getPixel32(0, 0), 0x80FF0000u);
}

// The window backend through SDL's offscreen driver (no display needed); SDL events pushed into
// its queue come out as the runtime's notices.
TEST(WindowContext, InputBecomesRuntimeNotices) {
    // The last argument 0 keeps a driver that the environment has already chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::unique_ptr<GpuContext> gpu;
    try {
        gpu = GpuContext::createWindow("test", 40, 30);
    } catch (const Error& e) {
        // A machine without a usable window driver skips the test instead of failing it.
        GTEST_SKIP() << "no window backend here: " << e.message();
    }
    EXPECT_FALSE(gpu->isHeadless());
    EXPECT_EQ(gpu->backBufferWidth(), 40);
    gpu->attach(loop);
    std::vector<std::string> log;
    loop.addEventListener(RuntimeEvents::TOUCH, [&](Event& e) {
        auto t = e.dataAs<RuntimeEvents::TouchData>();
        // Phases are logged as numbers: 0 for pressing, 1 for moving, 2 for releasing.
        log.push_back("touch " + std::to_string(int(t->phase)) + " " + std::to_string(int(t->x)) + "," +
                      std::to_string(int(t->y)));
    });
    loop.addEventListener(RuntimeEvents::BACK_KEY, [&](Event&) { log.push_back("back"); });
    loop.addEventListener(RuntimeEvents::DEACTIVATE, [&](Event&) { log.push_back("deactivate"); });
    loop.addEventListener(RuntimeEvents::ACTIVATE, [&](Event&) { log.push_back("activate"); });

    SdlEvents::mouse(SDL_MOUSEBUTTONDOWN, 7, 9);
    SdlEvents::mouse(SDL_MOUSEMOTION, 8, 10);
    SdlEvents::mouse(SDL_MOUSEBUTTONUP, 8, 11);
    SdlEvents::key(SDLK_ESCAPE);
    // Focus is lost twice in a row, but the expected log has one "deactivate": a repeated loss is
    // not announced again.
    for (auto what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED})
        SdlEvents::window(what);
    loop.drain();
    std::vector<std::string> expected{"touch 0 7,9", "touch 1 8,10", "touch 2 8,11", "back", "deactivate", "activate"};
    EXPECT_EQ(log, expected);

    gpu->clear(0, 1, 0, 1);
    EXPECT_EQ(gpu->readBackBuffer().getPixel32(3, 3), 0xFF00FF00u);
    gpu->present();
}

}  // namespace

namespace {

TEST(BitmapData, PerlinNoiseIsSeededSmoothAndTilesWhenStitched) {
    BitmapData a(64, 32), b(64, 32), c(64, 32);
    // The size is a whole number of cells, 64 / 16 = 4 across and 32 / 8 = 4 down. The last
    // argument is a bit mask that picks red (1) and green (2).
    a.perlinNoise(16, 8, 1, 42, true, true, 1 | 2);
    b.perlinNoise(16, 8, 1, 42, true, true, 1 | 2);
    c.perlinNoise(16, 8, 1, 43, true, true, 1 | 2);
    EXPECT_EQ(a.pixels(), b.pixels()) << "same seed, same picture";
    EXPECT_NE(a.pixels(), c.pixels());
    auto red = [](const BitmapData& p, int x, int y) { return int((p.getPixel32(x, y) >> 16) & 0xFF); };
    auto green = [](const BitmapData& p, int x, int y) { return int((p.getPixel32(x, y) >> 8) & 0xFF); };
    // maxStep is the largest jump in red between horizontal neighbours. edgeStep is the same
    // across the seam, from column 63 back to column 0, as if two copies lay side by side.
    int maxStep = 0, edgeStep = 0, differentChannels = 0, lo = 255, hi = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x + 1 < 64; ++x) maxStep = std::max(maxStep, std::abs(red(a, x, y) - red(a, x + 1, y)));
        edgeStep = std::max(edgeStep, std::abs(red(a, 63, y) - red(a, 0, y)));
        for (int x = 0; x < 64; ++x) {
            differentChannels += red(a, x, y) != green(a, x, y);
            lo = std::min(lo, red(a, x, y));
            hi = std::max(hi, red(a, x, y));
        }
    }
    EXPECT_LT(maxStep, 40) << "smooth";
    // The seam may be slightly rougher than the steepest step inside, by up to 2 levels.
    EXPECT_LE(edgeStep, maxStep + 2) << "the right edge meets the left one";
    EXPECT_GT(hi - lo, 60) << "it varies";
    // Of 64 * 32 = 2048 pixels, nearly half must differ between the two channels; a plain copy of
    // red into green would give 0.
    EXPECT_GT(differentChannels, 1000) << "red and green are independent";
    // A colour channel left out of the mask is 0, whereas alpha left out is opaque.
    EXPECT_EQ(a.getPixel32(5, 5) & 0xFF, 0u) << "blue not chosen";
    EXPECT_EQ(a.getPixel32(5, 5) >> 24, 255u) << "alpha not chosen";
}

}  // namespace
