// ListWindowFixture: a shop's list window shown as its owner shows it: set up from a menu
// answer, added to the stage, dropped in and drawn once; the data of each of its "window_touch"
// events, of the window's choice type, collected in order.
#pragma once

#include <any>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/runtime/EventLoop.h"
#include "support/kit/TouchStage.h"
#include "ui/window/WindowEvent.h"

namespace testsupport {

template <class Window, class Choice> struct ListWindowFixture {
    static constexpr double DROP_IN_MS = 700;

    std::vector<Choice> choices;

    std::shared_ptr<Window> show(TouchStage& stage, platform::EventLoop& loop, const nlohmann::json& answer) {
        auto w = std::make_shared<Window>();
        w->setup(answer);
        w->addEventListener(rabbit::WindowEvent::TOUCH, [this](platform::Event& e) {
            const auto* c = std::any_cast<Choice>(&e.data());
            ASSERT_NE(c, nullptr) << "the choice record";
            choices.push_back(*c);
        });
        stage.root->addChild(w);
        w->show();
        loop.advance(DROP_IN_MS);
        w->update();
        return w;
    }
};

}  // namespace testsupport
