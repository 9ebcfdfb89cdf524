// ApplicationContext: what lives for one run of the application and is shared by every screen:
// the seven asset groups, the asset downloads in flight, the HTTP clients, Terminal's device state,
// the handshake's run flags, the payment service and the level media. `main` owns one for the run
// and shuts it down, in a fixed order, while the event loop still exists; a test builds a fresh one
// instead of resetting these by hand. The game's static front ends (the stage tree, the catalogue,
// the locale document, the invoke observer, the advertising front end, the error reporters' counts)
// keep their run state here too, through state<T>().
//
// Contexts nest like event loops: the newest one alive is current() until it is destroyed. There
// is no context for code that runs without one: asking for it then is a programming error (a tool
// or a bench that uses the game's front ends makes its own; every test gets a fresh one).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "assets/AssetGroupSlot.h"
#include "core/ApplicationInitializer.h"
#include "core/Terminal.h"
#include "platform/runtime/Promise.h"

namespace platform {
class HttpClient;
}

namespace rabbit {

class Downloader;
class ILevelMedia;
class PaymentService;

class ApplicationContext {
public:
    ApplicationContext();
    // Shuts down what shutdown() has not yet released.
    ~ApplicationContext();
    ApplicationContext(const ApplicationContext&) = delete;
    ApplicationContext& operator=(const ApplicationContext&) = delete;

    // The newest context alive; throws std::logic_error when none exists.
    static ApplicationContext& current();
    static bool exists();

    // Releases everything, in this order, leaving the context as fresh: the invoke observer; the
    // asset groups (disposed, the most transient first, the system group last) and the downloads
    // in flight; the level media; the payment, game and advertising services; the run flags; the
    // front ends' run states (newest first); Terminal's listeners and device state; last the HTTP
    // clients, whose requests still running are cancelled. Call it while the loop still exists; a
    // second call finds nothing to release.
    void shutdown();

    // The run state of type T that a static front end keeps (default-made on first use in this
    // context). T need only be complete where it is asked for.
    template <class T> T& state() {
        const std::type_index type(typeid(T));
        for (auto& s : states_)
            if (s.first == type) return *static_cast<T*>(s.second.get());
        states_.emplace_back(type, std::make_shared<T>());
        return *static_cast<T*>(states_.back().second.get());
    }

    std::shared_ptr<AssetProvider>& assetGroup(AssetGroup group) { return groups_[static_cast<std::size_t>(group)]; }

    // The client asset downloads go through unless a provider is given its own: the one set, else
    // one made on the current event loop at first use (and made anew when that loop has gone).
    platform::HttpClient& assetClient();
    void setAssetClient(std::shared_ptr<platform::HttpClient> client) { assetClient_ = std::move(client); }
    // One client, owned here, for both the game server and the asset downloads (the run's).
    void setHttpClient(std::shared_ptr<platform::HttpClient> client) {
        gameServerClient_ = client.get();
        assetClient_ = std::move(client);
    }
    // The game server's client (not owned unless set by setHttpClient); null until one is set.
    platform::HttpClient* gameServerClient() const { return gameServerClient_; }
    void setGameServerClient(platform::HttpClient* client) { gameServerClient_ = client; }

    // Asset downloads in flight, by destination file: two loads of one file (in one provider or
    // in two) share one transfer instead of writing the same file twice at once. The entry owns
    // the downloader and goes when its download settles; dropping it cancels the transfer.
    std::map<std::string, std::shared_ptr<Downloader>>& downloadsInFlight() { return downloadsInFlight_; }

    // The payment service made by PaymentService::initialize, or null.
    std::unique_ptr<PaymentService>& paymentService() { return payment_; }
    // The level model's media; null stands for the do-nothing twin.
    std::shared_ptr<ILevelMedia>& levelMedia() { return levelMedia_; }

private:
    friend class Terminal;
    friend class ApplicationInitializer;
    std::array<std::shared_ptr<AssetProvider>, static_cast<std::size_t>(AssetGroup::Count)> groups_;
    std::map<std::string, std::shared_ptr<Downloader>> downloadsInFlight_;
    std::shared_ptr<platform::HttpClient> assetClient_;
    platform::HttpClient* gameServerClient_ = nullptr;
    std::unique_ptr<PaymentService> payment_;
    std::shared_ptr<ILevelMedia> levelMedia_;
    Terminal::State terminal_;
    ApplicationInitializer::Flags runFlags_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states_;
    ApplicationContext* previous_ = nullptr;
};

}  // namespace rabbit
