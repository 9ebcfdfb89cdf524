// HttpResponse: a delivered answer: the HTTP status, the headers of the final answer in order
// (after redirects) and the body, text or binary alike. Any status is delivered; callers decide
// what a 404 or a 500 means to them (ok() is the 2xx test).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/Bytes.h"
#include "platform/http/HttpHeader.h"

namespace platform {

struct HttpResponse {
    int status = 0;
    std::vector<HttpHeader> headers;
    std::string body;

    bool ok() const { return status >= 200 && status < 300; }
    std::optional<std::string> header(std::string_view name) const { return findHttpHeader(headers, name); }
    const std::string& text() const { return body; }
    Bytes bytes() const { return Bytes(body.begin(), body.end()); }
};

}  // namespace platform
