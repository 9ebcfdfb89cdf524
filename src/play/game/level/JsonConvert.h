// JsonConvert: the loose conversions of level-file values (a number given as text, a flag given
// as 1 or "1"), with a clear refusal for values that cannot stand for the wanted kind.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace rabbit {

class JsonConvert {
public:
    using Json = nlohmann::json;

    // A value that cannot stand for the wanted kind; what() names the kind wanted and found.
    class Mismatch : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Number from a number, a flag (1/0), null (0) or a text holding a number (surrounding
    // blanks allowed, empty text 0). Nothing for any other value.
    static std::optional<double> number(const Json& v);
    // Like number(), but a value it cannot read is a Mismatch.
    static double requireNumber(const Json& v);
    // A number cut toward zero and wrapped into 32 bits; not-a-number gives 0.
    static std::int32_t toInt(double v);
    static std::int32_t requireInt(const Json& v) { return toInt(requireNumber(v)); }
    // Truth of a scalar: false, 0, not-a-number, "" and null are false. Arrays and objects: Mismatch.
    static bool requireTruth(const Json& v);
    // Text of a scalar (numbers written as the game writes them: 3, 3.5); null gives nothing.
    // Arrays and objects: Mismatch.
    static std::optional<std::string> requireText(const Json& v);
    // A short name of the value's kind for messages ("object", "array", "text", ...).
    static std::string kindName(const Json& v);
    // The loose "equals 1" test of the level flags: 1, "1" and true count.
    static bool isOne(const Json& v);
};

}  // namespace rabbit
