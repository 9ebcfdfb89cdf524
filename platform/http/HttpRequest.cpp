/*
 * Builds a request through chained setters and encodes form fields into body bytes. header() and
 * body() check their text before storing it, so a refused call leaves the request unchanged.
 * form() goes through body(), so the later call of the two replaces both the bytes and the content
 * type.
 */
#include "platform/http/HttpRequest.h"

#include <stdexcept>

namespace platform {

namespace {
// The explicit length 3 keeps the NUL in the search set; a string built from the bare literal
// would end before it.
bool hasLineBreakOrNul(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

const std::string EMPTY;
}  // namespace

HttpRequest HttpRequest::get(std::string url) { return HttpRequest(Method::Get, std::move(url)); }
HttpRequest HttpRequest::post(std::string url) { return HttpRequest(Method::Post, std::move(url)); }

HttpRequest& HttpRequest::header(std::string name, std::string value) {
    if (name.empty() || name.find(':') != std::string::npos || name.find(' ') != std::string::npos ||
        hasLineBreakOrNul(name))
        throw std::invalid_argument("[HttpRequest] not a header name: \"" + name + "\"");
    if (hasLineBreakOrNul(value))
        throw std::invalid_argument("[HttpRequest] the value of header " + name + " holds a line break");
    headers_.push_back(HttpHeader{std::move(name), std::move(value)});
    return *this;
}

HttpRequest& HttpRequest::form(const std::vector<Field>& fields) { return body(encodeForm(fields), FORM_CONTENT_TYPE); }

HttpRequest& HttpRequest::body(std::string bytes, std::string contentType) {
    if (hasLineBreakOrNul(contentType)) throw std::invalid_argument("[HttpRequest] the content type holds a line break");
    body_ = std::move(bytes);
    contentType_ = std::move(contentType);
    return *this;
}

HttpRequest& HttpRequest::timeout(double ms) {
    timeoutMs_ = ms;
    return *this;
}

// A reference is returned, so a missing body needs an EMPTY that outlives the call; hasBody()
// tells it from a body of no bytes.
const std::string& HttpRequest::bodyBytes() const { return body_ ? *body_ : EMPTY; }

std::string HttpRequest::encodeFormComponent(const std::string& text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // unsigned char keeps bytes from 0x80 up positive for the shift below: "é" is C3 A9 and
    // becomes "%C3%A9".
    for (unsigned char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
                    c == '.' || c == '_';
        if (keep) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

std::string HttpRequest::encodeForm(const std::vector<Field>& fields) {
    std::string out;
    for (auto& [name, value] : fields) {
        // Each field adds at least its "=", so out is empty only before the first one.
        if (!out.empty()) out += '&';
        out += encodeFormComponent(name);
        out += '=';
        out += encodeFormComponent(value);
    }
    return out;
}

}  // namespace platform
