/*
 * Drives a queue of water dips through its calls and checks what each step hands over. The cases
 * cover a prior dip that enters twice, growth, aging, the limit per step and scrolling. stepOnce
 * runs a single step and collects the delivered requests in order.
 */
#include "game/WaveRequestQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace rabbit {
namespace {

std::vector<WaveRequest> stepOnce(WaveRequestQueue& q, std::size_t max = 2) {
    std::vector<WaveRequest> out;
    q.step(max, [&out](const WaveRequest& r) { out.push_back(r); });
    return out;
}

TEST(WaveRequestQueueTest, APriorDipOnAnEmptyQueueReachesTheWaterTwiceGrownOnce) {
    WaveRequestQueue q;
    q.add({10, 20, 30, 40}, true);
    auto out = stepOnce(q);
    ASSERT_EQ(out.size(), 2u);
    for (const auto& r : out) {
        EXPECT_EQ(r.x, 10);
        EXPECT_EQ(r.width, 30 + WaveRequest::WAVE_WIDTH_DELTA);
        EXPECT_EQ(r.height, 40 + WaveRequest::WAVE_HEIGHT_DELTA);
        // Aging comes before delivery: a new dip starts at 6 and is handed over with 5.
        EXPECT_EQ(r.life, 5);
    }
}

TEST(WaveRequestQueueTest, APriorDipTakesTheHeadFromTheOldestWaitingOne) {
    WaveRequestQueue q;
    q.add({1, 0, 0, 0}, false);
    q.add({2, 0, 0, 0}, false);
    q.add({3, 0, 0, 0}, true);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q.requests()[0].x, 3);
    EXPECT_EQ(q.requests()[1].x, 2);
    EXPECT_EQ(q.requests()[2].x, 3);
}

TEST(WaveRequestQueueTest, AtMostTwoPerStepAndADipWaitingFiveStepsIsDropped) {
    WaveRequestQueue q;
    for (int i = 0; i < 12; ++i) q.add({double(i), 0, 0, 0}, false);
    // Steps 1..5 deliver two each (ten); the two left expire in the sixth aging.
    for (int s = 0; s < 5; ++s) EXPECT_EQ(stepOnce(q).size(), 2u) << "step " << s;
    EXPECT_EQ(q.size(), 2u);
    // Five agings have taken the last two from 6 to 1.
    EXPECT_EQ(q.requests().front().life, 1);
    EXPECT_TRUE(stepOnce(q).empty());
    EXPECT_EQ(q.size(), 0u);
}

TEST(WaveRequestQueueTest, DipsMoveWithTheWorld) {
    WaveRequestQueue q;
    q.add({100, 200, 0, 0}, false);
    q.scroll(30, -40);
    // Scrolling subtracts the offset: 100 - 30 = 70, and 200 - (-40) = 240.
    EXPECT_EQ(q.requests()[0].x, 70);
    EXPECT_EQ(q.requests()[0].y, 240);
}

}  // namespace
}  // namespace rabbit
