/*
 * Reads loosely typed JSON members as numbers, flags and text. Callers fetch a member as a pointer
 * and hand it to a conversion; null travels through as an absent member. The numeric and truth
 * readers never report bad input but fall back to not-a-number, 0 or false, while the text readers
 * and byName throw platform::Error. Nothing is kept between calls.
 */
#include "utils/ValueConversion.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/runtime/Error.h"

namespace rabbit {

namespace {

// A fixed list, so the result does not depend on the C locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal number written in full: optional sign, digits with an optional fraction, optional
// exponent. Hexadecimal, "inf" and "nan" are not numbers here, whatever strtod thinks of them.
bool isDecimalText(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "."
    // fails.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++expDigits;
        // An exponent mark needs digits after it: "1e" and "1e+" are refused.
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

double textToNumber(std::string_view text) {
    std::string_view s = trimmed(text);
    // Text of blanks alone counts as empty too; this must come before the decimal check, which
    // would refuse it.
    if (s.empty()) return 0;
    if (!isDecimalText(s)) return std::numeric_limits<double>::quiet_NaN();
    // The copy supplies the terminating zero that strtod needs and a string_view lacks.
    return std::strtod(std::string(s).c_str(), nullptr);
}

std::string typeError(std::string_view key, std::string_view where, const nlohmann::json& v) {
    return std::string(where) + ": \"" + std::string(key) + "\" must be text, not " + v.type_name();
}

}  // namespace

// The pointer refers into the object itself, so it is valid only while that object lives and the
// member is not removed.
const ValueConversion::Json* ValueConversion::member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

double ValueConversion::toNumber(const Json* value) {
    if (!value) return std::numeric_limits<double>::quiet_NaN();
    switch (value->type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value->get<double>();
    case Json::value_t::string: return textToNumber(value->get_ref<const std::string&>());
    case Json::value_t::boolean: return value->get<bool>() ? 1 : 0;
    case Json::value_t::null: return 0;
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

std::int32_t ValueConversion::toInt32(double value) {
    if (!std::isfinite(value)) return 0;
    // The fraction must go before the wrap: -0.5 would otherwise become 4294967295.5 and end as -1
    // instead of 0.
    double t = std::trunc(value);
    // Wrap modulo 2^32 without ever converting an out-of-range double to an integer type.
    double m = std::fmod(t, 4294967296.0);
    // fmod keeps the sign, so negatives are lifted into the unsigned range: -1 becomes 4294967295,
    // which the last cast turns back into -1.
    if (m < 0) m += 4294967296.0;
    auto u = static_cast<std::uint32_t>(m);
    return static_cast<std::int32_t>(u);
}

std::int32_t ValueConversion::toInt32(const Json* value) { return toInt32(toNumber(value)); }

// Unlike toInt32, this stops at the first character that is not a digit: "12px" gives 12 and "1e3"
// gives 1, where toInt32 gives 0 and 1000.
std::int32_t ValueConversion::parseInt(const Json* value) {
    if (!value) return 0;
    if (value->is_number()) return toInt32(value->get<double>());
    if (value->is_boolean() || value->is_null()) return 0;  // their texts hold no digit
    if (!value->is_string()) return 0;
    std::string_view s = value->get_ref<const std::string&>();
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::uint32_t acc = 0;  // wraps modulo 2^32, as the 32-bit conversion of a long number does
    bool any = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        // Unsigned arithmetic makes overflow well defined: "4294967297" gives 1.
        acc = acc * 10u + static_cast<std::uint32_t>(s[i] - '0');
        any = true;
        ++i;
    }
    if (!any) return 0;
    // Negating while still unsigned lets "-2147483648" through without signed overflow.
    if (negative) acc = 0u - acc;
    return static_cast<std::int32_t>(acc);
}

bool ValueConversion::truth(const Json* value) {
    if (!value) return false;
    switch (value->type()) {
    case Json::value_t::boolean: return value->get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
        double d = value->get<double>();
        // Not-a-number compares unequal to 0, so it needs its own test to read as false.
        return d != 0 && !std::isnan(d);
    }
    // Only the length matters: the texts "0" and "false" both read as true.
    case Json::value_t::string: return !value->get_ref<const std::string&>().empty();
    case Json::value_t::object:
    case Json::value_t::array: return true;
    default: return false;
    }
}

std::optional<std::string> ValueConversion::optionalText(const Json& object, std::string_view key,
                                                         std::string_view where) {
    const Json* v = member(object, key);
    // Absent and null become the same result here, so requiredText reports both as missing.
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) throw platform::Error(typeError(key, where, *v));
    return v->get<std::string>();
}

std::string ValueConversion::requiredText(const Json& object, std::string_view key, std::string_view where) {
    auto t = optionalText(object, key, where);
    // An empty text is present and passes.
    if (!t) throw platform::Error(std::string(where) + ": \"" + std::string(key) + "\" is missing");
    return *t;
}

std::string ValueConversion::upperCase(std::string_view text) {
    std::string s(text);
    // Only a to z change, so the bytes of multi-byte UTF-8 characters stay intact.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// byName ends with this call and has no return after it, so this must always throw.
void ValueConversion::throwUnexpectedValue(const std::string& upper) {
    throw platform::Error("Unexpected value : " + upper);
}

}  // namespace rabbit
