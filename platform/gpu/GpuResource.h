// GpuResource: something that lives on the GPU context and must be rebuilt when the context is
// created anew (textures, buffers, programs, render targets).
#pragma once

#include <cstdint>

namespace platform {

class GpuContext;

class GpuResource {
public:
    // Registers with the given context (by default the current one; none is allowed, which
    // makes a do-nothing resource for code that runs without a GPU).
    explicit GpuResource(GpuContext* context);
    GpuResource();
    virtual ~GpuResource();
    GpuResource(const GpuResource&) = delete;
    GpuResource& operator=(const GpuResource&) = delete;

    GpuContext* context() const { return context_; }
    // True when a context exists and the resource's GL objects belong to its current life.
    bool onGpu() const;

protected:
    // The context was lost: every GL name held is already invalid; forget them, delete nothing.
    virtual void onContextLost() {}
    // A new context exists: rebuild the GL objects (content that cannot be rebuilt is empty).
    virtual void onContextRestored() {}
    // The generation of the context these GL objects were made in.
    std::uint64_t generation_ = 0;

private:
    friend class GpuContext;
    GpuContext* context_ = nullptr;
};

}  // namespace platform
