/*
 * Fills the shared notice row with its own layout, button name and page address lookup.
 */
#include "payment/display/ShopRubyLawTokushoCellController.h"

#include "net/URLDefines.h"

namespace rabbit {

ShopRubyLawTokushoCellController::ShopRubyLawTokushoCellController()
    : ShopRubyLawCellController(COMPONENT, BUTTON, [] { return URLDefines::LAW_TOKUSHO(); }) {}

}  // namespace rabbit
