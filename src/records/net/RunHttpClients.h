// RunHttpClients: the run's HTTP clients (a run state of the application context): the one the
// asset downloads go through and the game server's. The run's end drops them, last of what the
// run set up, so requests still running are cancelled after everything that made them has gone.
#pragma once

#include <memory>

namespace platform {
class HttpClient;
}

namespace rabbit {

class ApplicationContext;

class RunHttpClients {
public:
    RunHttpClients();
    ~RunHttpClients();
    RunHttpClients(const RunHttpClients&) = delete;
    RunHttpClients& operator=(const RunHttpClients&) = delete;

    // The current run's.
    static RunHttpClients& current();

    // The client asset downloads go through unless a provider is given its own: the one set, else
    // one made on the current event loop at first use (and made anew when that loop has gone).
    platform::HttpClient& assetClient();
    void setAssetClient(std::shared_ptr<platform::HttpClient> client) { assetClient_ = std::move(client); }
    // The client for servers other than the game server (the social network's API, which signs
    // its own requests): the asset client, which in a real run is the run's one client.
    platform::HttpClient& outsideClient() { return assetClient(); }
    // One client, owned here, for both the game server and the asset downloads (the run's).
    void setHttpClient(std::shared_ptr<platform::HttpClient> client);
    // The game server's client (not owned unless set by setHttpClient); null until one is set.
    platform::HttpClient* gameServerClient() const { return gameServerClient_; }
    void setGameServerClient(platform::HttpClient* client) { gameServerClient_ = client; }

private:
    std::shared_ptr<platform::HttpClient> assetClient_;
    platform::HttpClient* gameServerClient_ = nullptr;
};

}  // namespace rabbit
