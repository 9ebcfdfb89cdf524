/*
 * Fixes the exact output of small helpers for type names, numbers, times, padding, URL text and
 * hashes, along with some error code values. The tests share no state and call each helper
 * directly. Results are mostly compared as whole strings, so details such as the case of hex
 * digits or a missing sign count as behaviour that callers may depend on.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Error.h"
#include "utils/ErrorCode.h"
#include "utils/fixedEncodeURIComponent.h"
#include "utils/lpad.h"
#include "utils/numberFormat.h"
#include "utils/numberText.h"
#include "utils/parseURLParameter.h"
#include "utils/sha1.h"
#include "utils/timeToString.h"
#include "utils/typeName.h"

using namespace rabbit;

namespace outer::inner {
struct Window {};
template <class T> struct Holder {};
}  // namespace outer::inner

namespace {

struct Local {};

TEST(TypeNameTest, NamesTheClassWithoutItsNamespaces) {
    EXPECT_EQ(typeName(typeid(outer::inner::Window)), "Window");
    EXPECT_EQ(typeName(typeid(Local)), "Local");
    EXPECT_EQ(typeName(typeid(int)), "int");
    // Only the namespaces of the outer name go; a template argument keeps its own.
    EXPECT_EQ(typeName(typeid(outer::inner::Holder<outer::inner::Window>)), "Holder<outer::inner::Window>");
}

TEST(NumberTextTest, WholeNumbersHaveNoFraction) {
    EXPECT_EQ(numberText(7), "7");
    EXPECT_EQ(numberText(-12), "-12");
    EXPECT_EQ(numberText(3.5), "3.5");
    EXPECT_EQ(numberText(0.1), "0.1");
    // Negative zero prints without its sign.
    EXPECT_EQ(numberText(-0.0), "0");
    EXPECT_EQ(numberText(12345678901234.0), "12345678901234");
}

TEST(NumberFormatTest, GroupsTheTrailingDigitsInThrees) {
    struct Case {
        const char* in;
        const char* splitter;
        const char* out;
    };
    // Only the run of digits at the very end is grouped: "ab12345" becomes "ab12'345", while "12a"
    // ends in a letter and stays as it is.
    for (auto c : {Case{"1234567", ",", "1,234,567"}, Case{"123", ",", "123"}, Case{"123456789", " ", "123 456 789"},
                   Case{"12a", ",", "12a"}, Case{"", ",", ""}, Case{"1000", ",", "1,000"},
                   Case{"ab12345", "'", "ab12'345"}, Case{"9", ",", "9"}})
        EXPECT_EQ(numberFormat(std::string(c.in), c.splitter), c.out) << c.in;
    EXPECT_EQ(numberFormat(1234567), "1,234,567");
    // A missing text gives the word "null", not an empty string.
    EXPECT_EQ(numberFormat(std::optional<std::string>{}), "null");
}

TEST(TimeToStringTest, RoundsUpToAWholeSecond) {
    struct Case {
        double t;
        const char* out;
    };
    // Rounding has to come before the split into minutes and seconds, or 59.5 would show as
    // "0:60". Minutes never roll over into hours, so 6000 seconds read "100:00".
    for (auto c : {Case{0, "0:00"}, Case{59, "0:59"}, Case{59.5, "1:00"}, Case{60, "1:00"}, Case{125, "2:05"},
                   Case{6000, "100:00"}, Case{0.2, "0:01"}, Case{119.01, "2:00"}})
        EXPECT_EQ(timeToString(c.t), c.out) << c.t;
}

TEST(LpadTest, PadsInFrontAndCanOvershootWithLongPads) {
    EXPECT_EQ(lpad(7, "0", 2), "07");
    EXPECT_EQ(lpad(123, "0", 2), "123");
    EXPECT_EQ(lpad(42, "0", 8), "00000042");
    // Whole pads go in front until the length is reached: "5", "ab5" with 3 characters, then
    // "abab5" with 5, one more than asked.
    EXPECT_EQ(lpad(5, "ab", 4), "abab5");
    EXPECT_EQ(lpad(std::string("9"), "0", 2), "09");
    EXPECT_EQ(lpad(std::string(""), "0", 2), "00");
    // An empty pad could never lengthen the text, so it is refused.
    EXPECT_THROW(lpad(1, "", 3), std::invalid_argument);
}

TEST(FixedEncodeURIComponentTest, EscapesTheFiveExtraCharactersAndWritesBlanksAsPlus) {
    EXPECT_EQ(fixedEncodeURIComponent("a b!(c)"), "a+b%21%28c%29");
    // The extra characters get lower-case hex ("%2a"), whereas the ordinary escapes below use
    // upper case ("%2B").
    EXPECT_EQ(fixedEncodeURIComponent("it's*"), "it%27s%2a");
    EXPECT_EQ(fixedEncodeURIComponent("-_.~AZaz09"), "-_.~AZaz09");
    EXPECT_EQ(fixedEncodeURIComponent("a+b&c=d/e"), "a%2Bb%26c%3Dd%2Fe");
    EXPECT_EQ(fixedEncodeURIComponent("あ"), "%E3%81%82");
    // The percent sign is escaped too, so encoding a text twice changes it twice.
    EXPECT_EQ(fixedEncodeURIComponent("%20"), "%2520");
}

TEST(Sha1Test, DigestsAsLowerCaseHexAndNullForEmpty) {
    EXPECT_EQ(sha1(std::string("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1(std::string("http://example.com/a.png")).value().size(), 40u);
    EXPECT_FALSE(sha1(std::string("")).has_value());
    EXPECT_FALSE(sha1(std::nullopt).has_value());
}

TEST(ParseURLParameterTest, KeysAndValuesInOrderWithoutDecoding) {
    auto got = parseURLParameter("zembrola://google_oauth?code=abc&state&x=1#top");
    // A key without "=" has no value at all, which differs from an empty one.
    EXPECT_EQ(got, (std::vector<URLParameter>{{"code", "abc"}, {"state", std::nullopt}, {"x", "1"}}));
    EXPECT_TRUE(parseURLParameter("https://example.com/page").empty());
    // Only what follows the last "#" is cut off.
    EXPECT_EQ(parseURLParameter("a?k=%41+b#x#y"), (std::vector<URLParameter>{{"k", "%41+b#x"}}));
    EXPECT_EQ(parseURLParameter("a?k=1?2"), (std::vector<URLParameter>{{"k", "1?2"}}));
    // A "?" behind the "#" belongs to the fragment and starts no parameters.
    EXPECT_TRUE(parseURLParameter("a#frag?x=1").empty());
    try {
        parseURLParameter("a?a=b=c");
        FAIL() << "no throw";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), "Invalid value : multiple '=' ");
    }
}

TEST(ErrorCodeTest, ValuesAsTheFailuresCarryThem) {
    EXPECT_EQ(ErrorCode::INTERRUPTED_DATA_FOUND, -1);
    // Two names share one number, so the code alone cannot tell these failures apart.
    EXPECT_EQ(ErrorCode::PAYMENT_INIT_NETWORK_ERROR, ErrorCode::GOOGLE_OAUTH_ERROR);
    EXPECT_EQ(ErrorCode::PAYMENT_FINISH_NETWORK_ERROR, 4103);
    EXPECT_EQ(ErrorCode::ASSET_DOWNLOAD_FIALED_3, 4203);
    EXPECT_EQ(ErrorCode::STATUS_CHECK_ERROR, 4301);
}

}  // namespace
