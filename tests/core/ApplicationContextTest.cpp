// The application context: fresh state per context, nesting, the order of ending, no state after
// the end, and a run that ends with a download still in flight touching nothing of a gone loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/AssetProvider.h"
#include "assets/Downloader.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/ApplicationContext.h"
#include "core/ApplicationInitializer.h"
#include "core/RunContext.h"
#include "core/Terminal.h"
#include "game/level/ILevelMedia.h"
#include "game/level/LevelMedia.h"
#include "net/RemoteRequest.h"
#include "payment/PaymentService.h"
#include "platform/http/HttpClient.h"
#include "platform/native/ScriptedStoreBilling.h"
#include "platform/runtime/EventLoop.h"
#include "utils/MathEx.h"
#include "support/FreshRun.h"
#include "support/SilentListener.h"
#include "support/TestSupport.h"

namespace rabbit {
namespace {

using platform::EventLoop;

Terminal::Stage screen() {
    return {[] { return 360u; }, [] { return 640u; }};
}

TEST(ApplicationContextTest, AFreshContextStartsEmptyAndTheOuterOneComesBackWhenItGoes) {
    EventLoop loop(EventLoop::ClockMode::Manual);
    ApplicationContext outer;
    auto kept = std::make_shared<AssetProvider>();
    SystemAssets::assets = kept;
    ApplicationInitializer::setAnnouncement(true);
    Terminal::initialize(screen(), GetBuild::withAnswers("x86_64", "6.1.0"), "Linux 6.1.0");
    {
        ApplicationContext inner;
        EXPECT_FALSE(SystemAssets::assets);
        EXPECT_FALSE(ApplicationInitializer::announcement());
        EXPECT_FALSE(Terminal::initialized());
        EXPECT_EQ(Terminal::width, 0u);
        EXPECT_EQ(PaymentService::service(), nullptr);
        SystemAssets::assets = std::make_shared<AssetProvider>();
    }
    EXPECT_TRUE(SystemAssets::assets == kept);
    EXPECT_FALSE(kept->isDisposed());
    EXPECT_TRUE(ApplicationInitializer::announcement());
    EXPECT_TRUE(Terminal::initialized());
}

TEST(ApplicationContextTest, TheRunsEndReleasesEveryPartAndAPartAskedForAfterwardsIsAnError) {
    EventLoop loop(EventLoop::ClockMode::Manual);
    ApplicationContext context;
    RunContext::setUpStates(context);
    std::vector<std::shared_ptr<AssetProvider>> groups;
    for (auto* slot : {&SystemAssets::assets, &TitleAssets::assets, &GameAssets::assets}) {
        groups.push_back(std::make_shared<AssetProvider>());
        *slot = groups.back();
    }
    Terminal::initialize(screen(), GetBuild::withAnswers("x86_64", "6.1.0"), "Linux 6.1.0");
    PaymentService::initialize(std::make_unique<platform::ScriptedStoreBilling>());
    ApplicationInitializer::setHasUserAuthorizeError(true);
    platform::HttpClient gameServer(loop);
    RemoteRequest::setHttpClient(&gameServer);
    platform::HttpClient& assets = Downloader::defaultClient();
    EXPECT_EQ(&Downloader::defaultClient(), &assets);

    context.end();
    EXPECT_TRUE(context.ended());
    for (auto& g : groups) EXPECT_TRUE(g->isDisposed());
    // The back key no longer reaches a listener of the old run.
    EXPECT_TRUE(loop.notifyBackKey());
    // Nothing of the run is made anew once it has ended.
    EXPECT_THROW((void)static_cast<bool>(SystemAssets::assets), std::logic_error);
    EXPECT_THROW((void)PaymentService::service(), std::logic_error);
    EXPECT_THROW((void)ApplicationInitializer::hasUserAuthorizeError(), std::logic_error);
    EXPECT_THROW((void)Terminal::initialized(), std::logic_error);
    EXPECT_THROW((void)static_cast<std::uint32_t>(Terminal::width), std::logic_error);
    EXPECT_THROW((void)RemoteRequest::httpClient(), std::logic_error);
    EXPECT_THROW((void)MathEx::random(), std::logic_error);
    context.end();  // a second end finds nothing to end
}

// Run states that write down when they end.
struct EndLog {
    std::vector<std::string>* log = nullptr;
};
struct OldPart : EndLog {
    explicit OldPart(std::vector<std::string>* l = nullptr) { log = l; }
    ~OldPart() {
        if (log) log->push_back("old");
    }
};
struct NewPart : EndLog {
    ~NewPart() {
        if (log) log->push_back("new");
    }
};

TEST(ApplicationContextTest, StatesEndNewestFirstAndAPartIsSetUpOnce) {
    std::vector<std::string> log;
    {
        ApplicationContext context;
        EXPECT_EQ(context.find<OldPart>(), nullptr);
        OldPart& old = context.setUp<OldPart>(&log);
        EXPECT_EQ(&context.state<OldPart>(), &old);
        EXPECT_THROW(context.setUp<OldPart>(&log), std::logic_error);
        context.state<NewPart>().log = &log;
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"new", "old"}));
}

TEST(ApplicationContextTest, TheAssetClientIsMadeAnewWhenItsLoopHasGone) {
    ApplicationContext context;
    platform::HttpClient* first = nullptr;
    {
        EventLoop loop(EventLoop::ClockMode::Manual);
        first = &Downloader::defaultClient();
        EXPECT_TRUE(first->attached());
    }
    EXPECT_FALSE(first->attached());
    EventLoop loop(EventLoop::ClockMode::Manual);
    EXPECT_TRUE(Downloader::defaultClient().attached());
}

TEST(ApplicationContextTest, WithNoContextAliveAskingForTheCurrentOneIsAnError) {
    testsupport::FreshRun::ofTest()->end();
    EXPECT_FALSE(ApplicationContext::exists());
    EXPECT_THROW(ApplicationContext::current(), std::logic_error);
    {
        ApplicationContext run;
        EXPECT_EQ(&ApplicationContext::current(), &run);
    }
    EXPECT_THROW(ApplicationContext::current(), std::logic_error);
}

// Starts a download through the default client of a context of its own, leaves it in flight
// (nothing answers on the listener), ends the run either as `main` does (the context first, then
// the loop) or as a test's fresh run does (the loop first, the context after) and exits the
// program. Under AddressSanitizer any use of the freed loop aborts the child with a failure code
// instead of exit code 0.
void endRunWithDownloadInFlight(bool contextFirst) {
    {
        testsupport::SilentListener listener;
        testsupport::TempDir dir;
        auto context = std::make_unique<ApplicationContext>();
        auto loop = std::make_unique<EventLoop>(EventLoop::ClockMode::Manual);
        Terminal::initialize(screen(), GetBuild::withAnswers("x86_64", "6.1.0"), "Linux 6.1.0");
        Downloader downloader(Downloader::defaultClient(), listener.url("/asset"), dir / "asset");
        downloader.download();
        loop->drain();
        if (Downloader::defaultClient().pending() != 1) std::exit(3);
        if (contextFirst) context.reset();
        loop.reset();
        context.reset();
    }
    std::exit(0);
}

TEST(ApplicationContextDeathTest, ARunEndedWithADownloadInFlightTouchesNothingAfterItsContextShutDown) {
    EXPECT_EXIT(endRunWithDownloadInFlight(true), ::testing::ExitedWithCode(0), "");
}

TEST(ApplicationContextDeathTest, AContextEndedAfterItsLoopTouchesNothingOfTheLoop) {
    EXPECT_EXIT(endRunWithDownloadInFlight(false), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rabbit
