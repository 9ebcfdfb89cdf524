// CharacterRestriction: which characters a text input accepts, written as a pattern of single
// characters and ranges ("0-9", "A-Za-z"). A "^" switches to characters that are refused from
// there on ("A-Z^Q": capitals but Q; a leading "^" accepts everything not listed after it); a
// backslash takes the next character literally ("\\-", "\\^", "\\\\"). The empty pattern
// accepts everything.
#pragma once

#include <string>
#include <vector>

namespace platform {

class CharacterRestriction {
public:
    CharacterRestriction() = default;
    explicit CharacterRestriction(const std::string& pattern);

    const std::string& pattern() const { return pattern_; }
    bool accepts(char32_t c) const;

private:
    struct Range {
        char32_t from;
        char32_t to;
    };
    std::string pattern_;
    bool acceptAllFirst_ = false;
    bool unrestricted_ = true;
    std::vector<Range> accepted_;
    std::vector<Range> refused_;
};

}  // namespace platform
