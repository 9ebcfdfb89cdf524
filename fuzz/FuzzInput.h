// FuzzInput: what the fuzz targets share: the input as bytes and text, its first byte read as the
// target's mode, the process prepared once (storage and cache in a folder of its own, no traces
// in the way), and the abort that marks a broken invariant as a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codec/Bytes.h"

namespace fuzzing {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    platform::ByteView bytes() const { return {data_, size_}; }
    std::string_view text() const { return {reinterpret_cast<const char*>(data_), size_}; }
    // The first byte (0 for an empty input) and what follows it.
    std::uint8_t mode() const { return size_ ? data_[0] : 0; }
    FuzzInput rest() const { return size_ ? FuzzInput(data_ + 1, size_ - 1) : *this; }
    std::size_t size() const { return size_; }

    // Once per process: the storage and cache folders point at a fresh temporary folder, so that
    // the record targets never touch a player's files.
    static void prepareProcess();
    // A broken invariant (say, a round trip that changed its bytes): printed, then abort(), which
    // libFuzzer reports as a crash and keeps the input of.
    [[noreturn]] static void fail(const std::string& what);

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace fuzzing
