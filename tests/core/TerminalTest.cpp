/*
 * Checks Terminal's static state: what it reads from the screen and the machine at initialize, the
 * stack of back key listeners, and the pairs of focus listeners. Tests drive it through the event
 * loop's notify calls and read the order of calls from a log. Initialize works once until
 * shutdown, so a test that needs other answers than the fixture's shuts Terminal down first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Terminal.h"
#include "platform/runtime/EventLoop.h"
#include "support/LogRecorder.h"

using namespace rabbit;
using platform::EventLoop;

namespace {

// Every test of this fixture starts with a 360x640 screen on a Linux machine, which counts as no
// desktop, so focus pairs are accepted.
struct TerminalTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::vector<std::string> log;

    void SetUp() override { Terminal::initialize(screen(360, 640), GetBuild::withAnswers("x86_64", "6.1.0"), "Linux 6.1.0"); }

    // A stage is a pair of functions, not two numbers, because Terminal asks for the full screen
    // size again later.
    static Terminal::Stage screen(std::uint32_t w, std::uint32_t h) {
        return {[w] { return w; }, [h] { return h; }};
    }
    // Makes a listener that only writes its name to the log, so the log shows who got the key and
    // in which order.
    BackKeyListenerRef logger(const std::string& name) {
        return BackKeyListener::make([this, name] { log.push_back(name); });
    }
};

TEST_F(TerminalTest, InitializeReadsTheScreenAndTheMachineOnceAndTheTestOfDesktopIsFalseOnLinux) {
    EXPECT_EQ(Terminal::width, 360u);
    EXPECT_EQ(Terminal::height, 640u);
    EXPECT_EQ(Terminal::DEVICE_MODEL, "x86_64");
    EXPECT_EQ(Terminal::DEVICE_OS, "6.1.0");
    EXPECT_STREQ(Terminal::PLATFORM, "2");
    EXPECT_FALSE(Terminal::isDesktop());
    // A second initialize changes nothing.
    Terminal::initialize(screen(1, 1), GetBuild::stub(), "Windows 8");
    EXPECT_EQ(Terminal::width, 360u);
    EXPECT_EQ(Terminal::DEVICE_MODEL, "x86_64");
    // The second description names Windows, so this would be true had it been read.
    EXPECT_FALSE(Terminal::isDesktop());
}

TEST_F(TerminalTest, TheRealMachineAnswersFromUname) {
    Terminal::shutdown();
    // Created before initialize, so that it catches whatever is logged at the default level while
    // the machine is read.
    testsupport::LogRecorder shown{platform::Log::DEFAULT_LEVEL};
    Terminal::initialize(screen(10, 20));
    // The machine's names are a debug trace, not something the console shows at every start.
    EXPECT_TRUE(shown.lines().empty()) << shown.lines().front().text;
    ASSERT_TRUE(Terminal::DEVICE_MODEL.has_value());
    ASSERT_TRUE(Terminal::DEVICE_OS.has_value());
    EXPECT_FALSE(Terminal::DEVICE_MODEL->empty());
    EXPECT_NE(*Terminal::DEVICE_MODEL, Terminal::UNKNOWN);
    // The kept system name has to be a part of the full description, whatever machine runs the
    // test.
    EXPECT_NE(GetBuild::machineOsDescription().find(*Terminal::DEVICE_OS), std::string::npos);
    EXPECT_FALSE(Terminal::isDesktop());  // this suite runs on Linux
}

TEST_F(TerminalTest, AStubBuildReportsUnknownAndANonTextAnswerGivesNull) {
    Terminal::shutdown();
    Terminal::initialize(screen(10, 20), GetBuild::stub(), "Linux");
    EXPECT_EQ(Terminal::DEVICE_MODEL, "<unknown>");
    EXPECT_EQ(Terminal::DEVICE_OS, "<unknown>");
    Terminal::shutdown();
    // One missing answer leaves only its own field without a value; the other is still filled.
    Terminal::initialize(screen(10, 20), GetBuild::withAnswers(std::nullopt, "4.4"), "Linux");
    EXPECT_FALSE(Terminal::DEVICE_MODEL.has_value());
    EXPECT_EQ(Terminal::DEVICE_OS, "4.4");
}

TEST(TerminalDesktopTest, DesktopIsWindowsOrMacInTheLowerCasedDescription) {
    struct Case {
        const char* os;
        bool desktop;
    };
    // Case does not matter, as "WINDOWS 7" shows, and "OS" alone is not enough: "iPhone OS 8.1" is
    // no desktop.
    for (auto c : {Case{"Mac OS 10.9", true}, Case{"Windows 8", true}, Case{"WINDOWS 7", true},
                   Case{"Linux 3.4.0", false}, Case{"iPhone OS 8.1", false}})
        EXPECT_EQ(Terminal::isDesktopOs(c.os), c.desktop) << c.os;
}

TEST_F(TerminalTest, FullScreenSizeIsReadAnewAtEveryAccess) {
    Terminal::shutdown();
    std::uint32_t w = 100;
    // The width function refers to the local variable, so changing w to 300 acts like a resized
    // screen: fullScreenWidth follows, while the kept width stays at 100.
    Terminal::initialize({[&w] { return w; }, [] { return 200u; }}, GetBuild::stub(), "Linux");
    w = 300;
    EXPECT_EQ(Terminal::fullScreenWidth(), 300u);
    EXPECT_EQ(Terminal::width, 100u);  // the kept size moves only by the screen fit
}

TEST_F(TerminalTest, OnlyTheMostRecentBackKeyListenerGetsTheKey) {
    auto a = logger("A"), b = logger("B");
    // Listeners form a stack: B, attached last, takes the first key alone, and A gets the next one
    // only after B is detached.
    Terminal::attachBackKeyListener(a);
    Terminal::attachBackKeyListener(b);
    EXPECT_FALSE(loop.notifyBackKey());  // consumed: the system's action is suppressed
    Terminal::detachBackKeyListener(b);
    loop.notifyBackKey();
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
}

TEST_F(TerminalTest, DetachRemovesOneOccurrenceAndAbsentListenersAreIgnored) {
    auto a = logger("A"), b = logger("B");
    // The same listener may be on the stack more than once. Two attaches and one detach leave one
    // entry, and detaching the absent B neither throws nor changes the count.
    Terminal::attachBackKeyListener(a);
    Terminal::attachBackKeyListener(a);
    Terminal::detachBackKeyListener(a);
    Terminal::detachBackKeyListener(b);  // not on the stack
    EXPECT_EQ(Terminal::backKeyListenerCount(), 1u);
    loop.notifyBackKey();
    EXPECT_EQ(log, std::vector<std::string>{"A"});
    // Calling does not remove it.
    loop.notifyBackKey();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TerminalTest, AnEmptyStackLeavesTheKeyToTheSystemAndResetEmptiesIt) {
    // True means no listener took the key and the system may act on it; the same answer after the
    // reset shows that the stack is empty again.
    EXPECT_TRUE(loop.notifyBackKey());
    Terminal::attachBackKeyListener(logger("A"));
    Terminal::resetBackKeyListeners();
    EXPECT_TRUE(loop.notifyBackKey());
    EXPECT_TRUE(log.empty());
}

TEST_F(TerminalTest, ListenersReceiveOneNullForEveryParameterTheyDeclare) {
    std::vector<std::string> got;
    auto none = BackKeyListener::make([&] { got.push_back("none"); });
    auto one = BackKeyListener::make([&](const platform::Event* e) { got.push_back(e ? "one:event" : "one:null"); });
    // Logs the null text only if both arguments are null, so one stray event among them would
    // show.
    auto two = BackKeyListener::make([&](const platform::Event* e, const platform::Event* f) {
        got.push_back(e || f ? "two:event" : "two:null,null");
    });
    EXPECT_EQ(none->arity(), 0u);
    EXPECT_EQ(one->arity(), 1u);
    EXPECT_EQ(two->arity(), 2u);
    // With the stack emptied before each attach, exactly one listener is on it for each key.
    for (auto& l : {none, one, two}) {
        Terminal::resetBackKeyListeners();
        Terminal::attachBackKeyListener(l);
        loop.notifyBackKey();
    }
    EXPECT_EQ(got, (std::vector<std::string>{"none", "one:null", "two:null,null"}));
}

TEST_F(TerminalTest, AListenerMayDetachItselfWhileItRuns) {
    BackKeyListenerRef self;
    // Captured by reference, because self is assigned only after make returns; a copy taken here
    // would still be empty. The detach happens during the call, so the running listener has to
    // outlive its own removal from the stack.
    self = BackKeyListener::make([&] {
        log.push_back("once");
        Terminal::detachBackKeyListener(self);
    });
    Terminal::attachBackKeyListener(self);
    loop.notifyBackKey();
    EXPECT_TRUE(loop.notifyBackKey());
    EXPECT_EQ(log, std::vector<std::string>{"once"});
    self.reset();
}

TEST_F(TerminalTest, FocusPairsAlternateAndRunInRegistrationOrder) {
    auto pd = Terminal::focusListener([&] { log.push_back("P.deactivate"); });
    auto pa = Terminal::focusListener([&] { log.push_back("P.activate"); });
    auto qd = Terminal::focusListener([&] { log.push_back("Q.deactivate"); });
    auto qa = Terminal::focusListener([&] { log.push_back("Q.activate"); });
    // Registration order counts in both directions: P comes before Q on deactivate and again on
    // activate, not in reverse.
    Terminal::registerFocusListeners(pd, pa);
    Terminal::registerFocusListeners(qd, qa);
    loop.notifyActivate();  // not yet deactivated: nobody is called
    loop.notifyDeactivate();
    loop.notifyDeactivate();  // already deactivated: nobody again
    loop.notifyActivate();
    loop.notifyDeactivate();
    EXPECT_EQ(log, (std::vector<std::string>{"P.deactivate", "Q.deactivate", "P.activate", "Q.activate",
                                             "P.deactivate", "Q.deactivate"}));
}

TEST_F(TerminalTest, UnregisteringAPairStopsItAndMismatchedFunctionsThrowTheText) {
    auto pd = Terminal::focusListener([&] { log.push_back("P.deactivate"); });
    auto pa = Terminal::focusListener([&] { log.push_back("P.activate"); });
    auto qd = Terminal::focusListener([&] { log.push_back("Q.deactivate"); });
    auto qa = Terminal::focusListener([&] { log.push_back("Q.activate"); });
    Terminal::registerFocusListeners(pd, pa);
    Terminal::registerFocusListeners(qd, qa);
    try {
        // Both functions are registered, but in different pairs, so they do not match. The failed
        // call must leave both pairs in place, which the later deactivate shows by calling P and
        // Q.
        Terminal::unregisterFocusListeners(pd, qa);
        FAIL() << "no throw";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), "deactivateとactivateが対応したリスナーではありません");
        EXPECT_EQ(e.kind(), platform::Error::Kind::Value);
    }
    // A pair that was never registered throws as well, rather than being ignored like an absent
    // back key listener.
    auto never = Terminal::focusListener([] {});
    EXPECT_THROW(Terminal::unregisterFocusListeners(never, never), platform::Error);
    loop.notifyDeactivate();
    // P has been deactivated but not yet activated again. Removing it now also cancels the
    // activate it was due, so only Q appears in the rest of the log.
    Terminal::unregisterFocusListeners(pd, pa);  // while P waits for its activate
    loop.notifyActivate();
    loop.notifyDeactivate();
    EXPECT_EQ(log, (std::vector<std::string>{"P.deactivate", "Q.deactivate", "Q.activate", "Q.deactivate"}));
}

TEST_F(TerminalTest, OnADesktopFocusPairsAreNeverRegistered) {
    Terminal::shutdown();
    // "Mac OS 10.9" makes this a desktop, where registering a pair does nothing.
    Terminal::initialize(screen(10, 10), GetBuild::stub(), "Mac OS 10.9");
    auto d = Terminal::focusListener([&] { log.push_back("d"); });
    auto a = Terminal::focusListener([&] { log.push_back("a"); });
    Terminal::registerFocusListeners(d, a);
    loop.notifyDeactivate();
    loop.notifyActivate();
    EXPECT_TRUE(log.empty());
    // Elsewhere an unregistered pair throws; on a desktop it must not, so callers can register and
    // unregister the same way on every system.
    EXPECT_NO_THROW(Terminal::unregisterFocusListeners(d, a));
}

}  // namespace
