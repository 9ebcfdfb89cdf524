/*
 * Checks which lines the log lets through, where they go and how its level is read from words and
 * settings. Most cases write through the static log calls and compare what a LogRecorder
 * collected; one removes the recorder and reads stderr instead. Threshold, sink and settings are
 * shared by the whole process, so the fixture resets level and settings after each case, and
 * recorders live in scopes that hand the sink back.
 */
#include "platform/runtime/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/Settings.h"
#include "platform/runtime/Trace.h"
#include "support/LogRecorder.h"

namespace platform {
namespace {

using testsupport::LogRecorder;
using Level = Log::Level;

// Restores the threshold and the settings a case changed.
class LogTest : public testing::Test {
protected:
    void TearDown() override {
        Log::setLevel(Log::DEFAULT_LEVEL);
        Settings::reset();
    }
};

void writeOneOfEach() {
    Log::error("[T] e");
    Log::warning("[T] w");
    Log::info("[T] i");
    Log::debug("[T] d");
}

TEST_F(LogTest, TheThresholdKeepsTheLinesAtOrAboveIt) {
    struct Case {
        Level level;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {Level::Error, {"[T] e"}},
        {Level::Warning, {"[T] e", "[T] w"}},
        {Level::Info, {"[T] e", "[T] w", "[T] i"}},
        {Level::Debug, {"[T] e", "[T] w", "[T] i", "[T] d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Log::levelName(c.level)));
        // The recorder also sets the threshold to the level it is given. A new one in each round
        // keeps one level's lines out of the next comparison.
        LogRecorder log(c.level);
        writeOneOfEach();
        EXPECT_EQ(log.texts(), c.written);
        EXPECT_EQ(Log::enabled(Level::Debug), c.level == Level::Debug);
    }
}

TEST_F(LogTest, ARunLogsInfoAndAboveUnlessTold) {
    EXPECT_EQ(Log::level(), Level::Info);
    LogRecorder log;
    writeOneOfEach();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"[T] e", "[T] w", "[T] i"}));
    EXPECT_EQ(log.texts(Level::Warning), std::vector<std::string>{"[T] w"});
}

TEST_F(LogTest, LinesGoToStderrAsGivenOnceTheSinkIsRemoved) {
    {
        LogRecorder log;
        // The view's seven characters end just before the NUL in the literal, so the recorded text
        // must be exactly "[B] two".
        Log::info(std::string_view("[B] two\0", 7));
        EXPECT_EQ(log.texts(), std::vector<std::string>{"[B] two"});
    }
    // The recorder's scope has closed, so lines now go to stderr. The debug line stays below the
    // default Info threshold, which leaves the warning with a newline added.
    testing::internal::CaptureStderr();
    Log::warning("[C] three");
    Log::debug("[C] hidden");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[C] three\n");
}

TEST_F(LogTest, ARecorderPutsBackTheSinkAndThresholdItFound) {
    LogRecorder outer;
    {
        LogRecorder inner(Level::Debug);
        Log::debug("[T] inner");
        EXPECT_EQ(inner.count("inner"), 1u);
    }
    EXPECT_EQ(Log::level(), Level::Info);
    Log::debug("[T] dropped");
    Log::info("[T] outer");
    EXPECT_EQ(outer.texts(), std::vector<std::string>{"[T] outer"});
}

TEST_F(LogTest, TheOlderTraceWritesInfoLinesThroughTheLog) {
    LogRecorder log;
    Trace::write("[A] one");
    EXPECT_EQ(log.texts(Level::Info), std::vector<std::string>{"[A] one"});
    Log::setLevel(Level::Warning);
    Trace::write("[A] two");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(LogTest, LevelWordsAreReadInAnyCase) {
    EXPECT_EQ(Log::parseLevel("error"), Level::Error);
    EXPECT_EQ(Log::parseLevel("WARNING"), Level::Warning);
    EXPECT_EQ(Log::parseLevel("Info"), Level::Info);
    EXPECT_EQ(Log::parseLevel("debug"), Level::Debug);
    // Near misses must fail too: a shortened word, a number, a leading space and trailing letters
    // all give no level.
    for (const char* bad : {"", "warn", "verbose", "3", " info", "debugx"}) {
        EXPECT_EQ(Log::parseLevel(bad), std::nullopt) << bad;
    }
    for (Level l : {Level::Error, Level::Warning, Level::Info, Level::Debug}) {
        EXPECT_EQ(Log::parseLevel(Log::levelName(l)), l);
    }
}

TEST_F(LogTest, TheSettingRaisesOrLowersTheThreshold) {
    for (auto [text, level] : {std::pair{"debug", Level::Debug}, std::pair{"error", Level::Error}}) {
        // Each round starts from the default again, so the second is not measured from the Debug
        // level the first one set.
        Log::setLevel(Log::DEFAULT_LEVEL);
        Settings::set(Log::LEVEL_SETTING, text);
        Log::applySettings();
        EXPECT_EQ(Log::level(), level) << text;
    }
}

TEST_F(LogTest, AnUnknownSettingWarnsWithoutEchoingItsValueAndKeepsTheThreshold) {
    Settings::set(Log::LEVEL_SETTING, "loud-secret");
    LogRecorder log;
    Log::applySettings();
    EXPECT_EQ(Log::level(), Level::Info);
    // This has to be an ASSERT, because the next line indexes the first warning.
    ASSERT_EQ(log.texts(Level::Warning).size(), 1u);
    EXPECT_NE(log.texts(Level::Warning)[0].find("LOG_LEVEL"), std::string::npos);
    EXPECT_FALSE(log.contains("loud-secret"));
}

}  // namespace
}  // namespace platform
