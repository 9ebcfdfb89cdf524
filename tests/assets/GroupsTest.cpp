// The node relation table and the group holders' names.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "assets/GameAssets.h"
#include "stage/GameKind.h"
#include "stage/GameNode.h"

namespace rabbit {
namespace {

// Checks how a relation document maps a game node's area and time zone to a family name. This
// helper fixes the other constructor arguments, so the nodes in the test differ in those two
// values alone.
GameNode node(const char* area, const TimeZone& tz) {
    return GameNode("1-1", area, std::nullopt, tz, 0, 0, "name", GameKind::NORMAL, 60, 5);
}

TEST(NodeRelation, TakesTheFirstFamilyOfTheMatchingNodesInDocumentOrder) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<relation>
        <node areaId="AREA1" timeZone="MORNING"><family name="A1_MORNING"/></node>
        <node areaId="AREA2" timeZone="EVENING"></node>
        <node areaId="AREA2" timeZone="EVENING"><other name="X"/><family name="A2_EVENING"/><family name="LATER"/></node>
        <node areaId="AREA2" timeZone="EVENING"><family name="THIRD"/></node>
        <node areaId="AREA3" timeZone="night"><family name="LOWER"/></node>
        <node areaId="area4" timeZone="NOON"><family name="LOWER_AREA"/></node>
    </relation>)"));
    EXPECT_EQ(GameAssets::getFamilyNameByNode(doc, node("AREA1", TimeZone::MORNING)), "A1_MORNING");
    // The first AREA2 node has no family, so the search goes on to the second, where the other
    // element is skipped and A2_EVENING wins over LATER and THIRD.
    EXPECT_EQ(GameAssets::getFamilyNameByNode(doc, node("AREA2", TimeZone::EVENING)), "A2_EVENING");
    EXPECT_EQ(GameAssets::getFamilyNameByNode(doc, node("AREA1", TimeZone::NIGHT)), std::nullopt);
    // Attribute values match by exact case: night is not NIGHT, and area4 below is not AREA4.
    EXPECT_EQ(GameAssets::getFamilyNameByNode(doc, node("AREA3", TimeZone::NIGHT)), std::nullopt);
    EXPECT_EQ(GameAssets::getFamilyNameByNode(doc, node("AREA4", TimeZone::NOON)), std::nullopt);
    pugi::xml_document empty;
    EXPECT_EQ(GameAssets::getFamilyNameByNode(empty, node("AREA1", TimeZone::MORNING)), std::nullopt);
}

}  // namespace
}  // namespace rabbit
