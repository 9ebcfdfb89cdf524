// The application context: fresh state per context, nesting, the shutdown order, and a run that
// ends with a download still in flight touching nothing after the loop has gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "assets/AssetProvider.h"
#include "assets/Downloader.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "assets/TitleAssets.h"
#include "core/ApplicationContext.h"
#include "core/ApplicationInitializer.h"
#include "core/Terminal.h"
#include "game/level/ILevelMedia.h"
#include "game/level/LevelMedia.h"
#include "net/RemoteRequest.h"
#include "payment/PaymentService.h"
#include "platform/http/HttpClient.h"
#include "platform/native/ScriptedStoreBilling.h"
#include "platform/runtime/EventLoop.h"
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

TEST(ApplicationContextTest, ShutdownReleasesEveryHolderAndASecondCallFindsNothing) {
    EventLoop loop(EventLoop::ClockMode::Manual);
    ApplicationContext context;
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

    context.shutdown();
    for (auto& g : groups) EXPECT_TRUE(g->isDisposed());
    EXPECT_FALSE(SystemAssets::assets);
    EXPECT_FALSE(GameAssets::assets);
    EXPECT_EQ(PaymentService::service(), nullptr);
    EXPECT_FALSE(ApplicationInitializer::hasUserAuthorizeError());
    EXPECT_FALSE(Terminal::initialized());
    EXPECT_FALSE(Terminal::DEVICE_MODEL);
    EXPECT_EQ(RemoteRequest::httpClient(), nullptr);
    // The back key no longer reaches a listener of the old run.
    EXPECT_TRUE(loop.notifyBackKey());
    context.shutdown();
    EXPECT_FALSE(SystemAssets::assets);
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
