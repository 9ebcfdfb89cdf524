// ShopRubyLawTokushoCellController: the row of the commercial-transactions notice in the ruby shop's list; its
// button opens the document on the game server in the browser.
#pragma once

#include "payment/display/ShopRubyLawCellController.h"

namespace rabbit {

class ShopRubyLawTokushoCellController : public ShopRubyLawCellController {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/PAYMENT_TOKUSHO_ROW";
    static constexpr const char* BUTTON = "buttonTokusho";

    ShopRubyLawTokushoCellController();
};

}  // namespace rabbit
