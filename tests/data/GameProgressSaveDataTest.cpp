/*
 * Covers the in-memory record of a suspended play, without any storage. A default record is
 * neutral and marks its numbers as unset, init() turns it into a freshly started stage, and step
 * statuses are filed in a JSON object by step id. The string form is checked for its shape and a
 * few sample pairs.
 */
#include "data/GameProgressSaveData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rabbit {
namespace {

TEST(GameProgressSaveData, ANewRecordIsNeutralWithEverythingElseUnset) {
    GameProgressSaveData r;
    EXPECT_EQ(r.state, "neutral");
    EXPECT_FALSE(r.nodeId || r.playId || r.respawnStatus_item || r.respawnStatus_tempSpentItem || r.usingItem ||
                 r.tempSpentItem || r.spentItems);
    EXPECT_TRUE(r.assetRevesions.is_null() && r.currentLevelStatus.is_null() && r.gameLogArray.is_null() &&
                r.stepStatusData.is_null());
    EXPECT_EQ(r.strokes + r.life + r.missCount + r.respawnStepUniqueId + r.frame, 0);
    EXPECT_FALSE(r.cancelable || r.respawnStatus_itemUsedFromMenu || r.itemPurchasedFromMenu);
    // Not-a-number marks an unset time or coordinate. It never equals itself, so isnan is needed
    // instead of a comparison.
    for (double v : {r.time, r.respawnPoint_x, r.respawnPoint_y, r.playerCoord_x, r.playerCoord_y})
        EXPECT_TRUE(std::isnan(v));
}

TEST(GameProgressSaveData, InitMakesARecordOfAStageJustStarted) {
    GameProgressSaveData r;
    // The record is dirtied first, so the test fails if init() sets only its own fields and leaves
    // old state behind.
    r.usingItem = "skate";
    r.setStepStatus({{"SAVE_state", "broken"}}, 4);
    r.init("1-3", "play-7");
    EXPECT_EQ(r.nodeId, "1-3");
    EXPECT_EQ(r.playId, "play-7");
    EXPECT_EQ(r.state, GameProgressSaveData::STATE_START);
    EXPECT_EQ(r.life, 3);
    EXPECT_EQ(r.missCount, 0);
    // Differs from the 0 of a record that never went through init().
    EXPECT_EQ(r.respawnStepUniqueId, -1);
    EXPECT_TRUE(r.cancelable);
    // The optional must hold an empty map here; an unset optional would not compare equal.
    EXPECT_EQ(r.spentItems, (std::map<std::string, std::int32_t>{}));
    EXPECT_EQ(r.assetRevesions, nlohmann::json::object());
    EXPECT_EQ(r.currentLevelStatus, nlohmann::json::object());
    EXPECT_EQ(r.gameLogArray, nlohmann::json::array());
    EXPECT_EQ(r.stepStatusData, nlohmann::json::object());
    EXPECT_FALSE(r.usingItem);
    EXPECT_EQ(r.time, 0);
    EXPECT_EQ(r.playerCoord_x, 0);
    EXPECT_EQ(r.respawnPoint_y, 0);
}

TEST(GameProgressSaveData, StepStatusesAreKeptUnderTheDecimalId) {
    GameProgressSaveData r;
    // stepStatusData is still null at this point, so both lookups have to cope with a missing
    // object and answer false and null.
    EXPECT_FALSE(r.hasStepStatus(0));
    EXPECT_TRUE(r.getStepStatus(0).is_null());
    r.setStepStatus({{"SAVE_state", "open"}, {"SAVE_isOpen", true}}, 12);
    EXPECT_TRUE(r.hasStepStatus(12));
    // Ids match as whole keys: a status stored under "12" must not be found for step 1.
    EXPECT_FALSE(r.hasStepStatus(1));
    EXPECT_TRUE(r.stepStatusData.contains("12"));
    EXPECT_EQ(r.getStepStatus(12)["SAVE_isOpen"], true);
}

TEST(GameProgressSaveData, ToStringIsOneLineOfNameValuePairs) {
    GameProgressSaveData r;
    r.init("2-1", "p");
    const std::string s = r.toString();
    // rfind with position 0 can only match at the start, which makes it a prefix test.
    EXPECT_EQ(s.rfind("GameProgressSaveData:{", 0), 0u);
    EXPECT_EQ(s.back(), '}');
    EXPECT_EQ(s.find('\n'), std::string::npos);
    EXPECT_NE(s.find("nodeId:2-1"), std::string::npos);
    EXPECT_NE(s.find("life:3"), std::string::npos);
    EXPECT_NE(s.find("respawnStepUniqueId:-1"), std::string::npos);
}

}  // namespace
}  // namespace rabbit
