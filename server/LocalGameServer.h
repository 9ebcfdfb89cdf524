// LocalGameServer: the game and asset server of this machine. Over HTTPS on 127.0.0.1 (a
// certificate made at start, its CA written where the game's CA_FILE setting points) it serves
// the asset folder as plain downloads below "assets/1_0_7/2/" and the game server's endpoints
// with the real protocol, for players kept in a SQLite file: sign-up, status check, error
// reports, the takeover by a published code or by a social or platform sign-in (its publishing,
// the candidates, start and commit), friends made by one-time friend ids with their list, removal
// and names, each player's mail box, and every player
// endpoint of PlayerRules, each request in one transaction that stores
// the player only when the call changed it. Error reports are bounded in size, rate per address
// and number kept; a database that cannot write (a full disk) answers 904, and reads go on.
//
// The listener reads and answers connections on a few workers, so a slow or silent client holds
// none of the others; the game's calls are worked through one at a time under one lock (the rules
// and the database are not shared between threads), assets are read side by side. The accessors
// lock too, so a test may read the players and the recorded requests while the server runs.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/AddressRateLimit.h"
#include "server/assets/AssetFolder.h"
#include "server/https/CertificateAuthority.h"
#include "server/https/HttpsListener.h"
#include "server/player/HandshakeControl.h"
#include "server/player/MailOrder.h"
#include "server/player/PlayerDatabase.h"
#include "server/player/PlayerRules.h"
#include "server/protocol/GameProtocol.h"

namespace rabbitserver {

class LocalGameServer {
public:
    struct Options {
        std::filesystem::path assets;    // the asset folder
        std::filesystem::path database;  // the players' SQLite file
        std::filesystem::path caFile;    // where the CA certificate is written
        // The server's certificate and key (made at start); default: beside the database.
        std::filesystem::path certificateFolder;
        // A stage tree file in place of the asset folder's (plain JSON or enciphered).
        std::filesystem::path stageTree;
        int port = 0;  // 0: a free port
        PlayerRules::Economy economy;
        // Server time in seconds; default the system clock.
        std::function<double()> clock;
        // The operator's orders for the status check (HandshakeControl); none: no orders.
        std::filesystem::path handshakeControl;
        // Print one line for every game server call on the error output: its path and the
        // answer's result code (the operator's log; never a member of the call).
        bool logCalls = false;
        // Keep every request for requests() (tests).
        bool recordRequests = false;
        // Error reports come from anyone who can connect: each is bounded, so is their rate from
        // one address, and only the newest are kept.
        struct ReportLimits {
            std::size_t maxBytes = 64 * 1024;  // error code, description and play data together
            int burst = 10;                    // reports one address may send at once
            double interval = 6;               // seconds for one more
            long long kept = 1000;
        };
        ReportLimits reports;
        // The most the players' database may grow to (bytes); 0: as far as the disk allows. A
        // write beyond it is answered as on a full disk (904) and changes nothing.
        long long maxDatabaseBytes = 0;
        // What one client may take of the listener: workers, connections, deadlines, sizes.
        HttpsListener::Limits listener;
    };

    // Throws std::runtime_error when the database, the stage tree or the port cannot be had.
    explicit LocalGameServer(Options options);
    ~LocalGameServer();
    LocalGameServer(const LocalGameServer&) = delete;
    LocalGameServer& operator=(const LocalGameServer&) = delete;

    int port() const;
    // "https://127.0.0.1:<port>/": the game server origin the game must be configured with.
    std::string origin() const;
    const std::filesystem::path& caFile() const { return options_.caFile; }
    // Whether a stage tree was found (node ids are then checked against it).
    bool hasStageTree() const { return rules_->tree() != nullptr; }

    // The player as stored now.
    std::optional<Player> player(const std::string& userID);
    // Puts a mail in a player's box (the operator's tool; no game client can); returns its mail
    // id. Throws std::invalid_argument as MailOrder::deliver does.
    std::string putMail(const MailOrder& order);
    long long playerCount();
    long long errorReportCount();
    std::vector<GameProtocol::Received> requests() const;
    // The asset files asked for (their paths below the asset base path), in order, when
    // requests are recorded.
    std::vector<std::string> assetRequests() const;
    // Faults on demand (tests).
    void breakNext(GameProtocol::Fault fault, int count = 1);
    // The next answers of one path ("api/game/commit_transaction") alone.
    void breakNextOf(const std::string& path, GameProtocol::Fault fault, int count = 1);
    // The providers' side of a sign-in, which this server stands in for: the person signs in to
    // the social network as `account` at the page of a request token "api/tool/generate" made
    // (the verifier the network's return carries), or to the platform account (the code its
    // return carries). Throw std::invalid_argument for a token that waits for no sign-in.
    std::string grantSocialSignIn(const std::string& requestToken, const std::string& account);
    std::string grantPlatformSignIn(const std::string& account);
    // The takeover code a player published and nobody used yet, while it is valid (the operator
    // reading it out to its owner; tests).
    std::optional<std::string> takeoverCodeOf(const std::string& userID);
    // Takes no more connections and returns once the requests under way have been answered.
    void finishInFlight();
    // Connections open now (tests).
    std::size_t openConnections() const;

private:
    HttpsListener::Reply serve(const HttpsListener::Request& request);
    HttpsListener::Reply serveAsset(const HttpsListener::Request& request, const std::string& path);
    void install();
    // The takeover calls that reach across players (codes, transactions).
    void installTakeover();
    // The sign-ins of the social and platform takeover and the candidates they name.
    void installSignIns();
    // A player as a candidate of a sign-in: wallet, stars, items and latest stage.
    nlohmann::json candidateOf(const Player& player) const;
    // Registers the handler of a path, its calls logged when asked.
    void on(const std::string& path, GameProtocol::Handler handler);
    // The friend calls that reach across players (friend ids, both sides of a friendship, the
    // friends' names in a list).
    void installFriends();
    // A code of that kind that nobody holds (inside the caller's transaction).
    std::string freshCode(PlayerDatabase::CodeKind kind);
    // The database's transaction; its failures answered 904 with a message that names no file.
    void transaction(const std::function<void()>& work);
    double now() const;

    Options options_;
    AssetFolder assets_;
    std::unique_ptr<PlayerRules> rules_;
    HandshakeControl handshakeControl_;
    mutable std::mutex mutex_;
    std::unique_ptr<PlayerDatabase> database_;
    GameProtocol protocol_;
    AddressRateLimit reportRate_;
    std::unique_ptr<HttpsListener> listener_;
    mutable std::mutex assetLogMutex_;
    std::vector<std::string> assetLog_;
};

}  // namespace rabbitserver
