/*
 * Holds one owned client and one plain pointer that may refer to the same object, so the two must
 * change together.
 */
#include "net/RunHttpClients.h"

#include "core/ApplicationContext.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"

namespace rabbit {

RunHttpClients::RunHttpClients() = default;

RunHttpClients::~RunHttpClients() {
    // Cleared first, so the pointer never outlives a client owned by assetClient_.
    gameServerClient_ = nullptr;
    assetClient_.reset();
}

RunHttpClients& RunHttpClients::current() { return ApplicationContext::current().state<RunHttpClients>(); }

platform::HttpClient& RunHttpClients::assetClient() {
    if (!assetClient_ || !assetClient_->attached())
        assetClient_ = std::make_shared<platform::HttpClient>(platform::EventLoop::current());
    return *assetClient_;
}

void RunHttpClients::setHttpClient(std::shared_ptr<platform::HttpClient> client) {
    // The address is read before the move, which leaves client null.
    gameServerClient_ = client.get();
    assetClient_ = std::move(client);
}

}  // namespace rabbit
