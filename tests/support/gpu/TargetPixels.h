// TargetPixels: reads what a render texture holds back to the CPU, for tests that check the
// content of off-screen buffers cell by cell.
#pragma once

#include "platform/gpu/BitmapData.h"

namespace platform {
class RenderTexture;
}

namespace testsupport {

// The texture's pixels as stored (premultiplied), top row first.
platform::BitmapData targetPixels(platform::RenderTexture& texture);

}  // namespace testsupport
