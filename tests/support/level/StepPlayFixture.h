// StepPlayFixture: a play around single steps for behaviour tests: the play of PlayFixture, with
// steps made by type from a record as the level builds them (game body, configuration), moved
// once to their place, and driven by hand one fixed step at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/level/LevelConfigData.h"
#include "game/level/StepData.h"
#include "game/level/behavior/IStepBehavior.h"
#include "support/level/LevelMapBuilder.h"
#include "support/level/PlayFixture.h"

namespace testsupport {

class StepPlayFixture : public PlayFixture {
protected:
    using Json = nlohmann::json;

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
    // The view's surface picture: the last child of its graphic.
    static rabbit::IPicture& surface(FakeStepView& view) {
        return view.graphic().childAt(view.graphic().numChildren() - 1);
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
    // How often the sound has played so far.
    std::size_t count(const std::string& sound) {
        std::size_t n = 0;
        for (const auto& s : media->sounds) n += s == sound;
        return n;
    }

    std::vector<std::unique_ptr<rabbit::StepData>> steps;
};

}  // namespace testsupport
