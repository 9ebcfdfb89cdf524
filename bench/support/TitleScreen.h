// TitleScreen: the whole program on the manual clock with the title open on the area select (as
// the map's back button opens it, the start-up exchange already done) over the sample system
// and title groups and five areas of cleared stages, for the screen benchmarks.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ScreenRun.h"
#include "data/UserData.h"
#include "scene/TitleScene.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/SampleTitleGroup.h"

namespace benchsupport {

class TitleScreen : public ScreenRun {
public:
    static constexpr int WIDTH = 357, HEIGHT = 640;

    // The program with the title's groups loaded; throws when no GPU context can be made.
    TitleScreen();
    ~TitleScreen() override;

    // Opens the area select and waits for its menu to take touches; what went wrong otherwise.
    std::optional<std::string> open();

    std::unique_ptr<testsupport::SampleSystemGroup> system;
    std::unique_ptr<testsupport::SampleTitleGroup> title;
    std::shared_ptr<rabbit::UserData> userdata = std::make_shared<rabbit::UserData>();
    rabbit::TitleScene* scene = nullptr;
    int boards = 0;
};

}  // namespace benchsupport
