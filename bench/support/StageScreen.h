// StageScreen: the whole program on the manual clock with the stage screen of the sample stage
// A1_S02 of the sample content, for the screen benchmarks.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ScreenRun.h"
#include "data/UserData.h"
#include "scene/RabbitGameScene.h"
#include "support/kit/SampleSystemGroup.h"

namespace benchsupport {

class StageScreen : public ScreenRun {
public:
    static constexpr int WIDTH = 357, HEIGHT = 640;

    // The program with the stage screen's groups loaded; throws when no GPU context can be made.
    StageScreen();
    ~StageScreen() override;

    // Opens the stage screen and plays until the rabbit has run in and stood a moment on the
    // start step; what went wrong otherwise.
    std::optional<std::string> play();
    // Pulls the rabbit straight down by `pull` logical units as a finger would, a frame a move,
    // and lets go; the touches come in screen pixels (half the logical units).
    void pullAndRelease(double pull);
    // Opens the pause window and lets the dimmer and the window settle; what went wrong otherwise.
    std::optional<std::string> pause();
    // Leaves the stage: the scene and the play's own pictures and sounds go.
    void leave();

    std::unique_ptr<testsupport::SampleSystemGroup> group;
    std::shared_ptr<rabbit::UserData> userdata = std::make_shared<rabbit::UserData>();
    rabbit::RabbitGameScene* scene = nullptr;
};

}  // namespace benchsupport
