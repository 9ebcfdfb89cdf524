// The goods of the economy and how they pair with the play's item ids.
#include <gtest/gtest.h>

#include "data/GoodsKind.h"
#include "platform/runtime/Error.h"

using namespace rabbit;

TEST(GoodsKind, ItemIdsPairWithServerItemKeys) {
    struct Case {
        const char* itemId;
        const GoodsKind* kind;
    };
    // The last three rows must give null: ruby is a goods kind but no play item, and unlike
    // fromString() this lookup is sensitive to letter case.
    const Case cases[] = {{"skim", &GoodsKind::ITEM_KASHIWA}, {"balloon", &GoodsKind::ITEM_ISOBE},
                          {"skate", &GoodsKind::ITEM_ICE},    {"cloud", &GoodsKind::ITEM_TSUKIMI},
                          {"pestle", &GoodsKind::ITEM_KINAKO}, {"ruby", nullptr},
                          {"Skim", nullptr},                  {"", nullptr}};
    for (const auto& c : cases) {
        // Kinds are compared by address, so the lookup has to return the shared constant and not
        // an equal copy.
        EXPECT_EQ(GoodsKind::itemTypeToGoodsKind(c.itemId), c.kind) << c.itemId;
        if (c.kind) {
            EXPECT_EQ(c.kind->itemId(), c.itemId);
        }
    }
    EXPECT_EQ(GoodsKind::items().size(), 5u);
    EXPECT_EQ(GoodsKind::ITEM_ICE.toString(), "ITEM_ICE");
    // A kind without a play item answers with an empty id.
    EXPECT_TRUE(GoodsKind::RUBY.itemId().empty());
}

TEST(GoodsKind, FromStringIgnoresLetterCase) {
    EXPECT_EQ(&GoodsKind::fromString("ruby"), &GoodsKind::RUBY);
    EXPECT_EQ(&GoodsKind::fromString("All_Item"), &GoodsKind::ALL_ITEM);
    EXPECT_EQ(&GoodsKind::fromString("ninjin"), &GoodsKind::NINJIN);
    try {
        GoodsKind::fromString("carrot");
        FAIL();
    } catch (const platform::Error& e) {
        // The message shows the name in capitals, carrot becoming CARROT, because the text is
        // upper-cased before it is looked up.
        EXPECT_EQ(e.message(), "Unexpected value : CARROT");
    }
}
