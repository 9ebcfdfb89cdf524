// GpuBuffer: a vertex or index buffer. The content is the caller's: after a context loss the
// buffer is empty again (lost() is true) until the owner uploads anew.
#pragma once

#include <cstddef>

#include "platform/gpu/GpuResource.h"

namespace platform {

class GpuBuffer : public GpuResource {
public:
    enum class Kind { Vertex, Index };
    explicit GpuBuffer(Kind kind);
    ~GpuBuffer() override;

    // Replaces the whole content (the GL buffer is made first when needed).
    void upload(const void* data, std::size_t bytes);
    // Replaces a part of the content; the buffer must be large enough.
    void uploadRange(std::size_t offset, const void* data, std::size_t bytes);
    void bind();
    // Streams data into [offset, offset + bytes) without waiting for draws that still read other
    // parts of the buffer; the caller never rewrites a part that is in flight. Returns false when
    // the buffer is too small (nothing written).
    bool writeUnsynchronized(std::size_t offset, const void* data, std::size_t bytes);
    // A fresh store of that size: draws in flight keep the old one.
    void orphan(std::size_t bytes);
    unsigned id() const { return id_; }
    std::size_t size() const { return size_; }
    // True when there is no content on the GPU (never uploaded, or lost with the context).
    bool lost() const { return id_ == 0 || !onGpu(); }

protected:
    void onContextLost() override;

private:
    void ensure();
    Kind kind_;
    unsigned id_ = 0;
    std::size_t size_ = 0;
};

}  // namespace platform
