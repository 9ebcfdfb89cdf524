// GameKind: whether a stage is a normal one or an extra ("EX") one.
#pragma once

#include <string>
#include <string_view>

namespace rabbit {

class GameKind {
public:
    static const GameKind NORMAL;
    static const GameKind EX;

    std::string toString() const { return std::string(name_); }
    // Any letter case; another text is the error "Unexpected value : " and the upper-cased text.
    static const GameKind& fromString(std::string_view text);

    bool operator==(const GameKind& other) const { return this == &other; }
    GameKind(const GameKind&) = delete;
    GameKind& operator=(const GameKind&) = delete;

private:
    constexpr explicit GameKind(std::string_view name) : name_(name) {}
    std::string_view name_;
};

inline constexpr GameKind GameKind::NORMAL{"NORMAL"};
inline constexpr GameKind GameKind::EX{"EX"};

}  // namespace rabbit
