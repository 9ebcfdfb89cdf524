// ScreenPicture: a screenshot an end-to-end run wrote, kept in the build folder under a name of
// its own to be looked at, and read back. A screen's picture is far from blank: the check is made
// as it is read, so a run that drew nothing fails where its picture is named.
#pragma once

#include <filesystem>
#include <string>

#include "platform/gpu/BitmapData.h"

namespace testsupport {

class ScreenPicture {
public:
    // Copies `file` to the current folder as `keptAs` and decodes it; a missing file or a nearly
    // blank picture is a test failure (and a missing one reads as one pixel).
    static platform::BitmapData keep(const std::filesystem::path& file, const std::string& keptAs);
};

}  // namespace testsupport
