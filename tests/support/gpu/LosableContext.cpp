/*
 * Makes a headless context and marks it losable before the caller can use it.
 */
#include "support/gpu/LosableContext.h"

namespace testsupport {

std::unique_ptr<platform::GpuContext> losableContext(int width, int height) {
    auto gpu = platform::GpuContext::createHeadless(width, height);
    gpu->setContextLossPossible(true);
    return gpu;
}

}  // namespace testsupport
