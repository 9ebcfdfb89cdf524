// PlayFixture: what a behaviour test of a running level needs: a manual event loop with the
// tween clock on it, recorded media, a game body with its level and a rabbit.
#pragma once

#include <gtest/gtest.h>

#include "game/level/Level.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/level/PlayDoubles.h"

namespace testsupport {

class PlayFixture : public ::testing::Test {
protected:
    PlayFixture() : clock(loop), level(body), rabbit(&body) {
        body.levelPtr = &level;
        body.playerPtr = &rabbit;
    }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock;
    ScopedLevelMedia media;
    FakeGameBody body;
    rabbit::Level level;
    FakePlayer rabbit;
};

}  // namespace testsupport
