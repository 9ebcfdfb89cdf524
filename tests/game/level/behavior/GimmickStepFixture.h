// A play around single steps for the gimmick behaviours' tests: a manual loop and tween clock,
// recorded media, a game body with its level, and a rabbit; steps are made by type, given the
// game body and configured as the level build does, and driven by hand one fixed step at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/level/Level.h"
#include "game/level/LevelConfigData.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayDoubles.h"

namespace testsupport {

class GimmickStepFixture : public ::testing::Test {
protected:
    using Json = nlohmann::json;

    GimmickStepFixture() : clock(loop), level(body), rabbit(&body) {
        body.levelPtr = &level;
        body.playerPtr = &rabbit;
    }

    // A step of the type at (px, py), configured with the records and moved to its place.
    rabbit::StepData& make(const std::string& type, Json data = Json::object(), const std::vector<Json>& configs = {}) {
        if (!data.contains("radius")) data["radius"] = 225;
        steps.push_back(std::make_unique<rabbit::StepData>(type, data));
        rabbit::StepData& s = *steps.back();
        s.gameBody = &body;
        std::vector<rabbit::LevelConfigData> list;
        for (const auto& c : configs) list.push_back(rabbit::LevelConfigData::parse(c));
        s.behavior().setConfigs(list);
        s.update(0);
        return s;
    }
    FakeStepView& show(rabbit::StepData& s) {
        body.manager.addObject(std::make_unique<FakeStepView>(s));
        return *dynamic_cast<FakeStepView*>(s.view());
    }
    template <class B>
    static B& as(rabbit::StepData& s) {
        return dynamic_cast<B&>(s.behavior());
    }
    // n fixed steps of the step alone: its update, then its view's.
    void run(rabbit::StepData& s, int n = 1) {
        for (int i = 0; i < n; ++i) {
            s.update(0);
            if (auto* v = s.view()) s.behavior().onViewUpdate(*v);
        }
    }
    void seconds(double s) { loop.advance(s * 1000); }
    std::size_t count(const std::string& sound) {
        std::size_t n = 0;
        for (const auto& s : media_->sounds) n += s == sound;
        return n;
    }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock;
    ScopedLevelMedia media_;
    FakeGameBody body;
    rabbit::Level level;
    FakePlayer rabbit;
    std::vector<std::unique_ptr<rabbit::StepData>> steps;
};

}  // namespace testsupport
