// Post links: the clear text (time, achievements, EX names), the friend-ID text and encoding.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>

#include "data/GameNodeRecordData.h"
#include "locales/Locales.h"
#include "platform/files/Settings.h"
#include "stage/GameNode.h"
#include "support/EnvGuard.h"
#include "twitter/TwitterShareUtils.h"

using namespace rabbit;

namespace {

const char* LOCALE = R"(<locale><terms/><messages>
  <string name="tweet_message">[$0] $1 in $2!</string>
  <string name="tweet_message_AREA1">Meadow</string>
  <string name="tweet_message_AREA2">Lake</string>
  <string name="tweet_message_achieve_no_miss_target_time">+both</string>
  <string name="tweet_message_achieve_no_miss">+nomiss</string>
  <string name="tweet_message_achieve_target_time">+time</string>
  <string name="hour">h</string>
  <string name="min">m</string>
  <string name="sec">s</string>
  <string name="tweet_hashtag">うさぎ #jump</string>
  <string name="publish_id_share_text">ID $0 until $1:$2:$3</string>
</messages></locale>)";

// Each test starts with a fixed clock zone, a small locale and two settings, so every expected
// string can be written out in full. The locale's texts are short markers such as +both, which
// makes it plain which message was picked.
class TwitterShareUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The post shows the local clock: a zone of its own, nine hours east of UTC and without
        // summer time, so the hours differ from UTC's and no day of the year lacks an hour.
        zone.emplace();
        // The C library keeps the zone it last read from TZ, so tzset has to follow the change or
        // a local-time conversion may still use the machine's own zone.
        zone->set("TZ", FIXED_ZONE);
        tzset();
        Locales::load(LOCALE);
        platform::Settings::set("TWITTER_INTENT", "https://sns.test/intent/tweet");
        platform::Settings::set("WEB_SITE_ORIGIN", "https://rabbit.test/");
    }
    void TearDown() override {
        // The guard goes first, because tzset then rereads whatever TZ holds once the guard has
        // ended. The other way round, the fixed zone would leak into later tests.
        zone.reset();
        tzset();
        platform::Settings::reset();
    }
    // POSIX counts the offset westward, so minus nine means nine hours ahead of UTC.
    static constexpr const char* FIXED_ZONE = "XST-9";
    std::optional<testsupport::EnvGuard> zone;

    static GameNode stage(const GameKind& kind, std::int32_t targetTime = 60, const char* area = "AREA1") {
        return GameNode("1-5", area, std::nullopt, TimeZone::MORNING, 0, 0, "1-5", kind, targetTime, 5);
    }

    // A moment of a fixed day given in the fixed zone's clock, as seconds since 1970 in UTC:
    // 2024-03-10 is 19792 days after 1970-01-01 and the zone is 9 hours ahead.
    static std::chrono::system_clock::time_point localTime(int h, int m, int s) {
        // For 09:05:07 the hours cancel and 307 seconds are added to the day's start. For 00:00:00
        // the hour term is minus nine, which gives 15:00 UTC of the day before.
        const std::int64_t utc = 19792LL * 86400 + (h - 9) * 3600LL + m * 60LL + s;
        return std::chrono::system_clock::time_point(std::chrono::seconds(utc));
    }
};

}  // namespace

// Fractions are cut off, not rounded: 75.9 becomes 75, thus 1m15s, and 59.999 stays 59s. 3600 has
// no minutes to show but keeps its 0s.
TEST_F(TwitterShareUtilsTest, ClearTimeLeavesOutZeroHoursAndMinutesButNeverSeconds) {
    EXPECT_EQ(TwitterShareUtils::clearTimeText(75.9), "1m15s");
    EXPECT_EQ(TwitterShareUtils::clearTimeText(3600), "1h0s");
    EXPECT_EQ(TwitterShareUtils::clearTimeText(3725.99), "1h2m5s");
    EXPECT_EQ(TwitterShareUtils::clearTimeText(0.4), "0s");
    EXPECT_EQ(TwitterShareUtils::clearTimeText(59.999), "59s");
}

TEST_F(TwitterShareUtilsTest, StageClearTextAndItsAchievement) {
    struct Case {
        double time;
        int miss;
        const char* expected;
    };
    // The target is 60 seconds and meeting it exactly counts. 60.01 misses it although it prints
    // the same 1m0s, so the comparison must use the unrounded time.
    const Case cases[] = {
        {60, 0, "[Meadow] 1-5 in 1m0s!+both"},
        {60, 2, "[Meadow] 1-5 in 1m0s!+time"},
        {60.01, 2, "[Meadow] 1-5 in 1m0s!"},
        {60.01, 0, "[Meadow] 1-5 in 1m0s!+nomiss"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TwitterShareUtils::stageClearText(stage(GameKind::NORMAL), GameNodeRecordData(true, c.time, c.miss)),
                  c.expected)
            << c.time << " " << c.miss;
    // 20 seconds is over the target of 10 and there is one miss, so no achievement is added. The
    // EX kind puts its prefix before the stage name.
    EXPECT_EQ(TwitterShareUtils::stageClearText(stage(GameKind::EX, 10, "AREA2"), GameNodeRecordData(true, 20, 1)),
              "[Lake] EX1-5 in 20s!");
}

TEST_F(TwitterShareUtilsTest, PostAddressEncodesEveryPart) {
    // A space must become %20 and ü its two UTF-8 bytes. The path is joined to an origin that
    // already ends in a slash, and the hashtag text has its own space and # encoded too.
    EXPECT_EQ(TwitterShareUtils::getIntentURL("a b&c#d=ü", "stage/1"),
              "https://sns.test/intent/tweet?text=a%20b%26c%23d%3D%C3%BC&url=https%3A%2F%2Frabbit.test%2Fstage%2F1"
              "&hashtags=%E3%81%86%E3%81%95%E3%81%8E%20%23jump");
    std::string url = TwitterShareUtils::stageClearPostURL(stage(GameKind::NORMAL), GameNodeRecordData(true, 75.9, 0));
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // that leaves the address after url= unchecked. The plus sign must be encoded, since a query
    // may read a bare one as a space.
    EXPECT_EQ(url.rfind("https://sns.test/intent/tweet?text=%5BMeadow%5D%201-5%20in%201m15s!%2Bnomiss&url=", 0), 0u)
        << url;
    EXPECT_EQ(TwitterShareUtils::URL(), "https://rabbit.test/");
}

TEST_F(TwitterShareUtilsTest, FriendCodeTextUsesTwoDigitLocalTime) {
    EXPECT_EQ(TwitterShareUtils::friendCodeText("123456789", localTime(9, 5, 7)), "ID 123456789 until 09:05:07");
    EXPECT_EQ(TwitterShareUtils::friendCodeText("1", localTime(23, 59, 59)), "ID 1 until 23:59:59");
    // Local midnight also proves that the zone is applied: in UTC this moment would read 15:00:00.
    EXPECT_EQ(TwitterShareUtils::friendCodePostURL("42", localTime(0, 0, 0)),
              "https://sns.test/intent/tweet?text=ID%2042%20until%2000%3A00%3A00&url=https%3A%2F%2Frabbit.test%2F"
              "&hashtags=%E3%81%86%E3%81%95%E3%81%8E%20%23jump");
}
