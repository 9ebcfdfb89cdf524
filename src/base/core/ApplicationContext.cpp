#include "core/ApplicationContext.h"

#include <stdexcept>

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

ApplicationContext::ApplicationContext() : previous_(g_current) {
    g_current = this;
    // Terminal's device values are plain statics read everywhere: a new run starts them afresh.
    Terminal::release(terminal_);
}

ApplicationContext::~ApplicationContext() {
    shutdown();
    if (g_current == this) g_current = previous_;
}

ApplicationContext& ApplicationContext::current() {
    if (!g_current) throw std::logic_error("[ApplicationContext] no application context exists: the run makes one");
    return *g_current;
}

bool ApplicationContext::exists() { return g_current != nullptr; }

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
