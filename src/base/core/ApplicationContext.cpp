#include "core/ApplicationContext.h"

#include "assets/AssetProvider.h"
#include "assets/Downloader.h"
#include "core/GameService.h"
#include "core/InvokeObserver.h"
#include "core/Lissovane.h"
#include "game/level/ILevelMedia.h"
#include "payment/PaymentService.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"

namespace rabbit {

namespace {
ApplicationContext* g_current = nullptr;
}  // namespace

ApplicationContext::ApplicationContext() : previous_(g_current), stacked_(true) {
    g_current = this;
    // Terminal's device values are plain statics read everywhere: a new run starts them afresh.
    Terminal::release(terminal_);
}

ApplicationContext::ApplicationContext(ProcessWide) {}

ApplicationContext::~ApplicationContext() {
    shutdown();
    if (stacked_ && g_current == this) g_current = previous_;
}

ApplicationContext& ApplicationContext::current() {
    if (g_current) return *g_current;
    // Never destroyed: what it holds must not be torn down after the loops have gone.
    static ApplicationContext* processWide = new ApplicationContext(ProcessWide{});
    return *processWide;
}

platform::HttpClient& ApplicationContext::assetClient() {
    if (!assetClient_ || !assetClient_->attached())
        assetClient_ = std::make_shared<platform::HttpClient>(platform::EventLoop::current());
    return *assetClient_;
}

void ApplicationContext::shutdown() {
    InvokeObserver::shutdown();
    for (auto& group : groups_) {
        if (group) group->dispose();
        group.reset();
    }
    downloadsInFlight_.clear();
    levelMedia_.reset();
    payment_.reset();
    GameService::shutdown();
    Lissovane::shutdown();
    runFlags_ = ApplicationInitializer::Flags{};
    // Newest first: a state made while another was in use may refer to it.
    while (!states_.empty()) {
        auto last = std::move(states_.back());
        states_.pop_back();
        last.second.reset();
    }
    Terminal::release(terminal_);
    gameServerClient_ = nullptr;
    assetClient_.reset();
}

}  // namespace rabbit
