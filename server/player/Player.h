// Player: everything the local game server keeps of one player: identity, wallet, stamina, items,
// stars, node progress, profile, friends, mail, birthday, every play and every credited purchase,
// and the answer of the last charging call.
// A plain value: PlayerRules changes it, PlayerDatabase loads and stores it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rabbitserver {

// One play of a stage, from its start to the call that closed it.
struct Play {
    static constexpr const char* OPEN = "open";
    static constexpr const char* FINISHED = "finished";
    static constexpr const char* AGAIN = "again";  // cleared, and followed by a new play
    static constexpr const char* CANCELLED = "cancelled";
    static constexpr const char* ABORTED = "aborted";
    static constexpr const char* REPLACED = "replaced";  // left open when the next play started

    std::string playId;
    std::string nodeId;
    std::string state = OPEN;
    double started = 0;
    double closed = 0;
    // What the closing call reported (finish and again): -1 when none.
    int clearTime = -1;
    int numMiss = -1;
    nlohmann::json spent = nlohmann::json::object();  // server item key to count, over the whole play
    nlohmann::json log = nlohmann::json::array();     // the play log entries, continues included
    int continues = 0;

    bool isOpen() const { return state == OPEN; }
    bool operator==(const Play&) const = default;
};

// A store purchase the server credited.
struct Purchase {
    std::string paymentKey;  // the store's purchase data, as the client sent it (decoded)
    std::string productKey;
    int rubies = 0;
    double at = 0;

    bool operator==(const Purchase&) const = default;
};

// The last call that charged the player: the same call sent again (its answer lost on the way) to
// a player still as the call left it is answered with this answer and charges nothing twice.
struct ChargeAnswer {
    std::string path;
    std::string request;  // the digest of the call's J
    std::string state;    // the digest of what the player held after it (wallet, stamina, items, ...)
    nlohmann::json answer;

    bool operator==(const ChargeAnswer&) const = default;
};

// A mail in the player's box, with the present it may carry (free rubies, stamina points, items).
struct Mail {
    static constexpr const char* UNREAD = "UNREAD";
    static constexpr const char* READ = "READ";

    std::string mailId;  // the player's own numbering, "1" up
    std::string assetId;  // the icon's picture in the system group
    double sent = 0;      // server time
    std::string subject;
    std::string message;
    int rubies = 0;
    int stamina = 0;
    std::map<std::string, int> items;  // server item key to count
    std::string status = UNREAD;
    bool received = false;  // whether the present was handed over

    bool hasPresent() const { return rubies > 0 || stamina > 0 || !items.empty(); }
    bool operator==(const Mail&) const = default;
};

struct Player {
    std::string userID;
    std::string uuid;
    std::string certNum;
    std::string system;

    int vmoney = 0;   // paid rubies
    int fvmoney = 0;  // free rubies
    int stamina = 0;
    int maxStamina = 0;
    double healTime = 0;  // server time of the last stamina heal
    int numStars = 0;
    // Server item key ("ITEM_KASHIWA", ...) to count.
    std::map<std::string, int> items;
    // The "progress" list as the server keeps it: one entry per node, in the answer's form.
    nlohmann::json progress = nlohmann::json::array();
    nlohmann::json profile = nlohmann::json::object();
    int mailUnread = 0;  // 1 while a mail of the box is unread
    std::vector<Mail> mails;  // oldest first
    std::vector<std::string> friends;
    // "YYYY-MM-DD" once the player gave it for the age check.
    std::optional<std::string> birthday;
    std::vector<Play> plays;
    std::vector<Purchase> purchases;
    int posts = 0;
    std::optional<ChargeAnswer> lastCharge;
    // The game-service accounts the player registered: service number to that service's player id.
    std::map<int, std::string> services;

    Play* findPlay(const std::string& playId);
    const Play* openPlay() const;
    Play* openPlay();
    const nlohmann::json* progressOf(const std::string& nodeId) const;
    Mail* findMail(const std::string& mailId);
    // Puts a mail in the box under the next mail id, unread; returns that id.
    std::string addMail(Mail mail);
    bool operator==(const Player&) const = default;
};

}  // namespace rabbitserver
