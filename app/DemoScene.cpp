/*
 * Builds a fixed display tree from pictures computed in memory, then animates and draws it frame
 * by frame on a window or a headless context. run() creates the event loop first, then the GPU
 * context, then the scene, and registers a draw listener that calls Scene::frame(). The
 * constructor lays everything out from the back buffer size it finds, and frame() afterwards moves
 * the objects kept in members. Motion is computed from a frame counter rather than a clock, so a
 * given frame number gives the same positions until a tap on the button reverses the ring.
 */
#include "DemoScene.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/display/Button.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/RenderTexture.h"
#include "platform/display/Sprite.h"
#include "platform/display/Sprite3D.h"
#include "platform/display/TextField.h"
#include "platform/display/TextureAtlas.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "platform/ui/SlicedImage.h"

using namespace platform;

namespace demo {

namespace {

// Frames a headless run draws when no count is given.
constexpr int DEFAULT_HEADLESS_FRAMES = 120;
constexpr int SPRITES = 24;

// A 128 × 64 sheet of eight 32 × 32 pictures: discs of different colours, drawn here.
std::shared_ptr<TextureAtlas> makeAtlas() {
    const std::uint32_t colors[8] = {0xFFE84A5F, 0xFFFF847C, 0xFFFECEA8, 0xFF99B898,
                                     0xFF2A9D8F, 0xFFE9C46A, 0xFFF4A261, 0xFF6D597A};
    BitmapData sheet(128, 64, 0);
    std::string xml = "<TextureAtlas imagePath=\"demo.png\">";
    for (int i = 0; i < 8; ++i) {
        // Four pictures to a row: i = 5 lands at ox = 32, oy = 32.
        int ox = (i % 4) * 32, oy = (i / 4) * 32;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The centre is 15.5 because the pixel indices run from 0 to 31.
                double d = std::hypot(x - 15.5, y - 15.5);
                // A one-pixel soft edge: opaque up to a distance of 14, gone from 15 on. At d =
                // 14.4 the factor is 0.6, which becomes alpha 153.
                double a = std::clamp(15.0 - d, 0.0, 1.0);
                // Odd-numbered discs get a faint middle, so neighbours differ in shape as well as
                // in colour.
                if (i % 2 && d < 6) a *= 0.3;
                std::uint32_t alpha = static_cast<std::uint32_t>(a * 255);
                // The top byte of the table colour is dropped and the computed alpha takes its
                // place.
                sheet.setPixel32(ox + x, oy + y, (alpha << 24) | (colors[i] & 0xFFFFFF));
            }
        // These names and pivots are what the Scene constructor looks up, so a change here must be
        // matched there.
        xml += "<SubTexture name=\"disc" + std::to_string(i) + "\" x=\"" + std::to_string(ox) + "\" y=\"" +
               std::to_string(oy) + "\" width=\"32\" height=\"32\" pivotX=\"16\" pivotY=\"16\"/>";
    }
    xml += "</TextureAtlas>";
    return std::make_shared<TextureAtlas>(Texture::fromBitmapData(sheet), xml, "demo");
}

// The frame is 3 pixels wide and so fits in the 4-pixel margins that the constructor's
// Rectangle(4, 4, 16, 16) leaves around the stretched centre. A thicker frame would reach into the
// part that stretches.
std::shared_ptr<Texture> makePanelTexture() {
    BitmapData b(24, 24, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            bool border = x < 3 || y < 3 || x >= 21 || y >= 21;
            b.setPixel32(x, y, border ? 0xFFFFFFFF : 0xD0203050);
        }
    return Texture::fromBitmapData(b);
}

// Holds references to the context and the loop, so both must outlive it; run() declares them first
// for that reason.
class Scene {
public:
    Scene(GpuContext& gpu, EventLoop& loop) : gpu_(gpu), loop_(loop) {
        double w = gpu.backBufferWidth(), h = gpu.backBufferHeight();
        root_ = std::make_shared<Sprite>();
        tree_ = std::make_unique<DisplayTree>(&gpu, root_, Rectangle(0, 0, w, h));
        atlas_ = makeAtlas();

        auto sky = root_->addChild(std::make_shared<Quad>(w, h, 0x1D3557));
        sky->setVertexColor(2, 0x457B9D);
        sky->setVertexColor(3, 0xA8DADC);

        // A ring of sprites of one atlas, turning: one draw call however many there are.
        ring_ = root_->addChild(std::make_shared<Sprite>());
        ring_->setPosition(w / 2, h * 0.36);
        for (int i = 0; i < SPRITES; ++i) {
            auto tex = atlas_->getTexture("disc" + std::to_string(i % 8));
            auto img = ring_->addChild(std::make_shared<Image>(tex));
            // The dereference relies on makeAtlas() having written a pivot for this disc.
            Point pivot = *atlas_->getPivot("disc" + std::to_string(i % 8));
            img->setPivot(pivot.x, pivot.y);
            // With 24 sprites the step is 15 degrees, so i = 6 sits at a quarter turn. Both axes
            // below use the width, which keeps the ring round on a tall screen.
            double a = i * 2 * M_PI / SPRITES;
            img->setPosition(std::cos(a) * w * 0.32, std::sin(a) * w * 0.32);
            img->setScale(0.8 + 0.4 * (i % 3));
        }

        // A card turning in 3D with a glowing disc on it.
        card_ = root_->addChild(std::make_shared<Sprite3D>());
        card_->setPosition(w / 2, h * 0.36);
        auto face = card_->addChild(std::make_shared<Quad>(120, 80, 0xF1FAEE));
        // Half of 120 x 80, so the card turns about its middle.
        face->setPivot(60, 40);
        auto star = card_->addChild(std::make_shared<Image>(atlas_->getTexture("disc5")));
        star->alignPivot();
        star->setFilter(std::make_shared<GlowFilter>(0xFFD166, 1, 3, 2));

        // A nine-slice panel with Japanese text and a tinted, masked row of discs.
        auto panel = root_->addChild(std::make_shared<Scale9Image>(makePanelTexture(), Rectangle(4, 4, 16, 16)));
        panel->setSize(w - 40, 150);
        panel->setPosition(20, h * 0.64);
        TextFormat title("IPAGothic", 28, 0xFFFFFF, "center", "top");
        auto text = root_->addChild(std::make_shared<TextField>(w - 40, 50, "ウサギの2Dレイヤー", title));
        text->setPosition(20, h * 0.64 + 12);
        row_ = root_->addChild(std::make_shared<Sprite>());
        row_->setPosition(40, h * 0.64 + 80);
        // Cuts off discs that slide past either end, as frame() starts the row 40 pixels to the
        // left of this edge.
        row_->setClipRect(Rectangle(0, 0, w - 80, 50));
        // Twelve discs 40 apart still fill the clip at their leftmost: on a screen 480 wide the
        // clip is 400, and the last disc then starts at 400.
        for (int i = 0; i < 12; ++i) {
            auto img = row_->addChild(std::make_shared<Image>(atlas_->getTexture("disc" + std::to_string(i % 8))));
            img->setX(i * 40.0);
            img->setColor(i % 2 ? 0xFFFFFF : 0xA0A0FF);
        }

        // A trail drawn into a render texture that keeps its content, fading a little each frame.
        trail_ = std::make_shared<RenderTexture>(w, 120, true);
        auto trailImage = root_->addChild(std::make_shared<Image>(trail_));
        trailImage->setY(h - 130);
        // The brush and the fading quad are not children of the tree; frame() draws them straight
        // into the trail texture.
        brush_ = std::make_shared<Image>(atlas_->getTexture("disc2"));
        brush_->alignPivot();
        fade_ = std::make_shared<Quad>(w, 120, 0x000000);
        fade_->setAlpha(0.06);
        // Erasing removes existing content in proportion to the quad's alpha, so its black never
        // shows. At 0.06 about half of a stamp is left after 11 frames.
        fade_->setBlendMode(BlendMode::ERASE);

        // A button: tapping it turns the ring the other way.
        auto button = root_->addChild(std::make_shared<Button>(atlas_->getTexture("disc0"), ""));
        button->scaleWhenDown = 1.2;
        button->setScale(1.5);
        button->setPosition(w - 70, 20);
        // The handler captures this, so the button must not be triggered once the scene is gone.
        button->addEventListener(DisplayEvents::TRIGGERED, [this](Event&) { direction_ = -direction_; });

        monitor_ = root_->addChild(std::make_shared<TextField>(w, 20, "", TextFormat("mini", 12, 0xFFFFFF, "left", "top")));
        monitor_->setScale(2);
        tree_->start();
        loop.addEventListener(RuntimeEvents::BACK_KEY, [&loop](Event&) { loop.quit(); });
    }

