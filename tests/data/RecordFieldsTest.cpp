/*
 * Checks how typed members are read out of a JSON record and written so that they read back.
 * RecordFields is given an object and a record name; its readers return a default for a missing or
 * null member and throw a TypeError for a wrong type. The static functions do the writing side and
 * turn absent values and NaN into null.
 */
#include "data/RecordFields.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/Error.h"

namespace rabbit {
namespace {

TEST(RecordFields, MissingAndNullMembersGiveTheDocumentedDefaults) {
    const nlohmann::json obj = nlohmann::json::parse(R"({"t":null,"o":null,"a":null,"i":null,"b":null,"n":null})");
    RecordFields f(obj, "Test");
    for (const char* key : {"t", "missing"}) EXPECT_FALSE(f.text(key)) << key;
    for (const char* key : {"o", "missing"}) EXPECT_TRUE(f.object(key).is_null()) << key;
    for (const char* key : {"a", "missing"}) EXPECT_TRUE(f.array(key).is_null()) << key;
    for (const char* key : {"i", "missing"}) EXPECT_EQ(f.integer(key), 0) << key;
    for (const char* key : {"b", "missing"}) EXPECT_FALSE(f.boolean(key)) << key;
    EXPECT_EQ(f.number("n"), 0);
    // Only number tells the two cases apart: null gives 0, a missing member gives NaN.
    EXPECT_TRUE(std::isnan(f.number("missing")));
    EXPECT_FALSE(f.integerMap("o"));
}

TEST(RecordFields, IntegersAreCutToAWhole32BitValue) {
    // The fraction is cut toward zero, then the value wraps modulo 2^32 into the signed range:
    // 2^31 becomes -2^31, and 2^32 + 5 becomes 5. 1e300 is a multiple of 2^32 and so gives 0, as
    // do NaN and infinity.
    const struct {
        double in;
        std::int32_t out;
    } cases[] = {{3.7, 3},
                 {-3.7, -3},
                 {-1, -1},
                 {2147483647, 2147483647},
                 {2147483648.0, -2147483647 - 1},
                 {4294967296.0 + 5, 5},
                 {-4294967296.0 - 2, -2},
                 {1e300, 0},
                 {NAN, 0},
                 {INFINITY, 0}};
    for (const auto& c : cases) EXPECT_EQ(RecordFields::toInt32(c.in), c.out) << c.in;

    // Members follow the same rule: 4294967297 is 2^32 + 1 and reads as 1.
    const nlohmann::json obj = {{"f", 7.9}, {"big", 4294967297LL}, {"neg", -2}};
    RecordFields f(obj, "Test");
    EXPECT_EQ(f.integer("f"), 7);
    EXPECT_EQ(f.integer("big"), 1);
    EXPECT_EQ(f.integer("neg"), -2);
}

TEST(RecordFields, AWrongTypeNamesTheRecordAndTheMember) {
    // The values come close to the right type on purpose: "3" is not parsed as an integer, 1 is no
    // boolean and true is no number.
    const nlohmann::json obj = {{"t", 1}, {"o", "x"}, {"a", {{"k", 1}}}, {"i", "3"}, {"b", 1}, {"n", true},
                                {"m", {{"skim", "two"}}}};
    RecordFields f(obj, "DeviceStorage");
    auto expectNamed = [](auto fn, const std::string& member) {
        try {
            fn();
            ADD_FAILURE() << member << " did not throw";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.name(), "TypeError");
            EXPECT_NE(e.message().find("DeviceStorage"), std::string::npos) << e.message();
            // The quotes keep a one-letter member name from matching some other word of the
            // message.
            EXPECT_NE(e.message().find("\"" + member + "\""), std::string::npos) << e.message();
        }
    };
    expectNamed([&] { f.text("t"); }, "t");
    expectNamed([&] { f.object("o"); }, "o");
    expectNamed([&] { f.array("a"); }, "a");
    expectNamed([&] { f.integer("i"); }, "i");
    expectNamed([&] { f.boolean("b"); }, "b");
    expectNamed([&] { f.number("n"); }, "n");
    // Inside a map the message names the offending key, not the map's member m.
    expectNamed([&] { f.integerMap("m"); }, "skim");
    EXPECT_THROW(RecordFields(nlohmann::json::array(), "X"), platform::Error);
}

TEST(RecordFields, WrittenValuesReadBack) {
    nlohmann::json obj = {{"t", RecordFields::textValue("うさぎ")},
                          {"none", RecordFields::textValue(std::nullopt)},
                          {"nan", RecordFields::numberValue(NAN)},
                          {"m", RecordFields::integerMapValue(std::map<std::string, std::int32_t>{{"skim", 2}})},
                          {"nomap", RecordFields::integerMapValue(std::nullopt)}};
    // Going through text shows what is left after a real save and load.
    obj = nlohmann::json::parse(obj.dump());
    RecordFields f(obj, "Test");
    EXPECT_EQ(f.text("t"), "うさぎ");
    EXPECT_FALSE(f.text("none"));
    // Not-a-number is stored as null and reads back as 0.
    EXPECT_EQ(f.number("nan"), 0);
    EXPECT_EQ(f.integerMap("m"), (std::map<std::string, std::int32_t>{{"skim", 2}}));
    EXPECT_FALSE(f.integerMap("nomap"));
}

}  // namespace
}  // namespace rabbit
