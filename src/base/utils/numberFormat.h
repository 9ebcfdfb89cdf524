// numberFormat: the trailing run of digits of a text grouped in threes from the right with a
// splitter ("1234567" -> "1,234,567"); a text that does not end in a digit stays unchanged.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "utils/numberText.h"

namespace rabbit {

std::string numberFormat(const std::string& value, const std::string& splitter = ",");
// A null value gives the text "null".
std::string numberFormat(const std::optional<std::string>& value, const std::string& splitter = ",");
template <class N, std::enable_if_t<std::is_arithmetic_v<N>, int> = 0>
std::string numberFormat(N value, const std::string& splitter = ",") {
    return numberFormat(numberText(static_cast<double>(value)), splitter);
}

}  // namespace rabbit
