/*
 * Turns loosely typed JSON values into numbers, flags and texts. number is the base of
 * requireNumber and isOne, while requireTruth and requireText look at the kind themselves. The
 * require functions refuse by throwing Mismatch with kindName's wording, to which callers can add
 * the key.
 */
#include "game/level/JsonConvert.h"

#include "utils/ValueConversion.h"
#include "utils/isTruthy.h"
#include "utils/numberText.h"

#include <cmath>

namespace rabbit {

std::optional<double> JsonConvert::number(const Json& v) {
    // Containers and discarded values are turned away before the conversion, so only scalars reach
    // toNumber.
    if (v.is_array() || v.is_object() || v.is_discarded()) return std::nullopt;
    double n = ValueConversion::toNumber(&v);
    // Only a text can fail to read; a number stays what it is.
    if (std::isnan(n) && v.is_string()) return std::nullopt;
    return n;
}

double JsonConvert::requireNumber(const Json& v) {
    auto n = number(v);
    if (!n) throw Mismatch("expected a number, got " + kindName(v));
    return *n;
}

std::int32_t JsonConvert::toInt(double v) { return ValueConversion::toInt32(v); }

bool JsonConvert::requireTruth(const Json& v) {
    if (!v.is_primitive()) throw Mismatch("expected a flag, got " + kindName(v));
    return isTruthy(v);
}

std::optional<std::string> JsonConvert::requireText(const Json& v) {
    switch (v.type()) {
        case Json::value_t::string: return v.get<std::string>();
        case Json::value_t::null: return std::nullopt;
        case Json::value_t::boolean: return std::string(v.get<bool>() ? "true" : "false");
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        // Integers pass through double too, so those beyond 2^53 may lose their last digits.
        case Json::value_t::number_float: return rabbit::numberText(v.get<double>());
        default: throw Mismatch("expected a text, got " + kindName(v));
    }
}

std::string JsonConvert::kindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        // The text itself is quoted, so a refused "abc" shows up in the message.
        case Json::value_t::string: return "the text \"" + v.get<std::string>() + "\"";
        case Json::value_t::boolean: return "a flag";
        case Json::value_t::null: return "null";
        case Json::value_t::discarded: return "nothing";
        default: return "a number";
    }
}

// An unreadable value is simply not one, without an exception: "1.0" would have to read as exactly
// 1, and an array gives false.
bool JsonConvert::isOne(const Json& v) {
    auto n = number(v);
    return n && *n == 1.0;
}

}  // namespace rabbit
