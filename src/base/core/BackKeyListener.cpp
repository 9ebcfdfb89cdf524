/*
 * Calls a back-key listener with as many nulls as its stored function type takes; an empty
 * function is skipped.
 */
#include "core/BackKeyListener.h"

namespace rabbit {

void BackKeyListener::invoke() const {
    switch (fn_.index()) {
        case 0:
            if (auto& f = std::get<Fn0>(fn_)) f();
            break;
        case 1:
            if (auto& f = std::get<Fn1>(fn_)) f(nullptr);
            break;
        default:
            if (auto& f = std::get<Fn2>(fn_)) f(nullptr, nullptr);
            break;
    }
}

}  // namespace rabbit
