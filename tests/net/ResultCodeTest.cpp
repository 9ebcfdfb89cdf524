/*
 * Runs a table of JSON answers through the reader of result codes and expects from each either the
 * exact int or nothing.
 */
#include "net/ResultCode.h"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// Every flow reads an answer's code through this: a value that an int cannot hold exactly is no
// code at all, never a code it happens to wrap or round to.
TEST(ResultCodeTest, OnlyWholeNumbersAnIntHoldsAreCodes) {
    // The large values are chosen for what a plain conversion would make of them: 4294967316 is
    // 2^32 + 20, which cut to 32 bits reads as 20, a real code. 20.0 passes because it is whole,
    // 20.5 does not, and infinity has to be turned away before a cast to int, which would be
    // undefined.
    const struct {
        const char* name;
        Json answer;
        std::optional<int> code;
    } cases[] = {
        {"zero", {{"result_code", 0}}, 0},
        {"a code", {{"result_code", 811}}, 811},
        {"negative", {{"result_code", -3}}, -3},
        {"the largest int", {{"result_code", std::numeric_limits<int>::max()}}, std::numeric_limits<int>::max()},
        {"the smallest int", {{"result_code", std::numeric_limits<int>::min()}}, std::numeric_limits<int>::min()},
        {"a whole float", {{"result_code", 20.0}}, 20},
        {"2^32 (would wrap to 0)", {{"result_code", 4294967296LL}}, std::nullopt},
        {"2^32 + 20 unsigned", {{"result_code", 4294967316ULL}}, std::nullopt},
        {"the largest unsigned", {{"result_code", std::numeric_limits<std::uint64_t>::max()}}, std::nullopt},
        {"one past the largest int", {{"result_code", 2147483648LL}}, std::nullopt},
        {"1e10", {{"result_code", 1e10}}, std::nullopt},
        {"-1e10", {{"result_code", -1e10}}, std::nullopt},
        {"a fraction", {{"result_code", 20.5}}, std::nullopt},
        {"infinity", {{"result_code", std::numeric_limits<double>::infinity()}}, std::nullopt},
        {"text", {{"result_code", "0"}}, std::nullopt},
        {"null", {{"result_code", nullptr}}, std::nullopt},
        {"absent", {{"result_message", "x"}}, std::nullopt},
        {"not an object", Json::array({0}), std::nullopt},
    };
    // Both sides are compared as optionals, so an answer without a code is told apart from one
    // with code 0.
    for (const auto& c : cases) EXPECT_EQ(ResultCode::of(c.answer), c.code) << c.name;
}

}  // namespace
