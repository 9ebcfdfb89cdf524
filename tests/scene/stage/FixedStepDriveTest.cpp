// The stage screen's step clock: how many fixed steps a frame runs for the time that passed, the
// cap of 60 and the dropped backlog, and the reset that owes nothing.
#include <gtest/gtest.h>

#include "scene/stage/FixedStepDrive.h"

using rabbit::FixedStepDrive;

namespace {

TEST(FixedStepDrive, AFrameRunsTheStepsTheStepClockIsBehindAtMostSixty) {
    struct Case {
        const char* what;
        double elapsedMs;
        int steps;
        // Where the step clock stands afterwards, from the start.
        double preTimer;
    };
    const Case cases[] = {
        {"no time", 0, 0, 0},
        {"one millisecond owes the step that starts at 0", 1, 1, FixedStepDrive::STEP_MS},
        {"one frame", 17, 2, 2 * FixedStepDrive::STEP_MS},
        {"half a second", 500, 30, 30 * FixedStepDrive::STEP_MS},
        {"just under a second", 999, 60, 999},
        {"a stall of two seconds: 60 steps, then from the wall clock", 2000, 60, 2000},
    };
    for (const auto& c : cases) {
        double now = 1000;
        FixedStepDrive drive([&] { return now; });
        now += c.elapsedMs;
        int ran = 0;
        EXPECT_EQ(drive.run([&] { ++ran; }), c.steps) << c.what;
        EXPECT_EQ(ran, c.steps) << c.what;
        EXPECT_NEAR(drive.preTimer(), 1000 + c.preTimer, 1e-9) << c.what;
    }
}

TEST(FixedStepDrive, TheDroppedBacklogIsNeverCaughtUpAndAResetOwesNothing) {
    double now = 0;
    FixedStepDrive drive([&] { return now; });
    now = 2000;
    int steps = drive.run([] {});
    EXPECT_EQ(steps, 60);
    now += 16;
    steps = drive.run([] {});
    EXPECT_EQ(steps, 1) << "the play is a second behind and stays so";
    // The clock read again when the cap is hit: a step that takes time moves it.
    now = 5000;
    steps = drive.run([&] { now += 1; });
    EXPECT_EQ(steps, 60);
    EXPECT_DOUBLE_EQ(drive.preTimer(), 5060);
    now = 9000;
    drive.reset();
    EXPECT_EQ(drive.run([] {}), 0) << "a pause's time is not owed";
}

}  // namespace

// A scripted run: one step per drawn frame, whether the frame took no time or two seconds.
TEST(FixedStepDrive, AScriptedRunStepsOncePerFrameWhateverTheWallClockDid) {
    FixedStepDrive::oneStepPerFrame() = true;
    double now = 0;
    FixedStepDrive drive([&] { return now; });
    FixedStepDrive::oneStepPerFrame() = false;
    int ran = 0;
    for (double elapsed : {0.0, 1.0, 36.0, 2000.0, 16.0}) {
        now += elapsed;
        EXPECT_EQ(drive.run([&] { ++ran; }), 1) << elapsed << " ms";
    }
    EXPECT_EQ(ran, 5);
    drive.reset();
    EXPECT_EQ(drive.run([] {}), 1) << "a reset changes nothing of it";
    FixedStepDrive wallClocked([&] { return now; });
    now += 2000;
    EXPECT_EQ(wallClocked.run([] {}), 60) << "a drive made after the switch went off follows the wall clock";
}
