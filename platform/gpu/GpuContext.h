// GpuContext: the one OpenGL ES 3.0 context of the run, with its back buffer, shared by the 3D
// layer and both 2D display trees. Two backends behind one interface: a window (SDL2, with
// touch, back key and focus turned into the runtime's notices) and a headless one (EGL
// surfaceless with a pbuffer back buffer) for machines without a display.
//
// Nothing here clears or presents by itself: the render step owns the frame (clear, draw the
// layers, present). A lost context is announced with CONTEXT_LOST; when a new one exists every
// registered GpuResource rebuilds and CONTEXT_CREATED is dispatched.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/ProgramCache.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/EventLoop.h"

namespace platform {

class GpuResource;

class GpuContext : public EventDispatcher, public EventLoop::Source {
public:
    static constexpr const char* CONTEXT_CREATED = "contextCreated";
    static constexpr const char* CONTEXT_LOST = "contextLost";

    struct Options {
        int width = 480;
        int height = 800;
        std::string title = "Rabbit";
        // Headless: no window, a back buffer in GPU memory (EGL surfaceless).
        bool headless = false;
        // Window only: wait for the display's refresh in present().
        bool vsync = true;
        // Window only: the smallest size the player may resize it to (0: no limit).
        int minimumWidth = 0;
        int minimumHeight = 0;
    };

    // A window, or the headless context when options.headless is set. Throws an Error named
    // "GpuError" when no context can be made.
    static std::unique_ptr<GpuContext> create(const Options& options);
    static std::unique_ptr<GpuContext> createHeadless(int width, int height);
    // A window larger than the display's usable area opens scaled down to fit it, keeping its
    // ratio; the minimum size is what the player can shrink it to.
    static std::unique_ptr<GpuContext> createWindow(const std::string& title, int width, int height, int minimumWidth = 0,
                                                    int minimumHeight = 0);

    // The context made current last, or null.
    static GpuContext* current();

    ~GpuContext() override;

    virtual bool isHeadless() const = 0;
    // Back buffer size in pixels (the window's drawable size).
    int backBufferWidth() const { return width_; }
    int backBufferHeight() const { return height_; }
    // Headless: a new back buffer of that size. Window: asks for a window of that size.
    virtual void resizeBackBuffer(int width, int height) = 0;
    // Screen dots per inch: the display's when known, 160 otherwise (and headless).
    virtual double screenDpi() const { return 160.0; }

    void makeCurrent();
    // Shows the back buffer (window) or finishes the frame's commands (headless).
    void present();
    std::uint64_t presentCount() const { return presents_; }
    // Counts the times the window system said the shown picture was damaged (uncovered, for
    // one): a frame that would show the same picture must be drawn again then.
    std::uint64_t exposures() const { return exposures_; }
    void noteExposed() { ++exposures_; }

    // Fixed-function state for the render step; each call sets GL state directly.
    void clear(float r, float g, float b, float a = 1.0f, float depth = 1.0f, int stencil = 0);
    void setCulling(Culling culling);
    // Depth test on with writes and the comparison, or off (every fragment passes, nothing written).
    void setDepthTest(bool enabled, CompareMode compare = CompareMode::LessEqual);
    void setBlendFactors(BlendFactor source, BlendFactor destination);
    // Viewport in back-buffer pixels, y from the top.
    void setViewport(int x, int y, int width, int height);

    // Pixels of the back buffer drawn so far this frame (before present), RGBA straight alpha,
    // top row first; x and y are back-buffer pixels from the top-left corner.
    BitmapData readPixels(int x, int y, int width, int height);
    BitmapData readBackBuffer() { return readPixels(0, 0, width_, height_); }
    // Writes the back buffer to a PNG file (before present); throws an Error on failure.
    void screenshot(const std::string& path);

    // False between a loss and the next creation: nothing should be drawn then.
    bool available() const { return available_; }
    // Counts context lives: 1 after creation, +1 at each re-creation.
    std::uint64_t generation() const { return generation_; }
    // Destroys the native context and makes a new one, as a real loss would (tests, demo).
    void simulateContextLoss();
    // Whether this context can be lost while the run goes on. A desktop context (a window or the
    // headless one) never is, so textures keep no CPU copy of their pixels to fill themselves
    // again; where a loss can happen (or is simulated), say so before anything is loaded.
    bool contextLossPossible() const { return contextLossPossible_; }
    void setContextLossPossible(bool possible) { contextLossPossible_ = possible; }
    // GL_RENDERER and GL_VERSION of the live context.
    std::string renderer() const;

    // Window input arrives as runtime notices of this loop (touch, backKey, activate,
    // deactivate, resize; closing the window quits the loop). Headless contexts have no input.
    void attach(EventLoop& loop);
    void detach();
    void poll() override {}

    // Cancelled when the context is destroyed: lets listeners that may outlive it check first.
    CancelToken lifetime() const { return lifetime_.token(); }

    // The programs of this context by name.
    ProgramCache& programs() { return programs_; }
    // Objects shared by everyone who draws on this context (the 2D painter), released with it
    // while the context still exists.
    std::shared_ptr<void>& sharedObject(const std::string& key) { return shared_[key]; }

protected:
    GpuContext() = default;
    // Finishes construction: the first generation and the CONTEXT_CREATED notice on a later turn.
    void created();
    virtual void destroyNative() = 0;
    virtual void createNative() = 0;
    virtual void makeCurrentNative() = 0;
    virtual void presentNative() = 0;
    // Sets the GL state every user expects at the start of a context's life.
    void initialState();
    // Releases shared objects and programs while the native context still exists, and turns
    // the remaining resources into do-nothing ones. Backends call it first in their destructor.
    void shutdown();

    int width_ = 0;
    int height_ = 0;
    EventLoop* loop_ = nullptr;

private:
    friend class GpuResource;
    void add(GpuResource* r);
    void remove(GpuResource* r);

    std::vector<GpuResource*> resources_;
    ProgramCache programs_;
    std::map<std::string, std::shared_ptr<void>> shared_;
    std::uint64_t generation_ = 0;
    std::uint64_t presents_ = 0;
    std::uint64_t exposures_ = 0;
    bool available_ = false;
    bool contextLossPossible_ = false;
    Lifetime lifetime_;
};

}  // namespace platform
