/*
 * Builds one cell per offer and sends each cell's choice on untouched. Offers are wrapped as
 * type-erased entries by toList and cast back to the same type in initCells, in the same order.
 */
#include "shop/display/ShopItemListController.h"

#include "shop/display/ShopItemListCellController.h"

namespace rabbit {

ShopItemListController::ShopItemListController(const std::vector<Commodity>& list, const platform::Rectangle& contentArea)
    : AbstractTableViewController(toList(list), contentArea) {
    // Runs after the base is constructed, so that virtual calls reach this class's initCells.
    build();
}

std::shared_ptr<const AbstractTableViewController::List> ShopItemListController::toList(const std::vector<Commodity>& offers) {
    auto list = std::make_shared<List>();
    for (const auto& c : offers) list->push_back(c);
    return list;
}

void ShopItemListController::initCells() {
    for (const auto& entry : *_list) {
        auto cell = std::make_shared<ShopItemListCellController>(std::any_cast<const Commodity&>(entry));
        cell->addEventListener(ShopItemListCellController::SELECT, [this](platform::Event& e) { dispatchEventWith(SELECT, e.data()); });
        cells.push_back(cell);
    }
}

}  // namespace rabbit
