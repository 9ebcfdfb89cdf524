/*
 * Brings up the program with a list of sample assets, launches one stage scene and drives it on
 * the manual clock until the rabbit stands still and the frames can be measured. The constructor
 * prepares the assets and the stage tree, and play() sets the scene pointer that pullAndRelease()
 * and pause() then use without a check, so a successful play() has to come before either. leave()
 * ends the scene and clears that pointer; the destructor runs it too.
 */
#include "StageScreen.h"

#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "game/RabbitGameBody.h"
#include "game/actor/player/IPlayer.h"
#include "media/MusicPlayer.h"
#include "platform/runtime/RuntimeEvents.h"
#include "scene/AbstractScene.h"
#include "stage/GameKind.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "stage/TimeZone.h"

using namespace rabbit;

namespace benchsupport {

namespace {
std::vector<std::string> stageScreenAssets() {
    auto ids = testsupport::SampleSystemGroup::kitAssets();
    for (const char* id : {"SHEET_HUD", "SHEET_ITEM_ICON", "STAGE_TREE", "SHEET_GAME_WINDOW", "DESIGN_GAME_UI", "USAGI_0001",
                           "USAGI_0011", "USAGI_0012", "USAGI_0021", "USAGI_0031", "USAGI_0041", "USAGI_0051"})
        ids.push_back(id);
    return ids;
}
}  // namespace

StageScreen::StageScreen() : ScreenRun(WIDTH, HEIGHT) {
    group = std::make_unique<testsupport::SampleSystemGroup>(stageScreenAssets());
    // Reads through SystemAssets::assets, so it has to come after the group is built.
    StageTree::init(*SystemAssets::assets->getJSON(SystemAssets::STAGE_TREE));
}

StageScreen::~StageScreen() {
    // The scene goes first, while the stage tree and the system group it was built over still
    // exist.
    leave();
    StageTree::reset();
    group.reset();
}

std::optional<std::string> StageScreen::play() {
    auto node = std::make_shared<GameNode>("A1_S02", "AREA1", "A1_S01", TimeZone::MORNING, 500, 1020, "2", GameKind::NORMAL, 55, 5);
    AbstractScene::launch(std::make_unique<RabbitGameScene>(userdata, node));
    scene = dynamic_cast<RabbitGameScene*>(AbstractScene::current());
    if (!loop.advanceWhenIdleUntil([this] { return !scene->isLoading(); }) || !scene->body())
        return "the stage screen did not set up";
    // The entry run, the HUD's fade and the stage name's flight.
    for (int i = 0; i < 600 && scene->body() && scene->body()->state() != GameBodyState::Neutral; ++i) loop.advanceFrames(1);
    // The loop above also ends after 600 frames or when the body goes away, so the state is
    // checked once more to tell arrival from giving up.
    if (!scene->body() || scene->body()->state() != GameBodyState::Neutral) return "the rabbit never stood still";
    loop.advanceFrames(90);
    quiet();
    return std::nullopt;
}

void StageScreen::pullAndRelease(double pull) {
    using Phase = platform::RuntimeEvents::TouchPhase;
    const double x = (scene->body()->player()->x() + RabbitGameScene::GAME_ORIGIN_X) / 2;
    const double y = scene->body()->player()->y() / 2;
    // dy is in logical units and is halved here: a pull of 200 moves the finger 50 and then 100
    // screen pixels below its start, and it lifts at 100.
    auto touch = [&](Phase phase, double dy) { loop.notifyTouch({0, phase, x, y + dy / 2}); };
    touch(Phase::Began, 0);
    loop.advanceFrames(2);
    touch(Phase::Moved, pull / 2);
    loop.advanceFrames(1);
    touch(Phase::Moved, pull);
    loop.advanceFrames(1);
    touch(Phase::Ended, pull);
}

std::optional<std::string> StageScreen::pause() {
    scene->openPauseWindow();
    // The dimmer's fall and the window's entrance are over before anything is measured.
    loop.advanceFrames(90);
    if (!scene->isPaused()) return "the play did not pause";
    return std::nullopt;
}

void StageScreen::leave() {
    AbstractScene::shutdown();
    // The launched scene is not owned here, so the pointer must not outlive the shutdown.
    scene = nullptr;
    MusicPlayer::reset();
    GameAssets::assets.reset();
}

}  // namespace benchsupport
