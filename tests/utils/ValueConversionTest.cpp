// The loose conversions every reader of server and asset JSON relies on.
#include <gtest/gtest.h>

#include <cmath>

#include "utils/ValueConversion.h"

using rabbit::ValueConversion;
using Json = nlohmann::json;

TEST(ValueConversion, NumbersFromAnyValue) {
    struct Case {
        Json value;
        double expected;  // NaN: not a number
    };
    const double nan = std::nan("");
    // Text counts only if all of it is a decimal number once outer blanks are dropped: " 7 " is 7
    // but "12abc" is not a number. Empty text and JSON null give 0, while arrays and objects give
    // NaN.
    const Case cases[] = {
        {12.5, 12.5},     {"12.5", 12.5}, {" 7 ", 7},     {"", 0},      {"1e3", 1000}, {"-0.5", -0.5},
        {"12abc", nan},   {"0x10", nan},  {"inf", nan},   {"abc", nan}, {true, 1},     {false, 0},
        {Json(), 0},      {Json::array(), nan},           {Json::object(), nan},
    };
    for (const auto& c : cases) {
        double got = ValueConversion::toNumber(&c.value);
        // NaN compares unequal even to itself, so it needs a check of its own.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.value.dump();
        else
            EXPECT_EQ(got, c.expected) << c.value.dump();
    }
    // A null pointer gives NaN, unlike a JSON null, which gives 0.
    EXPECT_TRUE(std::isnan(ValueConversion::toNumber(nullptr)));
}

TEST(ValueConversion, Int32CutsAndWraps) {
    EXPECT_EQ(ValueConversion::toInt32(3.9), 3);
    EXPECT_EQ(ValueConversion::toInt32(-3.9), -3);
    // Values wrap modulo 2^32: 4294967296 + 5 leaves 5, and 2147483648, one past the largest
    // int32, becomes the smallest.
    EXPECT_EQ(ValueConversion::toInt32(4294967296.0 + 5), 5);
    EXPECT_EQ(ValueConversion::toInt32(2147483648.0), -2147483648);
    // A double this large is a multiple of 2^32, so nothing remains after wrapping.
    EXPECT_EQ(ValueConversion::toInt32(1e300), 0);
    EXPECT_EQ(ValueConversion::toInt32(std::nan("")), 0);
    EXPECT_EQ(ValueConversion::toInt32(INFINITY), 0);
    // The pointer form converts to a number first: "41.7" becomes 41.7 and is then cut to 41.
    Json text = "41.7";
    EXPECT_EQ(ValueConversion::toInt32(&text), 41);
    EXPECT_EQ(ValueConversion::toInt32(nullptr), 0);
}

TEST(ValueConversion, ParseIntTakesLeadingDigits) {
    struct Case {
        Json value;
        int expected;
    };
    // Reading stops at the first character that is no digit, and no digits at all give 0. Too many
    // digits wrap: 99999999999 less 23 * 4294967296 is 1215752191. Note that true gives 0 here but
    // 1 in toNumber.
    const Case cases[] = {{"45s", 45}, {"  -12x", -12}, {"+8", 8},   {"", 0},       {"s45", 0}, {"-", 0},
                          {30.9, 30},  {-2.5, -2},      {true, 0},   {Json(), 0},   {"99999999999", 1215752191}};
    for (const auto& c : cases) EXPECT_EQ(ValueConversion::parseInt(&c.value), c.expected) << c.value.dump();
    EXPECT_EQ(ValueConversion::parseInt(nullptr), 0);
}

TEST(ValueConversion, TruthValues) {
    // Text is true whenever it is not empty, so even "0" counts, and so does an empty object.
    for (const Json& v : {Json(true), Json(1), Json(-2.5), Json("x"), Json("0"), Json::object()})
        EXPECT_TRUE(ValueConversion::truth(&v)) << v.dump();
    for (const Json& v : {Json(false), Json(0), Json(0.0), Json(""), Json()})
        EXPECT_FALSE(ValueConversion::truth(&v)) << v.dump();
    EXPECT_FALSE(ValueConversion::truth(nullptr));
}

TEST(ValueConversion, TextMembersNameTheMemberWhenWrong) {
    Json o = {{"a", "x"}, {"n", Json()}, {"b", 5}};
    EXPECT_EQ(ValueConversion::optionalText(o, "a", "here"), std::optional<std::string>("x"));
    // A null member and a missing one both read as absent; requiredText below throws for the null
    // one.
    EXPECT_FALSE(ValueConversion::optionalText(o, "n", "here"));
    EXPECT_FALSE(ValueConversion::optionalText(o, "missing", "here"));
    try {
        ValueConversion::optionalText(o, "b", "[Here]");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "[Here]: \"b\" must be text, not number");
    }
    EXPECT_THROW(ValueConversion::requiredText(o, "n", "here"), std::exception);
    // Asking a value that is no object for a member gives a null pointer, not an exception.
    EXPECT_EQ(ValueConversion::member(Json::array(), "a"), nullptr);
}
