// NativeFailure: what a native extension's failure notice carries: its text and its numeric id.
#pragma once

#include <string>

#include "platform/runtime/Error.h"
#include "platform/runtime/Event.h"

namespace platform {

struct NativeFailure {
    std::string text;
    int id = 0;

    // The error a failure notice stands for: its text as the message, its id as the code.
    static Error errorOf(const Event& notice, const char* withoutDetails) {
        if (auto* f = notice.dataAs<NativeFailure>()) return Error(f->text, f->id);
        return Error(withoutDetails);
    }
};

}  // namespace platform
