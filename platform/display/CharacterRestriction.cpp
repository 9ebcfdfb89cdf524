#include "platform/display/CharacterRestriction.h"

#include "platform/display/TextLayout.h"

namespace platform {

CharacterRestriction::CharacterRestriction(const std::string& pattern) : pattern_(pattern) {
    std::u32string p = decodeUtf8(pattern);
    unrestricted_ = p.empty();
    bool refusing = false;
    std::size_t i = 0;
    if (!p.empty() && p[0] == U'^') {
        acceptAllFirst_ = true;
        refusing = true;
        i = 1;
    }
    // Reads one character, a backslash taking the next one literally; `literal` tells which.
    auto next = [&](bool& literal) -> char32_t {
        literal = false;
        if (p[i] == U'\\' && i + 1 < p.size()) {
            literal = true;
            i += 2;
            return p[i - 1];
        }
        return p[i++];
    };
    while (i < p.size()) {
        bool literal = false;
        char32_t c = next(literal);
        if (c == U'^' && !literal) {
            refusing = !refusing;
            continue;
        }
        Range r{c, c};
        // "a-z": a dash between two characters makes a range; at either end it is itself.
        if (i + 1 < p.size() && p[i] == U'-') {
            ++i;
            bool l2 = false;
            char32_t to = next(l2);
            r = to < c ? Range{to, c} : Range{c, to};
        }
        (refusing ? refused_ : accepted_).push_back(r);
    }
}

bool CharacterRestriction::accepts(char32_t c) const {
    if (unrestricted_) return true;
    auto in = [c](const std::vector<Range>& list) {
        for (const auto& r : list)
            if (c >= r.from && c <= r.to) return true;
        return false;
    };
    return (acceptAllFirst_ || in(accepted_)) && !in(refused_);
}

}  // namespace platform
