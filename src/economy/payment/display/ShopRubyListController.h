// ShopRubyListController: the scrolling list of the ruby shop: one row per ruby pack in the
// order given, then the payment-services and the commercial-transactions notices. A pack chosen
// with its buy button is reported as "select" with the pack and the age group of the menu
// answer the list was built from.
#pragma once

#include <cstdint>
#include <vector>

#include "payment/Product.h"
#include "ui/layout/AbstractTableViewController.h"

namespace rabbit {

class ShopRubyListController : public AbstractTableViewController {
public:
    static constexpr const char* SELECT = "select";

    // The data of "select".
    struct Choice {
        Product product;
        std::int32_t age_group;
    };

    ShopRubyListController(const std::vector<Product>& list, const platform::Rectangle& contentArea, std::int32_t ageGroup);

    // Every row, the two notices included, so that the last notice can be scrolled into view
    // however many packs there are.
    int numRows() const override { return static_cast<int>(_list->size()) + 2; }
    std::int32_t ageGroup() const { return _ageGroup; }

protected:
    void initCells() override;

private:
    static std::shared_ptr<const List> toList(const std::vector<Product>& products);

    std::int32_t _ageGroup;
};

}  // namespace rabbit
