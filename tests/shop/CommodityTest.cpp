// Item-shop offers from the menu answer: fields, status, order, odd answers.
#include <gtest/gtest.h>

#include "platform/runtime/Error.h"
#include "shop/Commodity.h"
#include "shop/CommodityStatus.h"

using namespace rabbit;
using Json = nlohmann::json;

// The parsed object holds its keys in alphabetical order (all, ice_1, odd, skim_3) with indexes 3,
// 1, 0, 2, so the expected sequence can come only from sorting by index. The index "1" is given as
// text and must still sort as a number.
TEST(Commodity, OnePerMenuEntrySortedByIndexWithItsStatus) {
    Json answer = Json::parse(R"({
        "result_code": 0,
        "menu": {
            "skim_3": {"name": "Skim x3", "index": 2, "icon_id": "ICON_SKIM", "price": 30, "contents": ["ITEM_KASHIWA", 3]},
            "ice_1": {"name": "Skate", "index": "1", "icon_id": "ICON_ICE", "price": "10", "contents": []},
            "all": {"name": "All", "index": 3, "icon_id": "ICON_ALL", "price": 99},
            "odd": {"name": "Odd", "index": 0, "icon_id": "ICON_ODD", "price": 1}
        },
        "commodity_status": {"skim_3": "CAN_BUY", "ice_1": "FULL", "all": "LESS", "odd": "SOLD_OUT"}
    })");
    auto offers = Commodity::fromMenuAnswer(answer);
    ASSERT_EQ(offers.size(), 4u);
    EXPECT_EQ(offers[0].key, "odd");
    EXPECT_EQ(offers[1].key, "ice_1");
    EXPECT_EQ(offers[2].key, "skim_3");
    EXPECT_EQ(offers[3].key, "all");

    const Commodity& skim = offers[2];
    EXPECT_EQ(skim.name, "Skim x3");
    EXPECT_EQ(skim.index, 2);
    EXPECT_EQ(skim.icon_id, "ICON_SKIM");
    EXPECT_EQ(skim.price, 30);
    // The count 3 is a JSON number in the answer but is kept as the text "3", because contents
    // holds only strings.
    EXPECT_EQ(skim.contents, (std::vector<std::string>{"ITEM_KASHIWA", "3"}));
    EXPECT_EQ(skim.status, CommodityStatus::CAN_BUY);
    EXPECT_EQ(offers[1].price, 10);
    EXPECT_EQ(offers[1].status, CommodityStatus::FULL);
    EXPECT_EQ(offers[3].status, CommodityStatus::LESS);
    // The "all" entry has no "contents" member at all, which reads as an empty list rather than an
    // error.
    EXPECT_TRUE(offers[3].contents.empty());

    // Only the three known statuses are shown.
    EXPECT_FALSE(offers[0].isShown());
    EXPECT_TRUE(offers[1].isShown() && offers[2].isShown() && offers[3].isShown());
}

TEST(Commodity, OddAnswers) {
    // An answer without a "menu" gives no offers and does not throw.
    EXPECT_TRUE(Commodity::fromMenuAnswer({{"result_code", 900}}).empty());
    // Index and status are both left out here: the index falls back to 0 and the offer is kept but
    // not shown.
    auto noStatus = Commodity::fromMenuAnswer({{"menu", {{"a", {{"name", "A"}, {"price", 5}}}}}});
    ASSERT_EQ(noStatus.size(), 1u);
    EXPECT_EQ(noStatus[0].status, "");
    EXPECT_FALSE(noStatus[0].isShown());
    EXPECT_EQ(noStatus[0].index, 0);

    // A member of the wrong type is an error, unlike a missing one. The last answer has an empty
    // menu, so the type of "commodity_status" is checked even with no offer to look up.
    for (const Json& bad : {Json{{"menu", "x"}}, Json{{"menu", {{"a", 5}}}},
                            Json{{"menu", {{"a", {{"name", 5}}}}}},
                            Json{{"menu", {{"a", {{"contents", "ITEM_ICE"}}}}}},
                            Json{{"menu", Json::object()}, {"commodity_status", Json::array()}}})
        EXPECT_THROW(Commodity::fromMenuAnswer(bad), platform::Error) << bad.dump();
}
