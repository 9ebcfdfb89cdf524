/*
 * Keeps a copy of a screenshot, decodes it and fails the test when the picture shows too few
 * colours.
 */
#include "support/e2e/ScreenPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "support/TestSupport.h"

namespace testsupport {

platform::BitmapData ScreenPicture::keep(const std::filesystem::path& file, const std::string& keptAs) {
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    if (!std::filesystem::exists(file)) return platform::BitmapData(1, 1);
    writeFile(std::filesystem::current_path() / keptAs, readFile(file));
    auto p = platform::BitmapData::decodePng(readFile(file), keptAs);
    // Every fourth pixel in both directions is sampled, and the mask keeps the upper four bits of
    // each colour channel, so 0x12 and 0x1F count as the same shade. At least 13 distinct values
    // must remain.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < p.height(); y += 4)
        for (int x = 0; x < p.width(); x += 4) colours.insert(p.getPixel32(x, y) & 0xF0F0F0);
    EXPECT_GT(colours.size(), 12u) << keptAs << " is nearly blank";
    return p;
}

}  // namespace testsupport
