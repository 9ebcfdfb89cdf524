/*
 * Compares the loose truth test for JSON values with the strict one used for level files. The
 * loose one accepts any value.
 */
#include "utils/isTruthy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/level/JsonConvert.h"

namespace rabbit {
namespace {

using Json = nlohmann::json;

// For texts only emptiness counts, so "0" and "false" are true; arrays and objects are true even
// when empty.
TEST(IsTruthy, FalseZeroNotANumberTheEmptyTextAndNullAreFalse) {
    const struct {
        Json value;
        bool truth;
    } cases[] = {
        {false, false}, {true, true}, {0, false}, {0u, false}, {0.0, false}, {-0.0, false},
        {std::nan(""), false}, {1, true}, {-3, true}, {0.5, true}, {"", false}, {"0", true},
        {"false", true}, {nullptr, false}, {Json::array(), true}, {Json::object(), true},
        {Json::array({0}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(isTruthy(c.value), c.truth) << c.value.dump();
}

// Arrays and objects, true in the loose form, throw Mismatch here.
TEST(IsTruthy, TheLevelFilesStrictFormRefusesWhatIsNoScalar) {
    EXPECT_TRUE(JsonConvert::requireTruth("1"));
    EXPECT_FALSE(JsonConvert::requireTruth(0));
    EXPECT_THROW(JsonConvert::requireTruth(Json::array()), JsonConvert::Mismatch);
    EXPECT_THROW(JsonConvert::requireTruth(Json::object()), JsonConvert::Mismatch);
}

}  // namespace
}  // namespace rabbit
