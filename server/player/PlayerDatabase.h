// PlayerDatabase: the local game server's players in one SQLite file: identity, wallet, stamina,
// items, progress, plays, purchases, friends, mails, the last charging call's answer, the takeover codes
// and transactions, the one-time friend ids, and the error reports the game sent. The file is in
// WAL mode and every request's work runs in one transaction that writes only the rows it changes,
// so a restarted server finds every answered request's changes and a killed one loses none that it
// committed.
//
// One connection; callers serialise their use of it (the local server serves one request at a
// time, under its lock).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/player/Player.h"

struct sqlite3;

namespace rabbitserver {

class PlayerDatabase {
public:
    // A failure of the file; `full()` when the disk (or the size limit) has no room for a write.
    class Error : public std::runtime_error {
    public:
        Error(const std::string& message, bool full) : std::runtime_error(message), full_(full) {}
        bool full() const { return full_; }

    private:
        bool full_;
    };

    // The first user id handed out.
    static constexpr long long FIRST_USER_ID = 1000001;

    // Opens the file, making it and its tables when missing. Throws std::runtime_error naming the
    // file when it cannot be opened or is not a database of this server.
    explicit PlayerDatabase(const std::filesystem::path& file);
    ~PlayerDatabase();
    PlayerDatabase(const PlayerDatabase&) = delete;
    PlayerDatabase& operator=(const PlayerDatabase&) = delete;

    // Runs `work` in one write transaction: committed when it returns, rolled back when it throws
    // (the exception goes on).
    void transaction(const std::function<void()>& work);

    // Which plays a load reads: every one, or only the open one (most calls look at no other).
    enum class Plays { All, Open };
    std::optional<Player> load(const std::string& userID, Plays plays = Plays::All);
    // Writes the whole player (a new one).
    void save(const Player& player);
    // Writes what differs from `before`, the player as loaded: only the rows that change. Plays
    // and purchases are matched by their ids, so `before` may hold the open play alone.
    void saveChanges(const Player& before, const Player& after);
    // Rows inserted, changed or deleted since the file was opened (tests, benchmarks).
    long long rowsWritten() const;
    // The device UUID of a user, or nothing for an unknown user.
    std::optional<std::string> deviceOf(const std::string& userID);
    // A user id never handed out before (inside the caller's transaction).
    std::string newUserID();
    long long playerCount();
    // The players whose profile links the social-network account `twitterID`, and the players
    // whose friend list holds `friendID` (a player's id, or a social-network id kept until that
    // account links a player here).
    std::vector<std::string> playersLinkedTo(const std::string& twitterID);
    std::vector<std::string> playersBefriending(const std::string& friendID);

    // --- Codes published for a player: takeover codes, which move the player to another device,
    // and one-time friend ids, which another player types to befriend it. ---
    enum class CodeKind { Takeover, Friend };
    struct PublishedCode {
        std::string userID;  // the player who published it
        double expires = 0;  // seconds since 1970
        bool used = false;
    };
    // The transactions that move a player to another device.
    struct Takeover {
        std::string fromUser;  // the player the receiving device played
        std::string toUser;  // the player it takes over
        std::string uuid;  // the receiving device
        bool committed = false;
    };
    // Keeps a new code for the player in place of the codes of that kind it published before.
    void putCode(CodeKind kind, const std::string& code, const std::string& userID, double expires);
    std::optional<PublishedCode> code(CodeKind kind, const std::string& code);
    void useCode(CodeKind kind, const std::string& code);
    // The unused code of that kind a player holds, valid at `now`.
    std::optional<std::string> codeOf(CodeKind kind, const std::string& userID, double now);
    void addTakeover(const std::string& transactionID, const Takeover& takeover);
    std::optional<Takeover> takeover(const std::string& transactionID);
    // Marks the transaction committed and gives the player it takes over to the receiving device.
    void commitTakeover(const std::string& transactionID);

    // --- Sign-ins to the social network and the platform account that lead to a takeover. ---
    // One sign-in: a request token the server made (social network, keyed by the token) or an
    // authorisation code (platform account, keyed by the code), the account it proved once the
    // person signed in, and whether the game has used it.
    struct SignIn {
        int service = 0;
        std::string askedBy;   // the player whose device asked for it; empty for a code
        std::string verifier;  // what the return carries beside a request token; empty before
        std::string account;   // the account's id at the service; empty until signed in
        double expires = 0;
        bool used = false;
    };
    void putSignIn(const std::string& key, const SignIn& signIn);
    std::optional<SignIn> signIn(const std::string& key);
    // A player proved an account of a service: its takeovers of the players linked to it may
    // start until `expires` (one proof a service, the latest).
    void putProof(const std::string& userID, int service, const std::string& account, double expires);
    // The account a player proved at a service and still may use, if any.
    std::optional<std::string> proof(const std::string& userID, int service, double now);
    // The players linked to an account: by the social network's id in their profile (service 1)
    // or by the platform game service's id they registered (service 0); in user id order.
    std::vector<std::string> linkedPlayers(int service, const std::string& account);

    // Keeps a report, and of all reports the newest `kept` only.
    void addErrorReport(const std::optional<std::string>& userID, const std::string& errorCode,
                        const std::string& description, const std::string& playData, double at, long long kept);
    long long errorReportCount();
    // The most the file may grow to, in bytes (rounded down to whole pages); 0: no limit but the
    // disk's. Writes beyond it fail as a full disk does.
    void setSizeLimit(long long bytes);

private:
    void exec(const char* sql);
    void saveCharge(const Player& player);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

}  // namespace rabbitserver
