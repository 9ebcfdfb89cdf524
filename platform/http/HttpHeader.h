// HttpHeader: one header line of a request or an answer; lists of them keep their order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct HttpHeader {
    std::string name;
    std::string value;
    bool operator==(const HttpHeader&) const = default;
};

// The value of the first header of that name (names compare without letter case).
std::optional<std::string> findHttpHeader(const std::vector<HttpHeader>& headers, std::string_view name);

}  // namespace platform
