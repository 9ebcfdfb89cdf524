/*
 * Parses small text scripts of timed input and checks what they send into an event loop, frame by
 * frame. A step names either an absolute frame or a marker plus an offset; marked steps wait until
 * mark() reports the marker. A recorder listens on the loop and writes each event down with the
 * frame it came in, while the tests call runFrame() with rising frame numbers and watch for the
 * quit. The remaining cases cover screenshot requests, lines that parse() refuses, positions that
 * checkWithin() refuses, and loading from a file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/InputScript.h"
#include "platform/runtime/RuntimeEvents.h"
#include "support/TestSupport.h"

using namespace platform;
using Phase = RuntimeEvents::TouchPhase;

namespace {

// Every event the script sends, as text, with the frame it came in.
struct Recorder {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::vector<std::string> seen;
    // Read by the listeners when an event arrives, so it has to hold the current frame before
    // runFrame() is called. The tests use it directly as their loop counter for that reason.
    std::uint64_t frame = 0;
    Recorder() {
        // Captures this, and every listener keeps a copy, so a Recorder must stay where it was
        // built: a copied or moved one would still write into the old object.
        auto note = [this](const std::string& what) { seen.push_back(std::to_string(frame) + " " + what); };
        loop.addEventListener(RuntimeEvents::TOUCH, [note](Event& e) {
            auto t = std::any_cast<RuntimeEvents::TouchData>(e.data());
            // Every phase other than Began and Moved is written as "up".
            const char* phase = t.phase == Phase::Began ? "down" : t.phase == Phase::Moved ? "move" : "up";
            // The casts cut off the fraction, so a touch at 5.5 is logged as 5.
            note(std::string(phase) + " " + std::to_string(int(t.x)) + "," + std::to_string(int(t.y)) + " #" +
                 std::to_string(t.id));
        });
        loop.addEventListener(RuntimeEvents::BACK_KEY, [note](Event&) { note("back"); });
        loop.addEventListener(RuntimeEvents::DEACTIVATE, [note](Event&) { note("focus-lost"); });
        loop.addEventListener(RuntimeEvents::ACTIVATE, [note](Event&) { note("focus-back"); });
        loop.addEventListener(RuntimeEvents::TEXT_INPUT, [note](Event& e) {
            note("type " + std::any_cast<RuntimeEvents::TextInputData>(e.data()).text);
        });
    }
    // Runs frames 0..last; returns the frame of the quit, or -1.
    long run(InputScript& script, std::uint64_t last) {
        // Counts with the member and not a local, so the listeners see the same frame number as
        // the script.
        for (frame = 0; frame <= last; ++frame)
            if (script.runFrame(loop, frame)) return long(frame);
        return -1;
    }
};

TEST(InputScriptTest, StepsRunAtTheirFramesInTheOrderOfTheText) {
    auto script = InputScript::parse(R"(# a tap, a drag with a second finger, the keys
2 tap 10 20
4 down 5.5 6 1   # finger 1
4 back
5 move 7 8 1
6 up 7 8 1
7 focus-lost
8 type 12ab3
9 focus-back
)");
    Recorder r;
    EXPECT_EQ(r.run(script, 20), -1);
    // A tap becomes two events, down in its own frame and up in the next, here 2 and 3. A touch
    // without a finger number gets id 0. The two steps of frame 4 keep the order of the text, and
    // what follows a # is ignored.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"2 down 10,20 #0", "3 up 10,20 #0", "4 down 5,6 #1", "4 back",
                                                "5 move 7,8 #1", "6 up 7,8 #1", "7 focus-lost", "8 type 12ab3",
                                                "9 focus-back"}));
    EXPECT_TRUE(script.finished());
}

TEST(InputScriptTest, MarkedStepsCountFromTheFrameTheProgramReportsAndWaitForIt) {
    auto script = InputScript::parse("TitleScene+3 tap 1 2\nTitleScene+10 quit\n1 back\n");
    Recorder r;
    // The third line of the script runs although the two before it are still waiting: a marked
    // step does not hold up the others.
    for (r.frame = 0; r.frame < 50; ++r.frame) EXPECT_FALSE(script.runFrame(r.loop, r.frame));
    EXPECT_EQ(r.seen, std::vector<std::string>{"1 back"});
    EXPECT_FALSE(script.finished());
    // Reported at frame 50, the marker puts the tap at 53, its release at 54 and the quit at 60.
    // Had the report at 70 counted, they would have moved to 73, 74 and 80.
    script.mark("TitleScene", 50);
    script.mark("TitleScene", 70);  // only the first report counts
    EXPECT_TRUE(script.reached("TitleScene"));
    long quitAt = -1;
    // The frame is stored inside the body because ++r.frame still runs once after the quit; by
    // then the counter stands at 61.
    for (r.frame = 50; r.frame < 100 && quitAt < 0; ++r.frame)
        if (script.runFrame(r.loop, r.frame)) quitAt = long(r.frame);
    EXPECT_EQ(quitAt, 60);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"1 back", "53 down 1,2 #0", "54 up 1,2 #0"}));
    EXPECT_TRUE(script.finished());
}

// A scene entered again, or a window opened again: its later reports are named by their count.
TEST(InputScriptTest, ALaterReportOfAMarkerIsNamedByItsCount) {
    // "Map" and "Map@1" both mean the first report, at frame 10, giving 11 and 12. "Map@2" counts
    // from the second, at 20, giving 23. "Map@3" waits for a third report.
    auto script = InputScript::parse("Map+1 back\nMap@1+2 back\nMap@2+3 back\nMap@3+1 quit\n");
    Recorder r;
    script.mark("Map", 10);
    // A report of another marker in between does not raise the count of "Map".
    script.mark("Other", 12);
    script.mark("Map", 20);
    for (r.frame = 10; r.frame < 40; ++r.frame) EXPECT_FALSE(script.runFrame(r.loop, r.frame));
    EXPECT_EQ(r.seen, (std::vector<std::string>{"11 back", "12 back", "23 back"}));
    EXPECT_EQ(script.markersNeverReached(), std::vector<std::string>{"Map@3 (line 4)"});
    script.mark("Map", 40);
    // The third report came at 40, so the quit is due at 40 + 1.
    EXPECT_TRUE(script.runFrame(r.loop, 41));
    EXPECT_TRUE(script.finished());
}

TEST(InputScriptTest, ScreenshotsAreHandedOverOnceInTheFrameTheyWereAskedIn) {
    auto script = InputScript::parse("2 shot first.png\n2 shot second-2.png\n4 shot third_3.png\n");
    Recorder r;
    std::vector<std::vector<std::string>> byFrame;
    for (r.frame = 0; r.frame < 6; ++r.frame) {
        script.runFrame(r.loop, r.frame);
        // Taking the names also clears them: the two from frame 2 are not handed over again in
        // frame 3.
        byFrame.push_back(script.takeShots());
    }
    EXPECT_EQ(byFrame[2], (std::vector<std::string>{"first.png", "second-2.png"}));
    EXPECT_EQ(byFrame[4], std::vector<std::string>{"third_3.png"});
    EXPECT_TRUE(byFrame[3].empty());
    EXPECT_TRUE(byFrame[5].empty());
    EXPECT_TRUE(script.finished());
}

TEST(InputScriptTest, AStepWhoseFrameHasPassedRunsAtOnce) {
    auto script = InputScript::parse("3 back\n");
    Recorder r;
    // The script first runs at frame 10, seven frames after its step was due. The step is neither
    // dropped nor sent with its old frame number.
    r.frame = 10;
    script.runFrame(r.loop, 10);
    EXPECT_EQ(r.seen, std::vector<std::string>{"10 back"});
}

TEST(InputScriptTest, MalformedLinesAreRefusedNamingTheLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    for (const Case& c : {Case{"tap 1 2", "line 1: the frame must be a whole number"},
                          Case{"\n\n5", "line 3: a step needs a frame and an event"},
                          Case{"-1 back", "the frame must be a whole number"},
                          Case{"5 jump", "unknown event \"jump\""},
                          Case{"5 tap 1", "\"tap\" takes 2 to 3 values"},
                          Case{"5 back now", "\"back\" takes 0 values"},
                          Case{"5 down x 2", "a position must be a number"},
                          Case{"5 down nan 2", "a position must be a number"},
                          Case{"5 down 1e9 2", "a position must be a number"},
                          Case{"9Scene+1 back", "is not a marker name"},
                          Case{"Scene+ back", "the frame after the marker"},
                          Case{"Scene@0+1 back", "is not a marker name"},
                          Case{"Scene@+1 back", "is not a marker name"},
                          Case{"Scene@2x+1 back", "is not a marker name"},
                          Case{"@2+1 back", "is not a marker name"},
                          Case{"Scene@2@3+1 back", "is not a marker name"},
                          Case{"99999999999 back", "the frame must be"},
                          Case{"5 shot", "\"shot\" takes 1 values"},
                          Case{"5 shot ../up.png", "a plain file name"},
                          Case{"5 shot /tmp/x.png", "a plain file name"},
                          Case{"5 shot .hidden", "a plain file name"},
                          Case{"5 type", "\"type\" takes 1 values"},
                          Case{"5 type 12 34", "\"type\" takes 1 values"},
                          Case{"5 type a\x01b", "a control character"}}) {
        try {
            InputScript::parse(c.text);
            // Reached only when parse() accepted the text. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << " -> " << e.what();
        }
    }
}

TEST(InputScriptTest, TouchesOutsideTheScreenAreRefusedNamingTheLine) {
    // Both corners of a 360x640 screen are inside: 0 0 and 359 639. The upper bounds themselves
    // are outside, as the cases below show with 360 and 640.
    const auto script = InputScript::parse("0 back\n1 tap 0 0\n2 tap 359 639\nTitleScene+1 down 10 20\n");
    EXPECT_NO_THROW(script.checkWithin(360, 640));
    struct Case {
        const char* text;
        const char* says;
    };
    // parse() does not know the screen size, so these texts are well formed and checkWithin() is
    // what refuses them. Marked steps are checked without their marker having been reported, and
    // -0.5 is refused instead of being rounded to 0.
    for (const Case& c : {Case{"0 back\n5 tap 360 10", "line 2: the position 360 10 is outside the screen of 360x640"},
                          Case{"5 down 10 640", "line 1: the position 10 640"},
                          Case{"5 tap -1 3", "line 1: the position -1 3"},
                          Case{"0 tap 1 1\nA+1 move 12 -0.5", "line 2: the position 12 -0.5"},
                          Case{"5 up 400 900 1", "line 1: the position 400 900"}}) {
        try {
            InputScript::parse(c.text).checkWithin(360, 640);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << " -> " << e.what();
        }
    }
}

TEST(InputScriptTest, MarkersThatNeverCameAreNamedOnceWithTheirFirstLine) {
    EventLoop loop(EventLoop::ClockMode::Manual);
    auto script = InputScript::parse("0 back\nTitleScene+1 back\nSplash+2 back\nTitleScene+5 quit\n");
    EXPECT_EQ(script.markersNeverReached(), (std::vector<std::string>{"TitleScene (line 2)", "Splash (line 3)"}));
    script.mark("Splash", 0);
    // Splash was reported at 0, so its step runs at frame 2 within these four frames. The two
    // steps on TitleScene keep the script unfinished.
    for (std::uint64_t f = 0; f < 4; ++f) script.runFrame(loop, f);
    EXPECT_FALSE(script.finished());
    EXPECT_EQ(script.markersNeverReached(), (std::vector<std::string>{"TitleScene (line 2)"}));
    script.mark("TitleScene", 4);
    // The list is about markers, not steps: it is empty as soon as TitleScene is reported,
    // although its steps for frames 5 and 9 have not run.
    EXPECT_TRUE(script.markersNeverReached().empty());
}

TEST(InputScriptTest, LoadsAFileAndNamesOneThatCannotBeRead) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "run.txt", "0 quit\n");
    auto script = InputScript::load(dir / "run.txt");
    ASSERT_EQ(script.steps().size(), 1u);
    EXPECT_EQ(script.steps()[0].kind, InputScript::Kind::Quit);
    // A file that cannot be read gives an Error, whereas a malformed line gives
    // std::invalid_argument.
    EXPECT_THROW(InputScript::load(dir / "missing.txt"), Error);
}

}  // namespace
