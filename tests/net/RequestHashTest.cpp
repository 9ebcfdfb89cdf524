/*
 * Pins the text that requests and answers are hashed over, the digest made from it, and the
 * comparison that accepts an answer. An answer's hash is the request hash of the same parts, with
 * the answer standing where the body goes and its first hash_code value swapped for a key. The
 * tests build up in that order, from the joined text to the accept check, then turn to the result
 * codes exempt from the check and to the range of the drawn client time. They share no state and
 * can run in any order.
 */
#include "net/RequestHash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "net/ResultCode.h"

namespace rabbit {
namespace {

TEST(RequestHash, TextJoinsThePartsAndWritesMissingOnesAsNull) {
    EXPECT_EQ(RequestHash::hashText("u-1", "https://h/api/x", "{}", "42"), "u-1+https://h/api/x?{}&42");
    EXPECT_EQ(RequestHash::hashText(std::nullopt, "https://h/api/x", "7", std::nullopt), "null+https://h/api/x?7&null");
}

// Digests computed outside the program over the same texts.
TEST(RequestHash, DigestsAreLowerCaseSha1OfTheUtf8Text) {
    // Digests stand here as literals, so a change to a separator, to the word for a missing part
    // or to the letter case shows up even if both ends of the program change alike.
    EXPECT_EQ(RequestHash::clientTimeHash(std::nullopt, "https://localhost:8443/api/game/error_report", "123",
                                          std::nullopt),
              "c7d705657762b592987125012df3c0babc2c2f6e");
    // The Japanese member makes the encoding count: a body of plain ASCII would give the same
    // digest under many encodings.
    EXPECT_EQ(RequestHash::requestHash("0f1e2d3c-aaaa-4bbb-8ccc-1234567890ab", "https://game.test/api/stage/start",
                                       "{\"api\":\"zembrola\",\"名前\":\"うさぎ\"}", "10001"),
              "f40c35dc830b983c3831babb4a9cc5bb38154678");
}

struct SourceCase {
    const char* name;
    const char* answer;
    const char* expected;
};

TEST(RequestHash, AnswerSourceReplacesOnlyTheFirstTightlyWrittenHashValue) {
    // Only a run of name, colon and quoted value without blanks is swapped; an answer without such
    // a run comes back unchanged. A raw line end inside a value breaks the run, so the search goes
    // on and the next member is the one replaced.
    const SourceCase cases[] = {
        {"plain", R"({"result_code":0,"hash_code":"abc123","x":1})", R"({"result_code":0,"hash_code":"KEY","x":1})"},
        {"empty value", R"({"hash_code":"","x":1})", R"({"hash_code":"KEY","x":1})"},
        {"blank before colon", R"({"hash_code" :"abc"})", R"({"hash_code" :"abc"})"},
        {"blank after colon", R"({"hash_code": "abc"})", R"({"hash_code": "abc"})"},
        {"doubled member", R"({"hash_code":"one","hash_code":"two"})", R"({"hash_code":"KEY","hash_code":"two"})"},
        {"no member", R"({"result_code":0})", R"({"result_code":0})"},
        {"not a text", R"({"hash_code":123})", R"({"hash_code":123})"},
        // Quotes inside a JSON text are escaped, so a look-alike there never matches.
        {"look-alike inside a text", R"({"m":"\"hash_code\":\"zz","hash_code":"h"})",
         R"({"m":"\"hash_code\":\"zz","hash_code":"KEY"})"},
        {"run broken by a line end", "{\"hash_code\":\"ab\ncd\",\"hash_code\":\"ef\"}",
         "{\"hash_code\":\"ab\ncd\",\"hash_code\":\"KEY\"}"},
    };
    for (const auto& c : cases) EXPECT_EQ(RequestHash::answerHashSource(c.answer, "KEY"), c.expected) << c.name;
}

TEST(RequestHash, AnswerPassesOnlyWithTheExactLowerCaseDigestText) {
    const std::string answer = R"({"result_code":0,"hash_code":"0000"})";
    const std::string digest = RequestHash::answerHash("dev", "https://h/api/p", answer, "shared", "9");
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A digest made of digits alone would have no upper-case form, and the refusal of the
    // upper-case text would then prove nothing.
    ASSERT_NE(upper, digest);

    EXPECT_TRUE(RequestHash::answerPasses({{"hash_code", digest}}, digest));
    EXPECT_FALSE(RequestHash::answerPasses({{"hash_code", upper}}, digest));
    EXPECT_FALSE(RequestHash::answerPasses({{"result_code", 0}}, digest));
    EXPECT_FALSE(RequestHash::answerPasses({{"hash_code", nullptr}}, digest));
    EXPECT_FALSE(RequestHash::answerPasses({{"hash_code", 12}}, digest));
    EXPECT_FALSE(RequestHash::answerPasses({{"hash_code", digest.substr(0, 39)}}, digest));
    // An answer that is no object is refused like a missing member; it must not throw.
    EXPECT_FALSE(RequestHash::answerPasses(nlohmann::json::array(), digest));
}

TEST(RequestHash, TheAnswerHashCoversTheWholeAnswerWithTheKeyInPlaceOfTheValue) {
    const std::string answer = R"({"result_code":0,"vmoney":5,"hash_code":"whatever"})";
    EXPECT_EQ(RequestHash::answerHash("d", "https://h/api/p", answer, "KEY", "1"),
              RequestHash::requestHash("d", "https://h/api/p", R"({"result_code":0,"vmoney":5,"hash_code":"KEY"})",
                                       "1"));
    // The received value itself does not enter the hash; every other byte does.
    EXPECT_EQ(RequestHash::answerHash("d", "u", R"({"hash_code":"a"})", "K", "1"),
              RequestHash::answerHash("d", "u", R"({"hash_code":"b"})", "K", "1"));
    EXPECT_NE(RequestHash::answerHash("d", "u", R"({"hash_code":"a","v":1})", "K", "1"),
              RequestHash::answerHash("d", "u", R"({"hash_code":"a","v":2})", "K", "1"));
}

TEST(RequestHash, ExactlyTenCodesAreExemptAnd803IsNotAmongThem) {
    const std::set<int> exempt = {20, 800, 801, 802, 810, 811, 812, 820, 821, 822};
    // The sweep runs past both ends of each group, so neighbours such as 803, 813 and 823 are
    // checked too.
    for (int code = -1; code < 10000; ++code)
        EXPECT_EQ(ResultCode::isExemptFromAnswerCheck(code), exempt.count(code) == 1) << code;
    EXPECT_FALSE(ResultCode::isExemptFromAnswerCheck(ResultCode::BANNED_USER));
    EXPECT_FALSE(ResultCode::isExemptFromAnswerCheck(ResultCode::OK));
}

TEST(RequestHash, ClientTimeIsADecimalBelowTheBound) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string t = RequestHash::drawClientTime();
        ASSERT_FALSE(t.empty());
        // No leading zeros: one number has just one text, with "0" itself the single text that may
        // begin with a zero.
        ASSERT_TRUE(t == "0" || t.front() != '0') << t;
        for (char c : t) ASSERT_TRUE(c >= '0' && c <= '9') << t;
        const unsigned long v = std::stoul(t);
        ASSERT_LT(v, RequestHash::CLIENT_TIME_BOUND);
        seen.insert(t);
    }
    // Drawn, not counted or fixed.
    EXPECT_GT(seen.size(), 1990u);
}

}  // namespace
}  // namespace rabbit
