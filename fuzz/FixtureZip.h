// FixtureZip: a test fixture's zip with one entry replaced by the fuzzer's input, so that the
// mutations of a model or timeline target reach the file inside the archive rather than the
// archive's own structure.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/codec/Bytes.h"

namespace fuzzing {

class FixtureZip {
public:
    // Keeps every entry of the zip but `replaced`.
    FixtureZip(platform::ByteView zip, std::string replaced);
    // The zip with `content` as the replaced entry; stored, not deflated, since one is made for
    // every input.
    platform::Bytes with(platform::ByteView content) const;

private:
    std::string replaced_;
    std::vector<std::pair<std::string, platform::Bytes>> kept_;
};

}  // namespace fuzzing
