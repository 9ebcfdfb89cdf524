/*
 * Builds the cells of the ruby list and passes a row's choice on with the menu's age group added.
 * The packs travel through the base class as type-erased entries: toList wraps them and initCells
 * casts them back, so both must agree on the type.
 */
#include "payment/display/ShopRubyListController.h"

#include "payment/display/ShopRubyLawShikinKessaiCellController.h"
#include "payment/display/ShopRubyLawTokushoCellController.h"
#include "payment/display/ShopRubyListCellController.h"

namespace rabbit {

ShopRubyListController::ShopRubyListController(const std::vector<Product>& list, const platform::Rectangle& contentArea,
                                               std::int32_t ageGroup)
    : AbstractTableViewController(toList(list), contentArea), _ageGroup(ageGroup) {
    // Called here and not in the base constructor, where virtual calls would not yet reach this
    // class's overrides.
    build();
}

std::shared_ptr<const AbstractTableViewController::List> ShopRubyListController::toList(const std::vector<Product>& products) {
    auto list = std::make_shared<List>();
    for (const auto& p : products) list->push_back(p);
    return list;
}

void ShopRubyListController::initCells() {
    for (const auto& entry : *_list) {
        auto cell = std::make_shared<ShopRubyListCellController>(std::any_cast<const Product&>(entry));
        // A plain pointer, because a shared one held by the cell's own listener would keep the
        // cell alive forever.
        ShopRubyListCellController* row = cell.get();
        cell->addEventListener(ShopRubyListCellController::SELECT, [this, row](platform::Event&) {
            dispatchEventWith(SELECT, Choice{row->product(), _ageGroup});
        });
        cells.push_back(cell);
    }
    // These two cells are the 2 that numRows adds: three packs give five rows.
    cells.push_back(std::make_shared<ShopRubyLawShikinKessaiCellController>());
    cells.push_back(std::make_shared<ShopRubyLawTokushoCellController>());
}

}  // namespace rabbit
