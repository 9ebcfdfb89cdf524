/*
 * Checks how Locales turns a document into texts: messages are trimmed and joined, placeholders
 * are filled from arguments and terms, and terms stay untouched. The fixture loads one document
 * before each test and unloads it afterwards, because the loaded texts are shared by the whole
 * program. The tests without the fixture cover lookups with nothing loaded and documents that do
 * not parse, and unload by hand.
 */
#include <gtest/gtest.h>

#include "locales/Locales.h"
#include "platform/runtime/Error.h"

using rabbit::Locales;

namespace {

// A locale document laid out as the asset server delivers it: indented, messages over lines.
const char* DOCUMENT = R"(<?xml version="1.0" encoding="utf-8"?>
<locale>
  <terms>
    <string name="ITEM_ICE">かき氷</string>
    <string name="SPACED">  kept as it stands  </string>
  </terms>
  <messages>
    <string name="greeting">
        Hello
        world
        \n!
    </string>
    <string name="of">$0 of $1</string>
    <string name="twice">$0 and $0</string>
    <string name="ice">$ITEM_ICE left</string>
    <string name="ten">$10</string>
    <string name="missing">[$0]</string>
    <string name="dollar">costs $ 5$</string>
    <string name="connect_failure">通信に失敗しました\n(エラーコード:$0)</string>
    <string name="of">the second "of" is ignored</string>
  </messages>
</locale>)";

struct LocalesTest : ::testing::Test {
    void SetUp() override { Locales::load(DOCUMENT, "LOCALE.xml"); }
    void TearDown() override { Locales::unload(); }
};

// The lines "Hello", "world" and "\n!" lose their indentation and are joined without a space. The
// written backslash-n is the way to get a real line break.
TEST_F(LocalesTest, MessagesAreTrimmedPerLineJoinedAndBackslashNIsALineBreak) {
    EXPECT_EQ(Locales::text("greeting"), "Helloworld\n!");
    EXPECT_EQ(Locales::text("connect_failure", 4103), "通信に失敗しました\n(エラーコード:4103)");
}

TEST_F(LocalesTest, PlaceholdersTakeArgumentsByIndexAndTermsByWord) {
    EXPECT_EQ(Locales::text("of", 3, 5), "3 of 5");
    EXPECT_EQ(Locales::text("twice", 7), "7 and 7");
    EXPECT_EQ(Locales::text("ice"), "かき氷 left");
    EXPECT_EQ(Locales::text("of", std::string("a"), 2.5), "a of 2.5");
    // A dollar sign followed by a space or by the end of the text is no placeholder and stays.
    EXPECT_EQ(Locales::text("dollar"), "costs $ 5$");
}

// The digits are read as one number. Read as "$1" followed by a zero, the text would be "10".
TEST_F(LocalesTest, DollarTenTakesTheEleventhArgument) {
    EXPECT_EQ(Locales::text("ten", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "tenth"), "tenth");
}

// Placeholders are filled in one pass: "$0 of $1" with "$1" and "x" gives "$1 of x", not "x of x".
TEST_F(LocalesTest, ArgumentTextsAreNotScannedForPlaceholdersAgain) {
    EXPECT_EQ(Locales::text("of", "$1", "x"), "$1 of x");
    EXPECT_EQ(Locales::text("of", "$ITEM_ICE", "x"), "$ITEM_ICE of x");
}

TEST_F(LocalesTest, UnknownLabelsAndMissingArgumentsGiveEmptyTexts) {
    EXPECT_EQ(Locales::text("no_such_label", 1), "");
    EXPECT_EQ(Locales::term("NO_SUCH_TERM"), "");
    EXPECT_EQ(Locales::text("missing"), "[]");
}

TEST_F(LocalesTest, TermsStandAsTheyAreAndTheFirstOfTwoLabelsWins) {
    EXPECT_EQ(Locales::term("SPACED"), "  kept as it stands  ");
    EXPECT_EQ(Locales::term("ITEM_ICE"), "かき氷");
    EXPECT_EQ(Locales::text("of", 1, 2), "1 of 2");
}

TEST(LocalesLoadTest, LookupsBeforeTheDocumentFailAndBadXmlNamesTheFile) {
    Locales::unload();
    EXPECT_THROW(Locales::text("of"), std::logic_error);
    EXPECT_THROW(Locales::term("ITEM_ICE"), std::logic_error);
    // Caught by hand, since the message and the name of the error are checked too.
    try {
        Locales::load("<locale><messages><string name=\"a\">x</messages></locale>", "LOCALE.xml");
        FAIL() << "no throw";
    } catch (const platform::Error& e) {
        EXPECT_NE(e.message().find("LOCALE.xml"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("not well-formed"), std::string::npos) << e.message();
        EXPECT_EQ(e.name(), "ParseError");
    }
    EXPECT_FALSE(Locales::loaded());
}

// "<l>" is never closed, so the second load throws and must leave the first document's texts in
// place.
TEST(LocalesLoadTest, ABadDocumentKeepsTheOneLoadedBefore) {
    Locales::load("<l><messages><string name=\"a\">first</string></messages></l>");
    EXPECT_THROW(Locales::load("<l>", "LOCALE2.xml"), platform::Error);
    EXPECT_EQ(Locales::text("a"), "first");
    Locales::unload();
}

}  // namespace
