// HttpDownload: a download streamed to a file: the status and headers as for HttpResponse, the
// temporary file that holds the body and its size. The file is the caller's: rename it into place
// on success (same folder, so the rename is atomic) or remove it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/HttpHeader.h"

namespace platform {

struct HttpDownload {
    int status = 0;
    std::vector<HttpHeader> headers;
    std::filesystem::path temporaryFile;
    std::uint64_t size = 0;

    bool ok() const { return status >= 200 && status < 300; }
    std::optional<std::string> header(std::string_view name) const { return findHttpHeader(headers, name); }
};

}  // namespace platform
