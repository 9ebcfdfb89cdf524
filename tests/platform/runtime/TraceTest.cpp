/*
 * Shows that Trace hands its lines to the sink while one is set and, once the sink is cleared with
 * nullptr, writes them to stderr with a newline added.
 */
#include "platform/runtime/Trace.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(Trace, LinesGoToTheSinkUntilItIsRemoved) {
    std::vector<std::string> lines;
    Trace::setSink([&](const std::string& line) { lines.push_back(line); });
    Trace::write("[A] one");
    Trace::write(std::string_view("[B] two\0", 7));
    Trace::setSink(nullptr);
    testing::internal::CaptureStderr();
    Trace::write("[C] three");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[C] three\n");
    EXPECT_EQ(lines, (std::vector<std::string>{"[A] one", "[B] two"}));
}

}  // namespace
}  // namespace platform
