/*
 * Sends uncaught errors through a manually clocked event loop into UncaughtErrorReporter objects
 * and compares what reaches the recorder with what was expected. The fixture owns the loop and the
 * recorder, and listen() hooks a reporter to the loop's uncaught-error event. The tests hand the
 * reporter an int by reference, so the count that drives the limit can be read from outside and
 * shared between reporters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/UncaughtErrorReporter.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "support/ReportRecorder.h"

using namespace rabbit;
using platform::Error;
using platform::EventLoop;

namespace {

using Report = testsupport::ReportRecorder::Report;

struct UncaughtErrorReporterTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    testsupport::ReportRecorder reports;
    // Refers into reports, so it has to be declared after it: members are initialised in
    // declaration order.
    std::vector<Report>& sent = reports.sent;
    void listen(UncaughtErrorReporter& r) {
        // The handler holds the reporter by reference, so the reporter must still be alive
        // whenever the loop dispatches an uncaught error.
        loop.addEventListener(platform::RuntimeEvents::UNCAUGHT_ERROR, [&r](platform::Event& e) { r.handle(e); });
    }
};

TEST_F(UncaughtErrorReporterTest, ObjectsAndNoticesAreReportedAndTheSixthIsOnlySuppressed) {
    int count = 0;
    UncaughtErrorReporter r("Test", "10", "11", count, nullptr);
    listen(r);
    loop.reportUncaughtError(Error("boom", 7));
    loop.reportUncaughtError(Error::event("io failed", 2032));
    loop.reportUncaughtError(Error::value("a bare text"));  // uses up a count, sends nothing
    loop.reportUncaughtError(Error("four"));
    loop.reportUncaughtError(Error("five"));
    loop.reportUncaughtError(Error("six"));
    // boom, io failed, the bare text, four and five take the count from 0 to 5. At six the limit
    // is already reached, so the count stays put and only four reports exist.
    EXPECT_EQ(count, 5);
    // Error objects go out under the first id with their stack trace, error events under the
    // second id with their message. An error made without a code reports 0, and a null identity
    // function leaves both identity fields unset.
    EXPECT_EQ(sent, (std::vector<Report>{{std::nullopt, std::nullopt, "10", Error("boom", 7).stackTrace(), 7},
                                         {std::nullopt, std::nullopt, "11", "io failed", 2032},
                                         {std::nullopt, std::nullopt, "10", Error("four").stackTrace(), 0},
                                         {std::nullopt, std::nullopt, "10", Error("five").stackTrace(), 0}}));
}

TEST_F(UncaughtErrorReporterTest, EveryErrorIsSuppressedAlsoPastTheLimit) {
    // Starting at the limit takes the handler straight down its suppress-only path: nothing is
    // sent and the count does not grow further.
    int count = UncaughtErrorReporter::LIMIT;
    UncaughtErrorReporter r("Test", "10", "11", count, nullptr);
    listen(r);
    platform::Event notice(platform::RuntimeEvents::UNCAUGHT_ERROR, Error("late"));
    EXPECT_FALSE(loop.dispatchEvent(notice));  // default prevented
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(count, UncaughtErrorReporter::LIMIT);
}

TEST_F(UncaughtErrorReporterTest, ReportersOfOneKindShareTheCountAndSendTheirIdentity) {
    int count = 0;
    UncaughtErrorReporter first("Boot", "20", "21", count, [] {
        return UncaughtErrorReporter::Identity{"uuid-1", "1001"};
    });
    UncaughtErrorReporter second("Boot", "20", "21", count, [] {
        return UncaughtErrorReporter::Identity{"uuid-2", "1002"};
    });
    listen(first);
    listen(second);
    // Listeners run in the order they were added: x makes the count 1 and 2, y 3 and 4, and z
    // reaches 5 in the first reporter, so sent[4] carries uuid-1.
    loop.reportUncaughtError(Error::event("x", 5));  // both count it
    loop.reportUncaughtError(Error("y", 6));
    loop.reportUncaughtError(Error("z", 8));  // first counts the fifth, second stops
    EXPECT_EQ(count, 5);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], (Report{"uuid-1", "1001", "21", "x", 5}));
    EXPECT_EQ(sent[1], (Report{"uuid-2", "1002", "21", "x", 5}));
    EXPECT_EQ(sent[4].uuid, "uuid-1");
}

TEST_F(UncaughtErrorReporterTest, FailuresWhileReportingAreSwallowedButCounted) {
    int count = 0;
    // The identity function throws before anything can be sent, yet the error has already used up
    // one of the counted places.
    UncaughtErrorReporter noPlayer("Boot", "20", "21", count,
                                   []() -> UncaughtErrorReporter::Identity { throw std::runtime_error("no player yet"); });
    listen(noPlayer);
    loop.reportUncaughtError(Error("early"));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(sent.empty());
    // The report function is static, so replacing it also affects the reporter created earlier in
    // this test.
    UncaughtErrorReporter::setReportFunction([](auto&&...) { throw Error("network down"); });
    EXPECT_NO_THROW(loop.reportUncaughtError(Error("later")));
    EXPECT_EQ(count, 2);
    // An empty function is the third failure: with nothing to call, the error is still counted and
    // nothing escapes to the loop.
    UncaughtErrorReporter::setReportFunction({});
    EXPECT_NO_THROW(loop.reportUncaughtError(Error("no channel")));
    EXPECT_EQ(count, 3);
}

}  // namespace
