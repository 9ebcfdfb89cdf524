// Texture3D: a model's texture: the decoded picture kept in memory and its GL texture, made on
// the first draw and filled again whenever the GPU context is created anew.
#pragma once

#include <memory>
#include <string>

#include "platform/gpu/BitmapData.h"

namespace platform {

class GpuContext;
class GpuTexture;

class Texture3D {
public:
    Texture3D(std::string name, BitmapData picture, bool repeat = true, bool smoothing = true);
    ~Texture3D();

    const std::string& name() const { return name_; }
    const BitmapData& picture() const { return picture_; }
    bool repeat() const { return repeat_; }
    bool smoothing() const { return smoothing_; }

    // Binds the GL texture of this picture on `context` to a texture unit (uploading it first
    // when needed).
    void bind(GpuContext& context, int unit);
    // Drops the GL texture (freeing a model).
    void release();

private:
    std::string name_;
    BitmapData picture_;
    bool repeat_;
    bool smoothing_;
    std::unique_ptr<GpuTexture> gpu_;
};

}  // namespace platform
