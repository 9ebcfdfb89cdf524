// The stage tree's enumerations: names, identity and the time zones' shadow colours.
#include <gtest/gtest.h>

#include "platform/runtime/Error.h"
#include "stage/GameKind.h"
#include "stage/NodeKind.h"
#include "stage/TimeZone.h"

using namespace rabbit;

// Addresses are compared, not just values: a name in any of these letter cases must lead to the
// one shared instance.
TEST(StageEnumerations, FromStringGivesTheSharedInstance) {
    EXPECT_EQ(&NodeKind::fromString("event"), &NodeKind::EVENT);
    EXPECT_EQ(&NodeKind::fromString("Soon"), &NodeKind::SOON);
    EXPECT_EQ(&GameKind::fromString("eX"), &GameKind::EX);
    EXPECT_EQ(&TimeZone::fromString("evening"), &TimeZone::EVENING);
    EXPECT_EQ(NodeKind::PREV.toString(), "PREV");
    EXPECT_EQ(TimeZone::NOON.toString(), "NOON");
    EXPECT_FALSE(NodeKind::NONE == NodeKind::ROOT);
    // Caught by hand because the message is checked as well as the type; FAIL covers the case
    // where nothing is thrown.
    try {
        NodeKind::fromString("");
        FAIL() << "the empty name read";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), "Unexpected value : ");
    }
}

// Morning and noon share a colour, so a shadow colour alone does not tell which time zone it came
// from.
TEST(StageEnumerations, ShadowColours) {
    EXPECT_EQ(TimeZone::MORNING.shadowColor(), 0x407070u);
    EXPECT_EQ(TimeZone::NOON.shadowColor(), 0x407070u);
    EXPECT_EQ(TimeZone::EVENING.shadowColor(), 0xA04010u);
    EXPECT_EQ(TimeZone::NIGHT.shadowColor(), 0x201830u);
}
