// ShopRubyLawShikinKessaiCellController: the row of the payment-services notice in the ruby shop's list; its
// button opens the document on the game server in the browser.
#pragma once

#include "payment/display/ShopRubyLawCellController.h"

namespace rabbit {

class ShopRubyLawShikinKessaiCellController : public ShopRubyLawCellController {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/PAYMENT_SHIKIN_KESSAI_ROW";
    static constexpr const char* BUTTON = "buttonShikinKessai";

    ShopRubyLawShikinKessaiCellController();
};

}  // namespace rabbit
