/*
 * Parses the item shop's menu answer into offers sorted by index. fromMenuAnswer joins each "menu"
 * entry with its text in "commodity_status", and isShown later judges that text. Offers the shop
 * does not show therefore stay in the list, and callers have to filter them.
 */
#include "shop/Commodity.h"

#include <algorithm>

#include "utils/ValueConversion.h"
#include "platform/runtime/Error.h"
#include "shop/CommodityStatus.h"

namespace rabbit {

namespace {

using Json = nlohmann::json;
using VC = ValueConversion;

// Treats absent and null alike, as nullptr. The pointer leads into answer, so it is valid only
// while answer lives unchanged.
const Json* objectMember(const Json& answer, const char* key) {
    const Json* v = VC::member(answer, key);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_object()) throw platform::Error(std::string("[Commodity] \"") + key + "\" must be an object");
    return v;
}

std::vector<std::string> contentsOf(const Json& entry, const std::string& where) {
    std::vector<std::string> out;
    const Json* v = VC::member(entry, "contents");
    if (!v || v->is_null()) return out;
    if (!v->is_array()) throw platform::Error(where + ": \"contents\" must be an array");
    // An element that is not a text is kept as its JSON text, so the number 5 becomes "5" and the
    // element count stays the same.
    for (const Json& e : *v) out.push_back(e.is_string() ? e.get<std::string>() : e.dump());
    return out;
}

}  // namespace

Commodity::Commodity(std::string key_, std::string name_, std::int32_t index_, std::string icon_id_,
                     std::int32_t price_, std::vector<std::string> contents_, std::string status_)
    : key(std::move(key_)),
      name(std::move(name_)),
      index(index_),
      icon_id(std::move(icon_id_)),
      price(price_),
      contents(std::move(contents_)),
      status(std::move(status_)) {}

std::vector<Commodity> Commodity::fromMenuAnswer(const Json& answer) {
    std::vector<Commodity> out;
    const Json* menu = objectMember(answer, "menu");
    if (!menu) return out;
    const Json* statuses = objectMember(answer, "commodity_status");
    for (auto it = menu->begin(); it != menu->end(); ++it) {
        const std::string where = "[Commodity] menu entry \"" + it.key() + "\"";
        const Json& entry = it.value();
        if (!entry.is_object()) throw platform::Error(where + " is not an object");
        // An empty status is none of the known ones, so an offer without a status is parsed but
        // not shown.
        std::string status;
        if (statuses) status = VC::optionalText(*statuses, it.key(), "[Commodity] commodity_status").value_or("");
        out.emplace_back(it.key(), VC::optionalText(entry, "name", where).value_or(""),
                         VC::toInt32(VC::member(entry, "index")), VC::optionalText(entry, "icon_id", where).value_or(""),
                         VC::toInt32(VC::member(entry, "price")), contentsOf(entry, where), std::move(status));
    }
    std::stable_sort(out.begin(), out.end(), [](const Commodity& a, const Commodity& b) { return a.index < b.index; });
    return out;
}

// The match is exact, so "can_buy" in lower case hides the offer.
bool Commodity::isShown() const { return CommodityStatus::isKnown(status); }

}  // namespace rabbit
