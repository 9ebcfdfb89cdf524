/*
 * Checks the local socket through which a second start of the program hands its app-link address
 * to the one already running. The channel is served by the test's event loop, while a client on
 * another thread or a raw socket talks to it. An accepted address comes back as an INVOKE event
 * and is collected in a list; a refused one only raises a counter. The later tests are about the
 * socket file: taking over a dead one, leaving a live one alone, removing it with the channel or
 * the loop, and choosing its default path.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/native/AppLinkChannel.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "support/TestSupport.h"

using namespace platform;

namespace {

constexpr const char* SCHEME = "zembrola";

struct AppLinkChannelTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    testsupport::TempDir dir;
    // Lies in the test's own temporary folder, so it cannot meet the socket of another test or of
    // a real program.
    std::filesystem::path socket = dir / "app.sock";
    std::vector<RuntimeEvents::InvokeData> invoked;
    Log::Sink previousSink;

    AppLinkChannelTest() {
        loop.addEventListener(RuntimeEvents::INVOKE, [this](Event& e) {
            if (auto* d = e.dataAs<RuntimeEvents::InvokeData>()) invoked.push_back(*d);
        });
        // Silences the log for the test; the destructor puts the earlier sink back.
        previousSink = Log::setSink([](Log::Level, const std::string&) {});
    }
    ~AppLinkChannelTest() override { Log::setSink(previousSink); }

    // A second start on its own thread (it is another program); the loop serves it meanwhile.
    bool forwardFromSecondStart(const std::string& address) {
        // Written by the second thread and read by this one, hence atomic. "done" is set last, so
        // the result is there once the loop sees it.
        std::atomic<bool> delivered = false, done = false;
        std::thread second([&] {
            delivered = AppLinkChannel::forward(socket, address, SCHEME);
            done = true;
        });
        // The channel is served by this loop, so it has to run before the join; joining first
        // could leave the two threads waiting for each other.
        loop.runUntil([&] { return done.load(); });
        second.join();
        return delivered.load();
    }
    // Raw bytes from a client that does not speak the protocol; returns once the program has
    // closed the connection.
    void sendRaw(const std::string& bytes) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, socket.c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        // A recv of 0 means that the other side has closed. MSG_DONTWAIT gives -1 while nothing
        // has come, so the loop keeps turning; a blocking read would hold up the very loop that
        // has to close the connection.
        bool closed = loop.runUntil([&] {
            char b[16];
            return ::recv(fd, b, sizeof b, MSG_DONTWAIT) == 0;
        });
        EXPECT_TRUE(closed);
        ::close(fd);
    }
};

TEST(AppLinkAddress, OnlyWellFormedAddressesOfTheSchemeAreTaken) {
    struct Case {
        std::string address;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"zembrola://verify?oauth_token=a&oauth_verifier=b", true},
        {"ZEMBROLA://google_oauth?code=4/0Ab%2B", true},
        {"zembrola://verify?name=\xE3\x81\x86", true},
        {"zembrola://", false},
        {"zembrola:verify", false},
        {"https://example.com/", false},
        {"zembrolax://verify", false},
        {"--zembrola://verify", false},
        {"zembrola://verify\n--flag", false},
        {"zembrola://a b", false},
        {"zembrola://a\x7F", false},
        {"zembrola://\xE3\x81", false},
        {"zembrola://\xFF", false},
        {"zembrola://" + std::string(AppLinkChannel::MAX_ADDRESS_LENGTH, 'a'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(AppLinkChannel::isValidAddress(c.address, SCHEME), c.valid) << c.address;
}

TEST_F(AppLinkChannelTest, ASecondStartHandsItsAddressToTheRunningProgramAsAnInvokeNotice) {
    AppLinkChannel channel(loop, socket, SCHEME);
    ASSERT_TRUE(channel.listening());
    struct stat st {};
    ASSERT_EQ(stat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only the user may connect";

    EXPECT_TRUE(forwardFromSecondStart("zembrola://verify?oauth_verifier=v1"));
    EXPECT_TRUE(forwardFromSecondStart("zembrola://google_oauth?code=c2"));
    // Stops the test before the list is indexed if a notice is missing.
    ASSERT_EQ(invoked.size(), 2u);
    EXPECT_EQ(invoked[0].reason, RuntimeEvents::OPEN_URL);
    EXPECT_EQ(invoked[0].arguments, std::vector<std::string>{"zembrola://verify?oauth_verifier=v1"});
    EXPECT_EQ(invoked[1].arguments, std::vector<std::string>{"zembrola://google_oauth?code=c2"});
    EXPECT_EQ(channel.refused(), 0u);
}

TEST_F(AppLinkChannelTest, WhatIsNotAnAddressOfTheSchemeIsRefusedAndNothingIsRaised) {
    AppLinkChannel channel(loop, socket, SCHEME);
    // forward checks the address itself and sends nothing, so this attempt does not show in the
    // channel's count of refusals.
    EXPECT_FALSE(forwardFromSecondStart("https://example.com/")) << "the second start checks first";
    sendRaw("https://example.com/\n");
    sendRaw("zembrola://a\x01\n");
    // Has no line end, yet it is refused as soon as it is longer than an address may be, so a
    // client cannot make the channel gather input without limit.
    sendRaw(std::string(AppLinkChannel::MAX_ADDRESS_LENGTH + 10, 'z'));
    sendRaw("zembrola://no-line-end");
    EXPECT_TRUE(invoked.empty());
    // The three are the two complete but invalid lines and the over-long one.
    EXPECT_EQ(channel.refused(), 3u) << "the unfinished line is dropped without a word";
    EXPECT_TRUE(forwardFromSecondStart("zembrola://verify")) << "the channel still works";
    EXPECT_EQ(invoked.size(), 1u);
}

TEST_F(AppLinkChannelTest, NoProgramListeningMeansTheSecondStartRunsItself) {
    // No channel was made on this path, so nobody takes the address and the caller learns it from
    // the false.
    EXPECT_FALSE(AppLinkChannel::forward(socket, "zembrola://verify", SCHEME));
}

TEST_F(AppLinkChannelTest, ASocketLeftByAnEndedRunIsTakenOverButALiveOneIsLeftAlone) {
    {
        // An earlier run that died without cleaning up: its socket file stays.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, socket.c_str());
        // bind creates the file and close does not remove it, so the path stays behind with nobody
        // listening.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    AppLinkChannel first(loop, socket, SCHEME);
    EXPECT_TRUE(first.listening());
    AppLinkChannel second(loop, socket, SCHEME);
    EXPECT_FALSE(second.listening()) << "the running program keeps its socket";
    // Run while the second channel still exists: the address has to reach the first one, and only
    // once, so the failed start has not disturbed the socket.
    EXPECT_TRUE(forwardFromSecondStart("zembrola://verify"));
    EXPECT_EQ(invoked.size(), 1u);
}

TEST_F(AppLinkChannelTest, TheSocketGoesWithTheChannelOrWithALoopThatEndsFirst) {
    { AppLinkChannel channel(loop, socket, SCHEME); }
    EXPECT_FALSE(std::filesystem::exists(socket));

    std::unique_ptr<AppLinkChannel> outliving;
    {
        EventLoop shortLived(EventLoop::ClockMode::Manual);
        // This channel outlives its loop on purpose: the loop ends with the block while the
        // channel is still held outside it.
        outliving = std::make_unique<AppLinkChannel>(shortLived, socket, SCHEME);
        ASSERT_TRUE(outliving->listening());
    }
    EXPECT_FALSE(outliving->listening()) << "closed with its loop";
    EXPECT_FALSE(std::filesystem::exists(socket));
    outliving.reset();  // touches no loop (ASan would tell)
}

TEST(AppLinkSocketPath, TheRuntimeFolderOrAPrivateOneUnderTmp) {
    testsupport::TempDir runtime;
    ::chmod(runtime.path().c_str(), 0700);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer that getenv returned. After this, "old"
    // only tells whether the variable was set.
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    EXPECT_EQ(AppLinkChannel::defaultSocketPath("rabbit"), runtime.path() / "rabbit.sock");
    ::chmod(runtime.path().c_str(), 0755);
    // The variable is the same as before; only the folder's mode went from 0700 to 0755, and that
    // is enough to turn to the folder under /tmp.
    auto fallback = AppLinkChannel::defaultSocketPath("rabbit");
    EXPECT_EQ(fallback.parent_path(), std::filesystem::path("/tmp") / ("rabbit-" + std::to_string(getuid())))
        << "a folder others can read is not used";
    struct stat st {};
    // Asking for the path is enough to have the fallback folder there, open to its owner alone.
    ASSERT_EQ(stat(fallback.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A variable that was unset is unset again, not left as an empty one.
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
