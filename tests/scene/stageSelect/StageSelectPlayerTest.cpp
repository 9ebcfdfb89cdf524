// The map rabbit on its model controller: placement and scale, wait motions on whole idle
// cycles, the sleep, the walk in whole run cycles at the 3D scene's nominal rate (45 and 60),
// the wake-up before a walk from sleep, the turn, a walk asked during a walk, and dispose.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "animation/controller/NormalController.h"
#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/MasterViewport.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Model3D.h"
#include "platform/scene3d/Scene3D.h"
#include "scene/stageSelect/StageSelectPlayer.h"
#include "support/ModelFixtures.h"
#include "utils/MathEx.h"

using namespace rabbit;

namespace {

class StageSelectPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        system->addModel3D("USAGI_0001", std::make_shared<NormalController>(testsupport::labelledRabbitModel()));
        SystemAssets::assets = system;
        MasterViewport::scene3d = &scene3d;
        random(0.5);
    }
    void TearDown() override {
        MathEx::setRandomSource({});
        SystemAssets::assets.reset();
        MasterViewport::scene3d = nullptr;
    }
    std::unique_ptr<StageSelectPlayer> player(double f) {
        scene3d.setFrameRate(f);
        return std::make_unique<StageSelectPlayer>(70, 1);
    }
    // Every draw of the random source gives r.
    static void random(double r) {
        MathEx::setRandomSource([r] { return r; });
    }
    // Updates until the predicate holds (or the limit); the number taken.
    static int updatesUntil(StageSelectPlayer& p, const std::function<bool()>& done, int limit = 20000) {
        int n = 0;
        while (!done() && n < limit) {
            p.update();
            ++n;
        }
        return n;
    }
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::Scene3D scene3d;
    std::shared_ptr<AssetProvider> system = std::make_shared<AssetProvider>();
};

TEST_F(StageSelectPlayerTest, WalksLastWholeRunCyclesAtTheScenesNominalRate) {
    struct Case {
        double distance, f;
        int frames;
    };
    for (const Case& c : {Case{130, 60, 31}, Case{130, 45, 31}, Case{300, 60, 62}, Case{300, 45, 62}, Case{64.5, 60, 0},
                          Case{64.6, 60, 31}, Case{86, 45, 0}, Case{86.2, 45, 31}, Case{0, 60, 0}, Case{1000, 60, 248},
                          Case{1000, 45, 186}})
        EXPECT_EQ(StageSelectPlayer::walkFrames(c.distance, c.f), c.frames) << c.distance << " at " << c.f;

    // Through a walk: the updates until it stands at the target again, at both rates.
    for (double f : {45.0, 60.0}) {
        for (const Case& c : {Case{130, f, 31}, Case{300, f, 62}}) {
            SCOPED_TRACE(std::to_string(c.distance) + " at " + std::to_string(f));
            auto p = player(f);
            ASSERT_EQ(p->frameRate(), f);
            p->x = 100;
            p->y = 600;
            bool done = false;
            p->move(100 + c.distance * 0.6, 600 - c.distance * 0.8).done([&] { done = true; });
            EXPECT_EQ(p->playerState(), StageSelectPlayer::MOVE);
            for (int i = 1; i <= c.frames; ++i) {
                p->update();
                if (i < c.frames) {
                    EXPECT_NEAR(p->x, 100 + c.distance * 0.6 * i / c.frames, 1e-9);
                    EXPECT_TRUE(p->walking());
                }
            }
            EXPECT_FALSE(p->walking());
            EXPECT_EQ(p->playerState(), StageSelectPlayer::WAIT);
            EXPECT_DOUBLE_EQ(p->x, 100 + c.distance * 0.6);
            EXPECT_DOUBLE_EQ(p->y, 600 - c.distance * 0.8);
            loop.drain();
            EXPECT_TRUE(done);
            // Facing the walk's direction: up and to the right.
            EXPECT_NEAR(p->rotation, std::atan2(-0.8, 0.6) * 180 / MathEx::PI + 90, 1e-6);
        }
    }
}

TEST_F(StageSelectPlayerTest, AShortWalkOnlyTurnsAndAWalkToItselfFacesNinety) {
    auto p = player(60);
    p->x = 200;
    p->y = 500;
    bool done = false;
    p->move(200, 560).done([&] { done = true; });  // 60 units: no run cycle
    EXPECT_FALSE(p->walking());
    EXPECT_EQ(p->playerState(), StageSelectPlayer::WAIT);
    EXPECT_EQ(p->x, 200);
    EXPECT_EQ(p->y, 560) << "it stands at the target, which it did not run to";
    EXPECT_NEAR(p->rotation, 180, 1e-9) << "facing down the screen";
    loop.drain();
    EXPECT_TRUE(done);
    p->move(p->x, p->y);
    EXPECT_EQ(p->rotation, 90);
}

