/*
 * Manages the life of a GL context, its basic drawing state and read-back, and keeps the resources
 * made on it informed. GpuResource objects enter themselves in resources_ as non-owning pointers
 * and leave in their destructor. generation_ goes up with each simulated loss, so a resource
 * carrying another number belongs to a context that is gone, which is what onGpu() tests. Viewport
 * and read-back rectangles count y from the top and are converted to GL's bottom-left origin.
 */
#include "platform/gpu/GpuContext.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gpu/GpuResource.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {
// The context last created or made current, not owned; its destructor clears it. A GpuResource
// built without an explicit context attaches to this one.
GpuContext* g_current = nullptr;
}

unsigned toGl(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SourceAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::SourceColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusSourceColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DestinationAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDestinationAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::DestinationColor: return GL_DST_COLOR;
        case BlendFactor::OneMinusDestinationColor: return GL_ONE_MINUS_DST_COLOR;
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return GL_ONE;
}

unsigned toGl(CompareMode m) {
    switch (m) {
        case CompareMode::Never: return GL_NEVER;
        case CompareMode::Less: return GL_LESS;
        case CompareMode::LessEqual: return GL_LEQUAL;
        case CompareMode::Equal: return GL_EQUAL;
        case CompareMode::GreaterEqual: return GL_GEQUAL;
        case CompareMode::Greater: return GL_GREATER;
        case CompareMode::NotEqual: return GL_NOTEQUAL;
        case CompareMode::Always: return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

std::unique_ptr<GpuContext> GpuContext::create(const Options& options) {
    if (options.headless) return createHeadless(options.width, options.height);
    return createWindow(options.title, options.width, options.height, options.minimumWidth, options.minimumHeight);
}

GpuContext* GpuContext::current() { return g_current; }

GpuContext::~GpuContext() {
    shutdown();
    lifetime_.end();
    detach();
    if (g_current == this) g_current = nullptr;
}

void GpuContext::shutdown() {
    // Cleared while available_ is still true, so a resource released here can still pass onGpu()
    // and delete its GL object.
    shared_.clear();
    programs_.clear();
    available_ = false;
    // Resources that outlive the context become do-nothing resources.
    for (GpuResource* r : resources_) {
        r->onContextLost();
        // Cutting the pointer keeps the resource's destructor from calling remove() on a context
        // that no longer exists.
        r->context_ = nullptr;
    }
    resources_.clear();
}

void GpuContext::created() {
    generation_ = 1;
    available_ = true;
    g_current = this;
    initialState();
    if (EventLoop* loop = EventLoop::currentOrNull()) {
        // Posted instead of dispatched here so that listeners added after creation can hear it.
        // The task captures this, hence the lifetime token. Without an event loop no creation
        // event is sent.
        loop->post([this] { dispatchEventWith(CONTEXT_CREATED); }, lifetime_.token());
    }
}

void GpuContext::initialState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    // These factors expect colours already multiplied by alpha; straight ones would come out too
    // bright where they are translucent.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // GL's default alignment of 4 expects padded rows: tightly packed rows of 5 bytes would be
    // read as if they were 8 apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glViewport(0, 0, width_, height_);
}

void GpuContext::makeCurrent() {
    makeCurrentNative();
    g_current = this;
}

void GpuContext::present() {
    if (!available_) return;
    presentNative();
    ++presents_;
}

void GpuContext::clear(float r, float g, float b, float a, float depth, int stencil) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glClear obeys the scissor box and the write masks, so earlier state, such as the depth mask
    // that setDepthTest(false) turns off, would leave parts uncleared. The settings made here stay
    // in force afterwards.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(r, g, b, a);
    glClearDepthf(depth);
    glClearStencil(stencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GpuContext::setCulling(Culling culling) {
    if (culling == Culling::None) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(culling == Culling::Back ? GL_BACK : GL_FRONT);
}

void GpuContext::setDepthTest(bool enabled, CompareMode compare) {
    if (!enabled) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(toGl(compare));
}

void GpuContext::setBlendFactors(BlendFactor source, BlendFactor destination) {
    // One and Zero simply replace the destination, which is what drawing with blending off does.
    if (source == BlendFactor::One && destination == BlendFactor::Zero) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(toGl(source), toGl(destination));
}

void GpuContext::setViewport(int x, int y, int width, int height) {
    // In a context 600 high, y = 10 with height 100 becomes 600 - 10 - 100 = 490, the lower edge
    // counted from the bottom.
    glViewport(x, height_ - y - height, width, height);
}

BitmapData GpuContext::readPixels(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    BitmapData out(width, height);
    if (!available_) return out;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height_ - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // glReadPixels delivers the bottom row first, while BitmapData keeps the top row first.
    out.flipVertically();
    return out;
}

void GpuContext::screenshot(const std::string& path) {
    if (!available_) throw Error::named("GpuError", "screenshot: no GPU context");
    readBackBuffer().writePng(path);
}

void GpuContext::simulateContextLoss() {
    if (!available_) return;
    // Turned off before the event and the callbacks, so onGpu() is already false for them and
    // GpuBuffer::ensure makes no new buffer.
    available_ = false;
    dispatchEventWith(CONTEXT_LOST);
    // Iterates over a copy because a callback may create or destroy resources and so change
    // resources_; the find skips those destroyed meanwhile.
    std::vector<GpuResource*> list = resources_;
    for (GpuResource* r : list)
        if (std::find(resources_.begin(), resources_.end(), r) != resources_.end()) r->onContextLost();
    destroyNative();
    createNative();
    makeCurrent();
    ++generation_;
    available_ = true;
    // A new native context starts with GL's defaults, so the state has to be set again before
    // resources rebuild.
    initialState();
    list = resources_;
    for (GpuResource* r : list) {
        if (std::find(resources_.begin(), resources_.end(), r) == resources_.end()) continue;
        // Stamped before onContextRestored, so the resource already counts as on the GPU while it
        // rebuilds.
        r->generation_ = generation_;
        r->onContextRestored();
    }
    dispatchEventWith(CONTEXT_CREATED);
}

std::string GpuContext::renderer() const {
    if (!available_) return "none";
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_RENDERER) + " / " + str(GL_VERSION);
}

void GpuContext::attach(EventLoop& loop) {
    // Leaves the former loop first, so the context is a source of one loop at a time.
    detach();
    loop_ = &loop;
    loop.addSource(this);
}

void GpuContext::detach() {
    if (loop_) loop_->removeSource(this);
    loop_ = nullptr;
}

void GpuContext::add(GpuResource* r) { resources_.push_back(r); }

void GpuContext::remove(GpuResource* r) {
    auto it = std::find(resources_.begin(), resources_.end(), r);
    if (it != resources_.end()) resources_.erase(it);
}

GpuResource::GpuResource(GpuContext* context) : context_(context) {
    if (context_) {
        context_->add(this);
        generation_ = context_->generation();
    }
}

GpuResource::GpuResource() : GpuResource(GpuContext::current()) {}

GpuResource::~GpuResource() {
    if (context_) context_->remove(this);
}

bool GpuResource::onGpu() const {
    return context_ && context_->available() && generation_ == context_->generation();
}

}  // namespace platform
