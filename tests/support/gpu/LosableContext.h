// LosableContext: a headless GPU context that says it can be lost, for tests that make the
// context anew and expect loaded textures to fill themselves again from their kept pixels.
#pragma once

#include <memory>

#include "platform/gpu/GpuContext.h"

namespace testsupport {

// A headless context of that size on which a loss is possible (textures keep their pixels).
std::unique_ptr<platform::GpuContext> losableContext(int width, int height);

}  // namespace testsupport
