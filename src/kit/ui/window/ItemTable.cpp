/*
 * Looks an item up by scanning the table, comparing ids by their characters.
 */
#include "ui/window/ItemTable.h"

namespace rabbit {

const ItemTable::Entry* ItemTable::find(const std::string& itemId) {
    for (const Entry& e : ITEMS)
        if (itemId == e.itemId) return &e;
    return nullptr;
}

}  // namespace rabbit