    // One frame: move things, draw the tree like the game's render step does, present.
    void frame(const std::string& screenshot) {
        ++frames_;
        // Counts 60 frames as one second, whatever time they really took.
        double t = frames_ / 60.0;
        ring_->setRotation(direction_ * t * 0.6);
        card_->setRotationY(t * 1.3);
        card_->setRotationX(std::sin(t) * 0.4);
        // Runs from -40 up towards 0 and starts over each second: t = 0.25 gives -30. The other
        // discs are placed from this one, so it has to move first.
        row_->getChildAt(0)->setX(std::fmod(t * 40, 40) - 40);
        for (int i = 1; i < row_->numChildren(); ++i) row_->getChildAt(i)->setX(row_->getChildAt(0)->x() + i * 40.0);
        // In the trail texture's own coordinates: y stays between 20 and 100, which leaves room
        // for the 16-pixel radius within its height of 120.
        brush_->setPosition(gpu_.backBufferWidth() / 2 + std::cos(t * 2) * 150, 60 + std::sin(t * 3) * 40);
        // Fading comes before stamping so that the newest disc keeps its full strength. Both come
        // before the tree is drawn, so the trail shows this frame's stamp.
        trail_->drawBundled([&] {
            trail_->draw(*fade_);
            trail_->draw(*brush_);
        });
        // The frame has already been counted, so a run with a limit still ends while the context
        // is unavailable.
        if (!gpu_.available()) return;
        gpu_.clear(0, 0, 0, 1);
        // The card shows its back once it has turned past a quarter, at about frame 73, and
        // culling could drop it there. Without a depth test, overlaps follow the drawing order.
        gpu_.setCulling(Culling::None);
        gpu_.setDepthTest(false);
        tree_->nextFrame();
        const FrameStats& s = tree_->frameStats();
        // Set after the tree has been drawn, so the text on screen describes the frame before.
        monitor_->setText("frame " + std::to_string(frames_) + "  draw calls " + std::to_string(s.drawCalls) +
                          "  quads " + std::to_string(s.quads));
        // Read before presenting, since the back buffer's content is not guaranteed afterwards.
        if (!screenshot.empty()) gpu_.screenshot(screenshot);
        gpu_.present();
    }

