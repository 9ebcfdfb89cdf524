// isTruthy: the truth of a JSON value as the server and the level files mean it: false, 0, NaN,
// "" and null are false; any other value (a non-empty text, another number, an array, an object)
// is true.
#pragma once

#include <nlohmann/json.hpp>

namespace rabbit {

bool isTruthy(const nlohmann::json& value);

}  // namespace rabbit
