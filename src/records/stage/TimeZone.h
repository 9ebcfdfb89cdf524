// TimeZone: a stage's time of day, with the colour that tints shadows on the water.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rabbit {

class TimeZone {
public:
    static const TimeZone MORNING;
    static const TimeZone NOON;
    static const TimeZone EVENING;
    static const TimeZone NIGHT;

    std::string toString() const { return std::string(name_); }
    // 24-bit RGB.
    std::uint32_t shadowColor() const { return shadowColor_; }
    // Any letter case; another text is the error "Unexpected value : " and the upper-cased text.
    static const TimeZone& fromString(std::string_view text);

    bool operator==(const TimeZone& other) const { return this == &other; }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    constexpr TimeZone(std::string_view name, std::uint32_t shadowColor) : name_(name), shadowColor_(shadowColor) {}
    std::string_view name_;
    std::uint32_t shadowColor_;
};

inline constexpr TimeZone TimeZone::MORNING{"MORNING", 0x407070};
inline constexpr TimeZone TimeZone::NOON{"NOON", 0x407070};
inline constexpr TimeZone TimeZone::EVENING{"EVENING", 0xA04010};
inline constexpr TimeZone TimeZone::NIGHT{"NIGHT", 0x201830};

}  // namespace rabbit
