// StepPlayFixture: a play around single steps for behaviour tests: a manual loop and tween
// clock, recorded media, a fake game body with its level, and a fake rabbit. Steps are built
// from a record as the level builds them (game body, configuration), then moved once.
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

class StepPlayFixture : public ::testing::Test {
protected:
    using Json = nlohmann::json;

    StepPlayFixture() : clock(loop), level(body), rabbit(&body) {
        body.levelPtr = &level;
        body.playerPtr = &rabbit;
    }

    rabbit::StepData& make(const std::string& type, Json data = Json::object(), std::vector<Json> configs = {}) {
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
    // The view's surface picture: the last child of its graphic.
    static rabbit::IPicture& surface(FakeStepView& view) {
        return view.graphic().childAt(view.graphic().numChildren() - 1);
    }
    void seconds(double s) { loop.advance(s * 1000); }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    platform::FrameTweenClock clock;
    ScopedLevelMedia media;
    FakeGameBody body;
    rabbit::Level level;
    FakePlayer rabbit;
    std::vector<std::unique_ptr<rabbit::StepData>> steps;
};

}  // namespace testsupport
