// One-time friend IDs: expiry, when to ask for a new one, reading the friend-ID answer.
#include <gtest/gtest.h>

#include "friend/InvitationID.h"
#include "platform/runtime/Error.h"

using namespace rabbit;
using namespace std::chrono_literals;
using Clock = InvitationID::Clock;

TEST(InvitationID, KeepsAnIdUntilLessThanHalfAnHourIsLeft) {
    const Clock::time_point t0 = Clock::time_point(std::chrono::hours(24 * 365 * 50));
    InvitationID id("123456789", t0, 3 * 3600);
    EXPECT_EQ(id.id(), "123456789");
    EXPECT_EQ(id.publishTime(), t0);
    EXPECT_EQ(id.timeToLive(), 3 * 3600);
    EXPECT_EQ(id.expireDate(), t0 + 3h);

    // Received 100 minutes ago with three hours to live: 80 minutes left, shown again.
    EXPECT_FALSE(id.needsRenewal(t0 + 100min));
    EXPECT_EQ(id.secondsLeft(t0 + 100min), 80 * 60);
    // 25 minutes left: replaced.
    EXPECT_TRUE(id.needsRenewal(t0 + 155min));
    // Exactly 30 minutes left is not yet later than the margin.
    EXPECT_FALSE(id.needsRenewal(t0 + 150min));
    EXPECT_TRUE(id.needsRenewal(t0 + 150min + 1ms));
    EXPECT_EQ(id.secondsLeft(t0 + 4h), 0);

    // A lifetime of 30 minutes or less asks anew at once.
    EXPECT_TRUE(InvitationID("1", t0, 30 * 60).needsRenewal(t0 + 1ms));
    EXPECT_TRUE(InvitationID("1", t0, 60).needsRenewal(t0));
}

TEST(InvitationID, FromThePublishAnswer) {
    const Clock::time_point now = Clock::time_point(std::chrono::seconds(1'700'000'000));
    auto id = InvitationID::fromPublishAnswer({{"result_code", 0}, {"friend_temp_id", "424242"}, {"ttl", "7200"}}, now);
    EXPECT_EQ(id.id(), "424242");
    EXPECT_EQ(id.publishTime(), now);
    EXPECT_EQ(id.timeToLive(), 7200);
    EXPECT_EQ(InvitationID::fromPublishAnswer({{"friend_temp_id", "1"}, {"ttl", "soon"}}, now).timeToLive(), 0);
    EXPECT_THROW(InvitationID::fromPublishAnswer({{"ttl", 60}}, now), platform::Error);
    EXPECT_THROW(InvitationID::fromPublishAnswer({{"friend_temp_id", 12}}, now), platform::Error);
}
