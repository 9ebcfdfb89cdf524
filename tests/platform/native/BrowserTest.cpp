/*
 * Checks how links leave the program: Browser::instance() lets through only well-formed http and
 * https addresses and hands them to the installed browser. The fixture installs a
 * RecordingBrowser, which lists the links instead of opening them, and collects the log lines; its
 * destructor puts back both the earlier browser and the earlier sink. The last test uses the real
 * SdlBrowser with a PATH that holds only a made-up xdg-open.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/native/Browser.h"
#include "platform/native/RecordingBrowser.h"
#include "platform/native/SdlBrowser.h"
#include "platform/runtime/Log.h"
#include "support/EnvGuard.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"

using namespace platform;

namespace {

struct BrowserTest : ::testing::Test {
    RecordingBrowser* browser = nullptr;
    std::unique_ptr<Browser> previous;
    std::vector<std::string> trace;
    Log::Sink previousSink;

    BrowserTest() {
        auto b = std::make_unique<RecordingBrowser>();
        // The slot takes over ownership, so this plain pointer is good only until the destructor
        // installs the previous browser.
        browser = b.get();
        previous = Browser::install(std::move(b));
        // Every line logged during these tests has to be a warning. The sink holds the fixture's
        // address, so it must be replaced before the fixture goes.
        previousSink = Log::setSink([this](Log::Level level, const std::string& line) {
            EXPECT_EQ(level, Log::Level::Warning);
            trace.push_back(line);
        });
    }
    ~BrowserTest() override {
        Log::setSink(previousSink);
        Browser::install(std::move(previous));
    }
};

TEST_F(BrowserTest, OnlyPlainHttpAndHttpsLinksAreOpened) {
    struct Case {
        std::string url;
        bool opened;
    };
    // The scheme is matched in either case, and a host has to follow it. The case with an embedded
    // NUL gives its length of 22, the 20 characters of the address plus the NUL and "x", because a
    // string made from the literal alone would end at the NUL.
    const std::vector<Case> cases = {
        {"https://example.com/api/document/kiyaku?user_id=1&version=1.0.7&platform=2", true},
        {"http://example.com/contact.php?entry_os=Linux+6.1", true},
        {"HTTPS://example.com/", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"zembrola://verify", false},
        {"--help", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nrm", false},
        {"https://example.com/\t", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7F", false},
        {"https://example.com/" + std::string(Browser::MAX_URL_LENGTH, 'a'), false},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the size afterwards is 1 or 0 for this address alone.
        browser->opened.clear();
        EXPECT_EQ(Browser::instance().openURL(c.url), c.opened) << c.url;
        EXPECT_EQ(browser->opened.size(), c.opened ? 1u : 0u) << c.url;
    }
}

TEST_F(BrowserTest, OpenedLinksAreRecordedInOrderAndARefusalNeverLogsTheAddress) {
    Browser::instance().openURL("https://a.example/1");
    Browser::instance().openURL("https://a.example/secret-token");
    Browser::instance().openURL("ftp://a.example/secret-token");
    EXPECT_EQ(browser->opened, (std::vector<std::string>{"https://a.example/1", "https://a.example/secret-token"}));
    // Of the three calls only the refused ftp link logs a line; opening a link is silent.
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].find("secret-token"), std::string::npos) << trace[0];
}

TEST_F(BrowserTest, ASystemFailureIsReportedAsFalse) {
    // The address itself is acceptable, so the false and the one warning come from the failed
    // opening and not from the check.
    browser->succeed = false;
    EXPECT_FALSE(Browser::instance().openURL("https://a.example/"));
    EXPECT_EQ(trace.size(), 1u);
}

TEST(BrowserSlot, WithNothingInstalledARecordingBrowserIsUsedSoTestsNeverStartABrowser) {
    // Empties the slot, and install hands back what was in it so that it can be restored below.
    auto previous = Browser::install(nullptr);
    EXPECT_NE(dynamic_cast<RecordingBrowser*>(&Browser::instance()), nullptr);
    Browser::install(std::move(previous));
}

}  // namespace

namespace {

// The desktop's browser is started through xdg-open, which SDL does not wait for: a machine
// without it is told so by name, and the link is not taken as opened.
TEST(SdlBrowserTest, AMissingOpenerIsNamedAndTheLinkIsNotTakenAsOpened) {
    testsupport::TempDir dir;
    testsupport::EnvGuard env;
    testsupport::LogRecorder log;
    auto previous = Browser::install(std::make_unique<SdlBrowser>());
    const std::string url = "https://example.com/api/document/kiyaku?user_id=1";

    std::filesystem::create_directories(dir / "bin");
    // PATH names one empty folder, so an xdg-open installed on the machine is not found.
    env.set("PATH", (dir / "bin").string());
    EXPECT_FALSE(Browser::instance().openURL(url));
    EXPECT_EQ(log.count("[SdlBrowser] xdg-open is not installed (it comes with xdg-utils)"), 1u);
    EXPECT_EQ(log.count(url), 0u) << "the address is never logged";

    // An opener that is there but may not run is as good as none.
    const auto opener = dir / "bin" / "xdg-open";
    // Needs nothing from PATH, as the shell is named by its full path and exit is built into it.
    testsupport::writeFile(opener, "#!/bin/sh\nexit 0\n");
    // Without an execute bit the file is found but cannot be run, which gives the same message as
    // a missing one.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_read);
    log.clear();
    EXPECT_FALSE(Browser::instance().openURL(url));
    EXPECT_EQ(log.count("xdg-open is not installed"), 1u);

    // One that runs is handed the link.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    log.clear();
    EXPECT_TRUE(Browser::instance().openURL(url));
    // A success logs nothing; the log was cleared just before, so earlier warnings do not count.
    EXPECT_TRUE(log.lines().empty());
    Browser::install(std::move(previous));
}

}  // namespace
