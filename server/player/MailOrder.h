// MailOrder: a mail the operator puts in a player's box (the server's --put-mail, and tests), held
// to what the game can show before it is kept: a subject and a message of bounded size in valid
// UTF-8, one of the system group's mail icons, presents of bounded counts and known item keys, and
// a box of bounded size. deliver() puts it in the player's box in one transaction.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "server/player/Player.h"

namespace rabbitserver {

class PlayerDatabase;

class MailOrder {
public:
    static constexpr std::size_t MAX_SUBJECT_BYTES = 120;
    static constexpr std::size_t MAX_MESSAGE_BYTES = 1200;
    static constexpr int MAX_RUBIES = 10000;
    static constexpr int MAX_STAMINA = 99;
    static constexpr int MAX_ITEMS = 99;
    // The most mails one box keeps.
    static constexpr std::size_t MAX_MAILS = 100;
    // How far back a mail may be dated: ten years.
    static constexpr double MAX_SENT_AGO = 10.0 * 365 * 86400;

    std::string userID;
    std::string subject;
    std::string message;
    // Default: the ruby icon when the mail carries rubies, else the operator's.
    std::optional<std::string> icon;
    int rubies = 0;
    int stamina = 0;
    std::map<std::string, int> items;  // server item key to count
    // Seconds before now that the mail reads as sent (sample boxes of several ages).
    double sentAgo = 0;

    // "ITEM_ICE=2,ITEM_KINAKO=1"; throws std::invalid_argument naming what is wrong.
    static std::map<std::string, int> parseItems(const std::string& text);
    // A whole number from `min` to `max` written in decimal digits; throws std::invalid_argument.
    static int parseCount(const std::string& text, const std::string& what, int min, int max);

    // The mail sent at server time `now`; throws std::invalid_argument naming what is wrong.
    Mail mail(double now) const;
    // Puts the mail in the box; returns its mail id. Throws std::invalid_argument for a bad order,
    // an unknown player or a full box (nothing is then kept).
    std::string deliver(PlayerDatabase& database, double now) const;
};

}  // namespace rabbitserver