    int frames() const { return frames_; }

private:
    GpuContext& gpu_;
    EventLoop& loop_;
    std::shared_ptr<Sprite> root_;
    // Declared after root_, so it is destroyed before this class lets go of its root.
    std::unique_ptr<DisplayTree> tree_;
    std::shared_ptr<TextureAtlas> atlas_;
    std::shared_ptr<Sprite> ring_;
    std::shared_ptr<Sprite3D> card_;
    std::shared_ptr<Sprite> row_;
    std::shared_ptr<RenderTexture> trail_;
    std::shared_ptr<Image> brush_;
    std::shared_ptr<Quad> fade_;
    std::shared_ptr<TextField> monitor_;
    double direction_ = 1;
    int frames_ = 0;
};

}  // namespace

int run(const Options& options) {
    bool headless = options.headless;
    EventLoop loop(headless ? EventLoop::ClockMode::Manual : EventLoop::ClockMode::Real);
    std::unique_ptr<GpuContext> gpu;
    try {
        if (!headless) {
            try {
                gpu = GpuContext::createWindow("Rabbit: 2D demo", options.width, options.height);
            } catch (const Error& e) {
                Log::warning("[demo] " + e.message() + "; running headless");
                headless = true;
            }
        }
        // Not an else: a window that could not be opened sets headless above and arrives here too.
        // A failure here goes to the outer catch and ends with code 1.
        if (headless) gpu = GpuContext::createHeadless(options.width, options.height);
        Log::info("[demo] " + gpu->renderer() + ", " + std::to_string(gpu->backBufferWidth()) + " x " +
                  std::to_string(gpu->backBufferHeight()));
        gpu->attach(loop);
        Scene scene(*gpu, loop);
        // A count of 5 stays 5; without one, a headless run takes 120 and a window gets 0, meaning
        // no limit.
        int frames = options.frames > 0 ? options.frames : (headless ? DEFAULT_HEADLESS_FRAMES : 0);
        // The listener refers to locals of this block, so the loop must not run frames after the
        // block is left.
        loop.addFrameListener(FramePhase::Draw,
            [&] {
                // frame() raises the counter itself, hence the + 1: with a limit of 120 this holds
                // when 119 are done. The screenshot path is passed for that frame alone.
                bool last = frames > 0 && scene.frames() + 1 >= frames;
                scene.frame(last ? options.screenshot : std::string());
                if (last) loop.quit();
            });
        if (headless)
            loop.advanceFrames(static_cast<std::uint64_t>(frames));
        else
            loop.run();
        if (!options.screenshot.empty()) Log::info("[demo] screenshot in " + options.screenshot);
        gpu->detach();
        return 0;
    } catch (const Error& e) {
        Log::error("[demo] " + e.message());
        return 1;
    }
}

}  // namespace demo
