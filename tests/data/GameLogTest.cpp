/*
 * Checks the JSON log of misses and item uses that GameLog builds up during a play. Calls append
 * entries in order and outputArray() exposes them as an array, which can be put into a request
 * body or given back to parseArray() to continue later.
 */
#include "data/GameLog.h"

#include <gtest/gtest.h>

namespace rabbit {
namespace {

TEST(GameLog, EntriesKeepTheOrderAndTheUnroundedPositions) {
    GameLog log;
    EXPECT_EQ(log.outputArray(), nlohmann::json::array());
    log.miss(1.25, -40.5);
    log.useItem(-3.0 / 7, 12, "ITEM_ICE");
    log.miss(0, 0);
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"x": 1.25, "y": -40.5, "action": 0},
        {"x": 0, "y": 12, "action": 1, "option": "ITEM_ICE"},
        {"x": 0, "y": 0, "action": 0}])");
    ASSERT_EQ(log.outputArray().size(), 3u);
    // -3/7 has no exact decimal form, so it is compared as a double here and set to 0 in a copy
    // before the whole array is compared.
    EXPECT_DOUBLE_EQ(log.outputArray()[1]["x"].get<double>(), -3.0 / 7);
    nlohmann::json got = log.outputArray();
    got[1]["x"] = 0;
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(log.outputArray()[0].contains("option"));
}

TEST(GameLog, ClearLeavesWhatARequestAlreadyHoldsUntouched) {
    GameLog log;
    log.miss(1, 2);
    // Building the body copies the array, so neither clear() nor a later miss can alter a request
    // already prepared.
    nlohmann::json body = {{"log", log.outputArray()}};
    log.clear();
    EXPECT_EQ(log.outputArray(), nlohmann::json::array());
    EXPECT_EQ(body["log"].size(), 1u);
    log.miss(3, 4);
    EXPECT_EQ(body["log"].size(), 1u);
    EXPECT_EQ(log.outputArray().size(), 1u);
}

TEST(GameLog, ParseArrayContinuesAResumedLog) {
    GameLog log = GameLog::parseArray(nlohmann::json::parse(R"([{"x":1,"y":2,"action":0}])"));
    log.useItem(5, 6, "ITEM_KINAKO");
    ASSERT_EQ(log.outputArray().size(), 2u);
    EXPECT_EQ(log.outputArray()[1]["option"], "ITEM_KINAKO");

    // A null log counts as empty, while any other non-array, here an object, is refused.
    EXPECT_EQ(GameLog::parseArray(nullptr).outputArray(), nlohmann::json::array());
    EXPECT_THROW(GameLog::parseArray(nlohmann::json::object()), std::invalid_argument);
}

}  // namespace
}  // namespace rabbit
