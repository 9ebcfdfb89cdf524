// ZipWriter: builds a zip file in memory (the asset tools and test fixtures).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/codec/Bytes.h"

namespace platform {

class ZipWriter {
public:
    // Adds (or replaces) an entry; deflated unless `store` is set.
    void add(const std::string& entry, ByteView data, bool store = false);
    // The archive's bytes; throws a platform::Error named "ZipError" if libzip fails.
    Bytes finish() const;

private:
    struct Entry {
        std::string name;
        Bytes data;
        bool store;
    };
    std::vector<Entry> entries_;
};

}  // namespace platform
