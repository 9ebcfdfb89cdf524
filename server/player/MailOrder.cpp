/*
 * Builds a mail from an operator's order and stores it in a player's box. parseCount() and
 * parseItems() turn command line texts into members, mail() checks the whole order and makes the
 * Mail, and deliver() loads the player, adds the mail and saves within one transaction. What the
 * order itself gets wrong is thrown as std::invalid_argument.
 */
#include "server/player/MailOrder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "server/player/PlayerDatabase.h"
#include "server/player/PlayerRules.h"

namespace rabbitserver {

namespace {

// Whether the text is valid UTF-8 (the answers are JSON, which refuses anything else).
bool validUtf8(const std::string& text) {
    // Building the JSON value accepts any bytes; it is dump() that checks the encoding and throws
    // on a bad sequence, so its result can be dropped.
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// The limit counts bytes, not characters: 120 bytes hold 40 characters of three bytes.
void checkText(const std::string& text, const char* what, std::size_t max, bool mayBeEmpty) {
    if (!mayBeEmpty && text.empty()) throw std::invalid_argument(std::string("the ") + what + " is empty");
    if (text.size() > max)
        throw std::invalid_argument(std::string("the ") + what + " is longer than " + std::to_string(max) + " bytes");
    if (!validUtf8(text)) throw std::invalid_argument(std::string("the ") + what + " is not UTF-8 text");
}

}  // namespace

int MailOrder::parseCount(const std::string& text, const std::string& what, int min, int max) {
    // Nine digits make at most 999999999, which fits an int, so stoi cannot overflow. Signs and
    // spaces are refused here too.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument(what + " must be a whole number, not \"" + text + "\"");
    const int n = std::stoi(text);
    if (n < min || n > max)
        throw std::invalid_argument(what + " must be from " + std::to_string(min) + " to " + std::to_string(max));
    return n;
}

std::map<std::string, int> MailOrder::parseItems(const std::string& text) {
    std::map<std::string, int> out;
    std::size_t from = 0;
    // The <= gives an empty text or a trailing comma one more round with an empty part, which is
    // then refused. In "A=1," the second round starts at 4, the text's size; without the comma,
    // from ends at 4, past the size of 3, and the loop stops.
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string part = text.substr(from, comma - from);
        // Split at the first '=', so "A=B=2" leaves "B=2" as the count, which parseCount()
        // refuses. Whether the key is known is left to mail().
        const std::size_t eq = part.find('=');
        if (eq == std::string::npos) throw std::invalid_argument("an item must be given as KEY=COUNT, not \"" + part + "\"");
        const std::string key = part.substr(0, eq);
        if (out.count(key)) throw std::invalid_argument("the item " + key + " is given twice");
        out[key] = parseCount(part.substr(eq + 1), "the count of " + key, 1, MAX_ITEMS);
        from = comma + 1;
    }
    return out;
}

Mail MailOrder::mail(double now) const {
    // The members are public and may be set without the parsers, so ranges are checked again here.
    checkText(subject, "subject", MAX_SUBJECT_BYTES, false);
    checkText(message, "message", MAX_MESSAGE_BYTES, true);
    if (rubies < 0 || rubies > MAX_RUBIES) throw std::invalid_argument("the rubies must be from 0 to " + std::to_string(MAX_RUBIES));
    if (stamina < 0 || stamina > MAX_STAMINA)
        throw std::invalid_argument("the stamina must be from 0 to " + std::to_string(MAX_STAMINA));
    for (const auto& [key, count] : items) {
        if (std::none_of(std::begin(PlayerRules::ITEM_KEYS), std::end(PlayerRules::ITEM_KEYS),
                         [&](const char* k) { return key == k; }))
            throw std::invalid_argument("no item " + key);
        if (count < 1 || count > MAX_ITEMS) throw std::invalid_argument("the count of " + key + " must be from 1 to " + std::to_string(MAX_ITEMS));
    }
    // Written as a negated range so that a NaN, which fails every comparison, is refused as well.
    if (!(sentAgo >= 0 && sentAgo <= MAX_SENT_AGO)) throw std::invalid_argument("a mail is dated from now to ten years back");
    Mail m;
    m.assetId = icon.value_or(rubies > 0 ? PlayerRules::MAIL_ICON_RUBY : PlayerRules::MAIL_ICON_GM);
    if (m.assetId != PlayerRules::MAIL_ICON_RUBY && m.assetId != PlayerRules::MAIL_ICON_GM)
        throw std::invalid_argument("no mail icon " + m.assetId + " (" + PlayerRules::MAIL_ICON_RUBY + " or " +
                                    PlayerRules::MAIL_ICON_GM + ")");
    // Whole seconds, rounded down: now 1000.7 with sentAgo 60 gives 940.
    m.sent = std::floor(now - sentAgo);
    m.subject = subject;
    m.message = message;
    m.rubies = rubies;
    m.stamina = stamina;
    m.items = items;
    return m;
}

std::string MailOrder::deliver(PlayerDatabase& database, double now) const {
    // Checked before the transaction starts, so a bad order never reaches the database.
    Mail m = mail(now);
    std::string id;
    database.transaction([&] {
        std::optional<Player> p = database.load(userID, PlayerDatabase::Plays::Open);
        if (!p) throw std::invalid_argument("no player " + userID);
        // A box of 99 takes one more; a box of 100 refuses.
        if (p->mails.size() >= MAX_MAILS)
            throw std::invalid_argument("the box of " + userID + " holds " + std::to_string(MAX_MAILS) + " mails already");
        // Copied before addMail() changes the player, because saveChanges() is given both states.
        const Player before = *p;
        id = p->addMail(std::move(m));
        database.saveChanges(before, *p);
    });
    return id;
}

}  // namespace rabbitserver
