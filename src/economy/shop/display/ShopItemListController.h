// ShopItemListController: the scrolling list of the item shop: one row per offer in the order
// given; a row's "select" (ShopItemListCellController::Choice) is sent on unchanged.
#pragma once

#include <vector>

#include "shop/Commodity.h"
#include "ui/layout/AbstractTableViewController.h"

namespace rabbit {

class ShopItemListController : public AbstractTableViewController {
public:
    static constexpr const char* SELECT = "select";

    ShopItemListController(const std::vector<Commodity>& list, const platform::Rectangle& contentArea);

protected:
    void initCells() override;

private:
    static std::shared_ptr<const List> toList(const std::vector<Commodity>& offers);
};

}  // namespace rabbit
