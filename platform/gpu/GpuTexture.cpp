/*
 * Keeps one GL texture usable across context losses by making its GL name on demand. Uploads, id()
 * and bind() all go through ensure(), which makes the texture when there is no name from the
 * current context life and does nothing while no context is available. Uploads restore the binding
 * they disturb, while bind() leaves its own in place. The memory total and the content revision
 * are shared by all textures and are kept up even without a GPU.
 */
#include "platform/gpu/GpuTexture.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gpu/GpuContext.h"

namespace platform {

namespace {

GLenum compressedFormat(GpuTexture::Format f) {
    switch (f) {
        case GpuTexture::Format::Etc2Rgb8: return GL_COMPRESSED_RGB8_ETC2;
        case GpuTexture::Format::Etc2Rgba8: return GL_COMPRESSED_RGBA8_ETC2_EAC;
        case GpuTexture::Format::S3tcDxt1: return 0x83F0;  // GL_COMPRESSED_RGB_S3TC_DXT1_EXT
        case GpuTexture::Format::S3tcDxt5: return 0x83F3;  // GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
        case GpuTexture::Format::Rgba8: return 0;
    }
    return 0;
}

// Making or filling a texture has to bind it, but whoever draws keeps track of what it bound
// last and skips binding it again: put the earlier binding back so a pending batch does not
// sample this texture instead of its own.
class KeepBinding {
public:
    // Saves the binding of whichever unit is active, and the destructor writes it back to the unit
    // active then, so the active unit must not change while one of these is in scope.
    KeepBinding() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_); }
    ~KeepBinding() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }
    KeepBinding(const KeepBinding&) = delete;
    KeepBinding& operator=(const KeepBinding&) = delete;

private:
    GLint previous_ = 0;
};

}  // namespace

GpuTexture::GpuTexture(int width, int height, bool mipmaps, Format format)
    : width_(std::max(1, width)), height_(std::max(1, height)), mipmaps_(mipmaps), format_(format) {
    // Counted from the requested size even if no GL texture is ever made; the destructor subtracts
    // the same figure because size, format and mipmaps stay fixed.
    bytesInUse_ += bytes();
    noteContentChange();
}

GpuTexture::~GpuTexture() {
    bytesInUse_ -= bytes();
    // After a loss the old number could name another object in the new context, so only a name of
    // the current life is deleted.
    if (id_ && onGpu()) glDeleteTextures(1, &id_);
}

std::size_t GpuTexture::bytes() const {
    const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // For 256 x 256, Rgba8 gives 262144 bytes, Etc2Rgb8 32768 and Etc2Rgba8 65536; Rgba8 with
    // mipmaps gives 262144 + 87381 = 349525.
    std::size_t level0 = pixels * 4;
    switch (format_) {
        case Format::Rgba8: break;
        case Format::Etc2Rgb8:
        case Format::S3tcDxt1: level0 = pixels / 2; break;
        case Format::Etc2Rgba8:
        case Format::S3tcDxt5: level0 = pixels; break;
    }
    // The smaller levels of a mipmapped texture add a third.
    return mipmaps_ ? level0 + level0 / 3 : level0;
}

bool GpuTexture::supports(Format format) {
    GpuContext* c = GpuContext::current();
    if (!c || !c->available()) return false;
    // ETC2 is a core part of OpenGL ES 3.0, while S3TC is an extension that has to be asked for.
    switch (format) {
        case Format::Rgba8:
        case Format::Etc2Rgb8:
        case Format::Etc2Rgba8: return true;
        case Format::S3tcDxt1:
        case Format::S3tcDxt5: return epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    }
    return false;
}

void GpuTexture::onContextLost() {
    id_ = 0;
    filter_ = wrap_ = -1;
}

void GpuTexture::onContextRestored() {
    // The texture must exist before the callback runs, so that the callback can upload into it.
    ensure();
    if (onRestore) onRestore();
}

void GpuTexture::ensure() {
    if (id_ && onGpu()) return;
    id_ = 0;
    // A new GL texture starts with default sampling, so -1 makes the next bind() send both
    // settings.
    filter_ = wrap_ = -1;
    if (!context() || !context()->available()) return;
    KeepBinding keep;
    glGenTextures(1, &id_);
    generation_ = context()->generation();
    glBindTexture(GL_TEXTURE_2D, id_);
    if (format_ == Format::Rgba8) {
        // One level per halving down to 1: 800 x 480 steps through 800, 400, 200, 100, 50, 25, 12,
        // 6 and 3, giving 10 levels.
        int levels = 1;
        if (mipmaps_)
            for (int s = std::max(width_, height_); s > 1; s /= 2) ++levels;
        // This storage is immutable, so later uploads may only replace pixels. Compressed formats
        // get their storage level by level in uploadCompressed().
        glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width_, height_);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipmaps_ ? 1000 : 0);
}

unsigned GpuTexture::id() {
    ensure();
    return id_;
}

void GpuTexture::uploadPixels(const std::uint8_t* rgba, int level) {
    noteContentChange();
    ensure();
    if (!id_) return;
    KeepBinding keep;
    // Sizes halve per level but stop at 1: 100 x 30 is 12 x 3 at level 3 and 3 x 1 at level 5.
    int w = std::max(1, width_ >> level), h = std::max(1, height_ >> level);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Filling level 0 overwrites the smaller levels, so hand-made ones must be uploaded after it.
    if (mipmaps_ && level == 0) glGenerateMipmap(GL_TEXTURE_2D);
}

// Leaves the smaller levels as they were, so several patches can share one generateMipmaps() call
// at the end.
void GpuTexture::uploadSubImage(int x, int y, int width, int height, const std::uint8_t* rgba) {
    noteContentChange();
    ensure();
    if (!id_) return;
    KeepBinding keep;
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GpuTexture::uploadCompressed(const void* data, std::size_t bytes, int level) {
    noteContentChange();
    ensure();
    if (!id_) return;
    KeepBinding keep;
    int w = std::max(1, width_ >> level), h = std::max(1, height_ >> level);
    glBindTexture(GL_TEXTURE_2D, id_);
    glCompressedTexImage2D(GL_TEXTURE_2D, level, compressedFormat(format_), w, h, 0, static_cast<GLsizei>(bytes), data);
}

void GpuTexture::generateMipmaps() {
    noteContentChange();
    ensure();
    if (!id_ || !mipmaps_) return;
    KeepBinding keep;
    glBindTexture(GL_TEXTURE_2D, id_);
    glGenerateMipmap(GL_TEXTURE_2D);
}

void GpuTexture::bind(int unit, bool smoothing, bool repeat) {
    // Runs before the unit is switched, so that any binding it restores goes back to the unit that
    // was active before.
    ensure();
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, id_);
    if (!id_) return;
    int filter = smoothing ? 1 : 0;
    // Sampling settings belong to the GL texture, not to the unit, so they are sent only when they
    // differ from the last bind().
    if (filter != filter_) {
        GLint mag = smoothing ? GL_LINEAR : GL_NEAREST;
        GLint min = mipmaps_ ? (smoothing ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        filter_ = filter;
    }
    int wrap = repeat ? 1 : 0;
    if (wrap != wrap_) {
        GLint mode = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
        wrap_ = wrap;
    }
}

}  // namespace platform
