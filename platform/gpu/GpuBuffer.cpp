/*
 * Wraps one GL buffer object that is created on first use and again after its context was lost.
 * The writing methods and bind call ensure first, which drops a stale name and makes a new one;
 * with no available context id_ stays 0 and the writers do nothing. size_ is the size of the
 * store, not a sign that all of it holds valid data.
 */
#include "platform/gpu/GpuBuffer.h"

#include <epoxy/gl.h>

#include <cstring>

#include "platform/gpu/GpuContext.h"

namespace platform {

namespace {
// The index buffer binding belongs to the bound vertex array object, so even uploading to an Index
// buffer changes that object.
GLenum target(GpuBuffer::Kind k) { return k == GpuBuffer::Kind::Vertex ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER; }
}  // namespace

GpuBuffer::GpuBuffer(Kind kind) : kind_(kind) {}

GpuBuffer::~GpuBuffer() {
    // After a context loss the old number may name some other buffer, so it is deleted only while
    // its own context lives.
    if (id_ && onGpu()) glDeleteBuffers(1, &id_);
}

void GpuBuffer::onContextLost() {
    id_ = 0;
    size_ = 0;
}

void GpuBuffer::ensure() {
    if (id_ && onGpu()) return;
    id_ = 0;
    size_ = 0;
    if (!context() || !context()->available()) return;
    glGenBuffers(1, &id_);
    generation_ = context()->generation();
}

void GpuBuffer::upload(const void* data, std::size_t bytes) {
    ensure();
    if (!id_) return;
    glBindBuffer(target(kind_), id_);
    glBufferData(target(kind_), static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
    size_ = bytes;
}

void GpuBuffer::uploadRange(std::size_t offset, const void* data, std::size_t bytes) {
    ensure();
    if (!id_) return;
    glBindBuffer(target(kind_), id_);
    // With size_ 100, offset 80 and 40 bytes, the store is remade at 120 bytes and bytes 0 to 79
    // are undefined.
    if (offset + bytes > size_) {
        // Growing keeps nothing of the old content beyond what the caller uploads.
        glBufferData(target(kind_), static_cast<GLsizeiptr>(offset + bytes), nullptr, GL_DYNAMIC_DRAW);
        size_ = offset + bytes;
    }
    glBufferSubData(target(kind_), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

bool GpuBuffer::writeUnsynchronized(std::size_t offset, const void* data, std::size_t bytes) {
    ensure();
    if (!id_ || offset + bytes > size_) return false;
    glBindBuffer(target(kind_), id_);
    void* p = glMapBufferRange(target(kind_), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                               GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (!p) return false;
    std::memcpy(p, data, bytes);
    glUnmapBuffer(target(kind_));
    return true;
}

// The new store's content is undefined, so a caller can fill it from offset 0 with
// writeUnsynchronized without touching data that earlier draws still read.
void GpuBuffer::orphan(std::size_t bytes) {
    ensure();
    if (!id_) return;
    glBindBuffer(target(kind_), id_);
    glBufferData(target(kind_), static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
    size_ = bytes;
}

void GpuBuffer::bind() {
    ensure();
    glBindBuffer(target(kind_), id_);
}

}  // namespace platform
