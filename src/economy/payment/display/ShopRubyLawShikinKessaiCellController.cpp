/*
 * Gives the shared notice row its layout, its button and a page address looked up per tap.
 */
#include "payment/display/ShopRubyLawShikinKessaiCellController.h"

#include "net/URLDefines.h"

namespace rabbit {

ShopRubyLawShikinKessaiCellController::ShopRubyLawShikinKessaiCellController()
    : ShopRubyLawCellController(COMPONENT, BUTTON, [] { return URLDefines::LAW_SHIKIN_KESSAI(); }) {}

}  // namespace rabbit
