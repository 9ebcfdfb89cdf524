/*
 * Parses the payment menu answer into a sorted list of packs. listFromMenu walks the "menu"
 * object, looks each key up in "product_status" and reads the fields through textMember and
 * indexMember. An absent or null member falls back to a default, while a wrong type throws through
 * wrongType, so one bad entry fails the whole list.
 */
#include "payment/Product.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "payment/ProductStatus.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

[[noreturn]] void wrongType(const std::string& member, const char* expected) {
    throw platform::Error("[Product] member \"" + member + "\" is not " + expected);
}

std::string textMember(const nlohmann::json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return "";
    if (!it->is_string()) wrongType(where + "." + key, "a text");
    return it->get<std::string>();
}

std::int32_t indexMember(const nlohmann::json& o, const std::string& where) {
    auto it = o.find("index");
    if (it == o.end() || it->is_null()) return 0;
    if (!it->is_number_integer()) wrongType(where + ".index", "a whole number");
    auto v = it->get<std::int64_t>();
    // Compared as 64 bits before the cast, so that 4294967297 is refused instead of being narrowed
    // to 1.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        wrongType(where + ".index", "a 32-bit whole number");
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::vector<Product> Product::listFromMenu(const nlohmann::json& answer) {
    std::vector<Product> out;
    if (!answer.is_object()) wrongType("answer", "an object");
    auto menu = answer.find("menu");
    if (menu == answer.end() || menu->is_null()) return out;
    if (!menu->is_object()) wrongType("menu", "an object");
    const nlohmann::json* statuses = nullptr;
    auto st = answer.find("product_status");
    if (st != answer.end() && !st->is_null()) {
        if (!st->is_object()) wrongType("product_status", "an object");
        statuses = &*st;
    }
    for (auto& [key, entry] : menu->items()) {
        std::string where = "menu." + key;
        if (!entry.is_object()) wrongType(where, "an object");
        // Stays so when the status object, the key or its value is missing or null. A text that is
        // present is taken over without checking it against ProductStatus.
        std::string status = ProductStatus::CANNOT_BUY;
        if (statuses) {
            auto s = statuses->find(key);
            if (s != statuses->end() && !s->is_null()) {
                if (!s->is_string()) wrongType("product_status." + key, "a text");
                status = s->get<std::string>();
            }
        }
        out.emplace_back(key, textMember(entry, "name", where), indexMember(entry, where),
                         textMember(entry, "asset_id", where), textMember(entry, "subtexture_id", where),
                         textMember(entry, "price", where), std::move(status));
    }
    // With indexes a=1, b=0 and c=1 the order becomes b, a, c.
    std::stable_sort(out.begin(), out.end(), [](const Product& a, const Product& b) { return a.index < b.index; });
    return out;
}

}  // namespace rabbit
