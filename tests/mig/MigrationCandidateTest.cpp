/*
 * Builds migration candidates from JSON shaped like a server answer and checks the texts made from
 * them, then checks that damaged entries are refused with an error naming the bad member. Both
 * tests start from one complete entry and alter a copy of it, so a refusal can be put down to that
 * single alteration. The text test depends on a small locale of its own, loaded before the first
 * text is asked for and unloaded at the end.
 */
#include "mig/MigrationCandidate.h"

#include <gtest/gtest.h>

#include "locales/Locales.h"
#include "platform/runtime/Error.h"

namespace rabbit {
namespace {

using Json = nlohmann::json;

const char* const LOCALE = R"(<locale><messages>
<string name="mig_h1_row_1_y">エリア$0 $1</string>
<string name="mig_h1_row_1_n">まだ遊んでいません</string>
<string name="mig_h1_row_2">ルビー $0</string>
<string name="mig_h1_row_3">ほし $0</string>
<string name="mig_h2_text1">$0 $1 $2 $3 $4</string>
</messages></locale>)";

// The two ruby amounts differ in type on purpose: one is a number, the other a string of digits,
// and both have to be read. The five item counts all differ, so a swapped order shows in the text.
Json fullCandidate() {
    return {{"user_id", "7654321"},
            {"last_stage", {{"area_id", "AREA3"}, {"node_name", "こおりの池"}}},
            {"vmoney", 30},
            {"fvmoney", "12"},
            {"num_stars", 41},
            {"num_items",
             {{"ITEM_ICE", 1}, {"ITEM_TSUKIMI", 2}, {"ITEM_KINAKO", 3}, {"ITEM_ISOBE", 4}, {"ITEM_KASHIWA", 5}}}};
}

TEST(MigrationCandidateTest, RowAndConfirmationTextsOfACandidate) {
    Locales::load(LOCALE);
    const auto c = MigrationCandidate::fromJson(fullCandidate());
    EXPECT_EQ(c.user_id(), "7654321");
    // 30 from vmoney plus 12 from the string in fvmoney.
    EXPECT_EQ(c.rubies(), 42);
    EXPECT_EQ(c.areaNumber(), "3");
    // The row shows the area number cut out of "AREA3", while the confirmation below keeps the
    // whole area id.
    EXPECT_EQ(c.rowStageText(), "エリア3 こおりの池");
    EXPECT_EQ(c.confirmStageText(), "エリアAREA3 こおりの池");
    EXPECT_EQ(c.rubyText(), "ルビー 42");
    EXPECT_EQ(c.starText(), "ほし 41");
    // Skate, cloud, pestle, balloon, skim.
    EXPECT_EQ(c.itemsText(), "1 2 3 4 5");

    // The stage and the items may be missing: no stage gives the never-played text in both places,
    // and no items count as five zeros. A numeric user id is taken as its digits.
    Json fresh = fullCandidate();
    fresh.erase("last_stage");
    fresh.erase("num_items");
    fresh["user_id"] = 99;
    const auto f = MigrationCandidate::fromJson(fresh);
    EXPECT_EQ(f.user_id(), "99");
    EXPECT_EQ(f.rowStageText(), "まだ遊んでいません");
    EXPECT_EQ(f.confirmStageText(), "まだ遊んでいません");
    EXPECT_EQ(f.itemsText(), "0 0 0 0 0");
    Locales::unload();
}

TEST(MigrationCandidateTest, ACandidateMissingAMemberIsRefusedByName) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* named;  // in the message
    };
    const Case cases[] = {
        {"no user id", [](Json& j) { j.erase("user_id"); }, "user_id"},
        {"empty user id", [](Json& j) { j["user_id"] = ""; }, "user_id"},
        {"no paid rubies", [](Json& j) { j.erase("vmoney"); }, "vmoney"},
        {"free rubies not a number", [](Json& j) { j["fvmoney"] = "many"; }, "fvmoney"},
        {"negative stars", [](Json& j) { j["num_stars"] = -1; }, "num_stars"},
        {"no stars", [](Json& j) { j.erase("num_stars"); }, "num_stars"},
        {"items a list", [](Json& j) { j["num_items"] = Json::array({1, 2}); }, "num_items"},
        {"item count a fraction", [](Json& j) { j["num_items"]["ITEM_ICE"] = 1.5; }, "ITEM_ICE"},
        {"stage a text", [](Json& j) { j["last_stage"] = "AREA3"; }, "last_stage"},
        {"stage without a name", [](Json& j) { j["last_stage"].erase("node_name"); }, "node_name"},
        {"stage area a number", [](Json& j) { j["last_stage"]["area_id"] = 3; }, "area_id"},
    };
    for (const auto& c : cases) {
        Json entry = fullCandidate();
        c.change(entry);
        try {
            // The damaged entry comes second and the index counts from 0, hence "candidate 1". One
            // bad entry refuses the whole list, although the first is sound.
            MigrationCandidate::listOf({{"result_code", 0}, {"candidates", {fullCandidate(), entry}}});
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const platform::Error& e) {
            EXPECT_NE(e.message().find(c.named), std::string::npos) << c.name << ": " << e.message();
            EXPECT_NE(e.message().find("candidate 1"), std::string::npos) << c.name << ": " << e.message();
        }
    }
    for (const Json& answer : {Json{{"result_code", 0}}, Json{{"candidates", "none"}}, Json::array()})
        EXPECT_THROW(MigrationCandidate::listOf(answer), platform::Error) << answer.dump();
    EXPECT_THROW(MigrationCandidate::listOf({{"candidates", {7}}}), platform::Error);
    // An empty list is a list: the screen shows no row and the player can only go back.
    EXPECT_TRUE(MigrationCandidate::listOf({{"candidates", Json::array()}}).empty());
    const auto two = MigrationCandidate::listOf({{"candidates", {fullCandidate(), fullCandidate()}}});
    EXPECT_EQ(two.size(), 2u);
}

}  // namespace
}  // namespace rabbit
