// ValueConversion: the loose conversions the server's JSON and the stage tree are read with.
//
// The server and the tree asset write numbers as numbers or as numeric text, flags as booleans,
// numbers or text, and leave members out. Every reader of those objects goes through these
// functions so that the same value reads the same way everywhere. A member is passed as a
// pointer: null stands for a member that is absent.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rabbit {

class ValueConversion {
public:
    using Json = nlohmann::json;

    // The member of an object, or null when the object lacks it (or is not an object at all).
    static const Json* member(const Json& object, std::string_view key);

    // A decimal number: a JSON number as it is; a text holding only a decimal number (blanks
    // around it allowed) as that number, the empty text as 0; true as 1, false and null as 0;
    // anything else, and an absent member, as not-a-number.
    static double toNumber(const Json* value);

    // A number cut toward zero and wrapped into 32 bits, as a 32-bit integer conversion does;
    // not-a-number and the infinities give 0.
    static std::int32_t toInt32(double value);
    // toInt32(toNumber(value)): a member that is absent or not numeric reads as 0.
    static std::int32_t toInt32(const Json* value);

    // A base-10 integer from the leading digits (after blanks, with an optional sign) of the
    // value's text; a value whose text starts with no digit gives 0. A JSON number is cut
    // toward zero.
    static std::int32_t parseInt(const Json* value);

    // A truth value: set for true, a non-zero number, a non-empty text, an object or an array;
    // not set for false, 0, not-a-number, the empty text, null or an absent member.
    static bool truth(const Json* value);

    // The text of a member; absent or null give nothing; any other type is an error naming the
    // member and the place (for instance "[StageTree] node 1-1").
    static std::optional<std::string> optionalText(const Json& object, std::string_view key, std::string_view where);
    // As optionalText, but an absent or null member is an error too.
    static std::string requiredText(const Json& object, std::string_view key, std::string_view where);

    // ASCII letters turned to upper case; other bytes unchanged.
    static std::string upperCase(std::string_view text);

    // The enumeration value whose name equals the upper-cased text, trying the values in the
    // order given; any other text is the error "Unexpected value : " followed by that text.
    template <class E> static const E& byName(std::initializer_list<const E*> values, std::string_view text) {
        std::string upper = upperCase(text);
        for (const E* v : values)
            if (v->toString() == upper) return *v;
        throwUnexpectedValue(upper);
    }

private:
    [[noreturn]] static void throwUnexpectedValue(const std::string& upper);
};

}  // namespace rabbit
