// NativeFailure: what a native extension's failure notice carries: its text and its numeric id.
#pragma once

#include <string>

namespace platform {

struct NativeFailure {
    std::string text;
    int id = 0;
};

}  // namespace platform
