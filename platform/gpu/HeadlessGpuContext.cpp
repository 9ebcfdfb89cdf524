// The headless backend: EGL on Mesa's surfaceless platform, with a pbuffer as back buffer.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {

// eglGetError() describes the latest EGL call of this thread, so call this straight after the
// failing one. A configuration search that succeeds but matches nothing reports 0x3000, which is
// EGL's success code.
[[noreturn]] void fail(const std::string& what) {
    throw Error::named("GpuError", "[GpuContext] headless: " + what + " (EGL error 0x" +
                                       [] {
                                           char buf[16];
                                           std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(eglGetError()));
                                           return std::string(buf);
                                       }() +
                                       ")");
}

// Keeps the display and configuration for the object's whole life, while the context and pbuffer
// can be destroyed and made again through the native hooks.
class HeadlessGpuContext final : public GpuContext {
public:
    HeadlessGpuContext(int width, int height) {
        width_ = width;
        height_ = height;
        display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY) fail("no surfaceless EGL display");
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display_, &major, &minor)) fail("eglInitialize failed");
        // The bound API is per-thread state that decides which kind of context eglCreateContext
        // makes, so it is set before createNative().
        if (!eglBindAPI(EGL_OPENGL_ES_API)) fail("OpenGL ES is not available");
        // The sizes are minimums. The one configuration taken serves both the pbuffer and the
        // context, which keeps the two compatible.
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                     EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display_, attributes, &config_, 1, &count) || count < 1)
            fail("no RGBA8 / depth 24 / stencil 8 pbuffer configuration");
        // The context has to be current before the base class starts its first generation.
        createNative();
        created();
    }

    // The display stays initialised for the rest of the process: Mesa loads its driver when a
    // display is initialised and unloads it at eglTerminate, so every later context would load it
    // again, and what the driver keeps for itself would be left behind by a library no longer
    // there, unnamed. The next context gets the same display, already initialised.
    ~HeadlessGpuContext() override {
        // Both steps belong here, because the overrides of this class can no longer be reached
        // once the base destructor runs.
        shutdown();
        destroyNative();
    }

    bool isHeadless() const override { return true; }

    void resizeBackBuffer(int width, int height) override {
        if (width == width_ && height == height_) return;
        width_ = width;
        height_ = height;
        // Only the surface is replaced; the context lives on, so textures and programs stay valid.
        // It is released first because EGL puts off destroying a surface that is still current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        makeSurface();
        makeCurrentNative();
        // GL sets the viewport by itself only when a context is first made current, so a new size
        // has to be set here.
        glViewport(0, 0, width_, height_);
    }

protected:
    void createNative() override {
        // The surface comes first because makeCurrentNative() needs both handles.
        makeSurface();
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, contextAttributes);
        if (context_ == EGL_NO_CONTEXT) fail("cannot create an OpenGL ES 3.0 context");
        makeCurrentNative();
    }

    void destroyNative() override {
        if (display_ == EGL_NO_DISPLAY) return;
        // A context that is still current would outlive eglDestroyContext, so it is released
        // first.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        // Cleared handles keep a second call from destroying them twice; display_ and config_ stay
        // so that createNative() can run again.
        context_ = EGL_NO_CONTEXT;
        surface_ = EGL_NO_SURFACE;
    }

    void makeCurrentNative() override {
        if (!eglMakeCurrent(display_, surface_, surface_, context_)) fail("eglMakeCurrent failed");
    }

    // A pbuffer has nothing to swap; flushing submits the commands without waiting for them to
    // finish.
    void presentNative() override { glFlush(); }

private:
    // Overwrites surface_ without freeing the old one, so callers destroy that first. On failure
    // surface_ is left as EGL_NO_SURFACE.
    void makeSurface() {
        const EGLint attributes[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config_, attributes);
        if (surface_ == EGL_NO_SURFACE)
            fail("cannot create a " + std::to_string(width_) + " x " + std::to_string(height_) + " pbuffer");
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<GpuContext> GpuContext::createHeadless(int width, int height) {
    if (width <= 0 || height <= 0)
        throw Error::named("ArgumentError", "[GpuContext] back buffer size must be positive");
    return std::make_unique<HeadlessGpuContext>(width, height);
}

}  // namespace platform
