/*
 * Chooses the test by the JSON type, then looks at the value where the type alone does not decide.
 */
#include "utils/isTruthy.h"

#include <cmath>

namespace rabbit {

bool isTruthy(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::boolean: return value.get<bool>();
        case nlohmann::json::value_t::null: return false;
        case nlohmann::json::value_t::string: return !value.get_ref<const std::string&>().empty();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: {
            // One test serves all three number kinds, as no non-zero integer becomes 0 as a
            // double.
            const double d = value.get<double>();
            return d != 0 && !std::isnan(d);
        }
        // Arrays and objects land here, empty ones included.
        default: return true;
    }
}

}  // namespace rabbit
