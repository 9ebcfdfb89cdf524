/*
 * Looks up a player's plays, progress and mails by linear search, returning a pointer to the
 * player's own first match or null, and adds new mails to the box.
 */
#include "server/player/Player.h"

#include <algorithm>
#include <exception>

namespace rabbitserver {

Play* Player::findPlay(const std::string& playId) {
    for (auto& p : plays)
        if (p.playId == playId) return &p;
    return nullptr;
}

const Play* Player::openPlay() const {
    for (const auto& p : plays)
        if (p.isOpen()) return &p;
    return nullptr;
}

Play* Player::openPlay() {
    for (auto& p : plays)
        if (p.isOpen()) return &p;
    return nullptr;
}

const nlohmann::json* Player::progressOf(const std::string& nodeId) const {
    for (const auto& e : progress)
        if (e.value("node_id", "") == nodeId) return &e;
    return nullptr;
}

Mail* Player::findMail(const std::string& mailId) {
    for (auto& m : mails)
        if (m.mailId == mailId) return &m;
    return nullptr;
}

std::string Player::addMail(Mail mail) {
    // The new id is one above the highest number in the box: "3" and "7" give "8", an empty box
    // gives "1". Ids that stoll cannot read are skipped.
    long long last = 0;
    for (const auto& m : mails) {
        try {
            last = std::max(last, std::stoll(m.mailId));
        } catch (const std::exception&) {
        }
    }
    // Whatever id, status or received mark the caller set is overwritten.
    mail.mailId = std::to_string(last + 1);
    mail.status = Mail::UNREAD;
    mail.received = false;
    mails.push_back(std::move(mail));
    mailUnread = 1;
    return mails.back().mailId;
}

}  // namespace rabbitserver
