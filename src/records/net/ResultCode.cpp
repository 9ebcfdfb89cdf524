#include "net/ResultCode.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace rabbit {

std::optional<int> ResultCode::of(const nlohmann::json& answer) {
    if (!answer.is_object()) return std::nullopt;
    auto it = answer.find("result_code");
    if (it == answer.end() || !it->is_number()) return std::nullopt;
    // Every int is exact as a double, and a double beyond the int range is refused before any
    // conversion; integers are compared as integers so that large ones are not rounded first.
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    if (it->is_number_integer()) {
        const auto i = it->get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(i);
    }
    const double d = it->get<double>();
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

std::string ResultCode::messageOf(const nlohmann::json& answer) {
    if (!answer.is_object()) return {};
    auto it = answer.find("result_message");
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace rabbit