TEST_F(StageSelectPlayerTest, WaitMotionsComeOnWholeIdleCyclesAndSleepFollowsAMinute) {
    struct Interval {
        double r, f;
        int updates;
    };
    for (const Interval& c : {Interval{0, 60, 605}, Interval{0.999, 60, 1210}, Interval{0.4, 60, 847}, Interval{0, 45, 484},
                              Interval{0.999, 45, 847}})
        EXPECT_EQ(StageSelectPlayer::waitMotionInterval(c.r, c.f), c.updates) << c.r << " at " << c.f;

    struct Case {
        double r;
        int sleepAfter;  // updates until the rabbit is asleep
    };
    // r 0: motions every 605, the latest at 3025, sleep at count 3600; r 0.4: every 847, the
    // latest at 3388, fewer than 300 before 3600, so sleep comes at 3688.
    for (const Case& c : {Case{0, 3601}, Case{0.4, 3689}}) {
        SCOPED_TRACE(c.r);
        random(c.r);
        auto p = player(60);
        p->update();
        EXPECT_EQ(p->nextCount(), StageSelectPlayer::waitMotionInterval(c.r, 60));
        EXPECT_EQ(p->prevCount(), 0);
        const int first = p->nextCount();
        const int taken = 1 + updatesUntil(*p, [&] { return p->prevCount() == first; });
        EXPECT_EQ(taken, first + 1) << "the first wait motion at its count";
        EXPECT_EQ(1 + taken + updatesUntil(*p, [&] { return p->playerState() == StageSelectPlayer::SLEEP; }) - 1, c.sleepAfter);
        EXPECT_EQ(p->stateCount(), 0);
        p->update();  // the sleep's first step: the falling-asleep motion
        EXPECT_TRUE(p->controller()->slept());
        // Asleep until a walk.
        for (int i = 0; i < 5000; ++i) p->update();
        EXPECT_EQ(p->playerState(), StageSelectPlayer::SLEEP);
    }
}

TEST_F(StageSelectPlayerTest, AWalkFromSleepWaitsForTheFallAsleepThenWakesUp) {
    random(0);
    struct Case {
        int into;     // updates into the sleep when the walk is asked
        int wakeAt;   // updates after the call until "wakeup"
    };
    for (const Case& c : {Case{50, 120}, Case{200, 0}, Case{170, 0}}) {
        SCOPED_TRACE(c.into);
        auto p = player(60);
        p->x = 100;
        p->y = 600;
        updatesUntil(*p, [&] { return p->playerState() == StageSelectPlayer::SLEEP; });
        p->update();  // the sleep's first step
        while (p->stateCount() < c.into) p->update();
        const double facing = p->rotation;
        p->move(400, 600);  // 300 units: 62 updates of running
        for (int i = 0; i < c.wakeAt; ++i) {
            EXPECT_EQ(p->playerState(), StageSelectPlayer::SLEEP) << i;
            p->update();
        }
        EXPECT_EQ(p->playerState(), StageSelectPlayer::WAKEUP);
        for (int i = 0; i < 116; ++i) {
            EXPECT_EQ(p->playerState(), StageSelectPlayer::WAKEUP) << i;
            EXPECT_EQ(p->rotation, facing);
            EXPECT_EQ(p->x, 100);
            p->update();
        }
        EXPECT_EQ(p->playerState(), StageSelectPlayer::MOVE);
        EXPECT_EQ(p->rotation, 90 + 0) << "turned toward the target (to the right)";
        for (int i = 0; i < 62; ++i) p->update();
        EXPECT_EQ(p->playerState(), StageSelectPlayer::WAIT);
        EXPECT_EQ(p->x, 400);
        EXPECT_FALSE(p->walking());
    }
}

TEST_F(StageSelectPlayerTest, ASecondWalkJumpsToTheFirstTargetAndDisposeFinishesAWalk) {
    auto p = player(60);
    p->x = 0;
    p->y = 600;
    bool first = false, second = false;
    p->move(300, 600).done([&] { first = true; });
    for (int i = 0; i < 10; ++i) p->update();
    EXPECT_GT(p->x, 0);
    p->move(300, 900).done([&] { second = true; });
    EXPECT_EQ(p->x, 300);
    EXPECT_EQ(p->y, 600);
    EXPECT_EQ(p->playerState(), StageSelectPlayer::MOVE);
    EXPECT_NEAR(p->rotation, 180, 1e-9);
    loop.drain();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    for (int i = 0; i < 20; ++i) p->update();
    const auto model = p->controller()->model();
    ASSERT_TRUE(scene3d.contains(model.get()));
    p->dispose();
    EXPECT_FALSE(scene3d.contains(model.get()));
    EXPECT_EQ(p->y, 900);
    loop.drain();
    EXPECT_TRUE(second);
    p->update();  // nothing left to drive
}

TEST_F(StageSelectPlayerTest, TheModelStandsWhereTheMapPointIsSeen) {
    auto p = player(60);
    EXPECT_DOUBLE_EQ(p->baseScale(), 1.0 / 240);
    const auto& model = p->controller()->model();
    EXPECT_FLOAT_EQ(model->scale(), 2.975f);
    EXPECT_TRUE(scene3d.contains(model.get()));
    struct Case {
        double x, y, scroll;
        float modelX, modelZ;
    };
    for (const Case& c : {Case{357, 640, 0, 0, 0}, Case{500, 400, -100, 43, 360}, Case{0, 1280, 0, -357, -960}}) {
        p->x = c.x;
        p->y = c.y;
        p->scrollX = c.scroll;
        p->update();
        EXPECT_FLOAT_EQ(model->x(), c.modelX);
        EXPECT_FLOAT_EQ(model->z(), c.modelZ);
    }
    // Facing 70 at the start: the controller turns the model to 70 + 64 - 64 degrees.
    EXPECT_EQ(p->rotation, 70);
}

}  // namespace
