// HttpRequest: what to send, exactly as the caller built it: method, address, headers in order
// and a body (form fields in order, or raw bytes). A request without a body is a plain GET.
//
// Header names and values are refused (std::invalid_argument) when they hold a line break or a
// NUL, so no outside text can add headers of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/HttpHeader.h"

namespace platform {

class HttpRequest {
public:
    enum class Method { Get, Post };
    using Field = std::pair<std::string, std::string>;

    static constexpr const char* FORM_CONTENT_TYPE = "application/x-www-form-urlencoded";
    static constexpr const char* DEFAULT_BODY_TYPE = "application/octet-stream";

    static HttpRequest get(std::string url);
    static HttpRequest post(std::string url);

    // Appends a header; several of one name are all sent, in the order given.
    HttpRequest& header(std::string name, std::string value);
    // The body becomes these form fields, URL-encoded in this order.
    HttpRequest& form(const std::vector<Field>& fields);
    // The body becomes these bytes (text or binary) of that content type.
    HttpRequest& body(std::string bytes, std::string contentType = DEFAULT_BODY_TYPE);
    // Overrides the client's time-out for this request, in milliseconds of the loop's clock.
    HttpRequest& timeout(double ms);
    // The answer's body may hold at most this many bytes: the transfer stops as soon as it passes
    // them (the client rejects with its IO_ERROR, code CURLE_FILESIZE_EXCEEDED).
    HttpRequest& maxBodyBytes(std::uint64_t bytes) {
        maxBodyBytes_ = bytes;
        return *this;
    }

    Method method() const { return method_; }
    const std::string& url() const { return url_; }
    const std::vector<HttpHeader>& headers() const { return headers_; }
    bool hasBody() const { return body_.has_value(); }
    const std::string& bodyBytes() const;
    const std::string& contentType() const { return contentType_; }
    std::optional<double> timeoutMs() const { return timeoutMs_; }
    std::optional<std::uint64_t> maxBodyBytes() const { return maxBodyBytes_; }

    // application/x-www-form-urlencoded: letters, digits and "*-._" stay, a blank becomes "+",
    // every other byte of the UTF-8 text becomes "%" and two upper-case hexadecimal digits.
    static std::string encodeForm(const std::vector<Field>& fields);
    static std::string encodeFormComponent(const std::string& text);

private:
    HttpRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}

    Method method_;
    std::string url_;
    std::vector<HttpHeader> headers_;
    std::optional<std::string> body_;
    std::string contentType_;
    std::optional<double> timeoutMs_;
    std::optional<std::uint64_t> maxBodyBytes_;
};

}  // namespace platform
