/*
 * Brings up the program with the title's assets and a small stage tree, then opens the title scene
 * on its area select and steps the clock until the menu can be scrolled. The constructor fills the
 * tree and the player's records, which open() hands to the scene, and open() also counts the
 * boards for the benchmark to report.
 */
#include "TitleScreen.h"

#include "core/ApplicationInitializer.h"
#include "data/GameNodeRecordData.h"
#include "media/MusicPlayer.h"
#include "scene/AbstractScene.h"
#include "scene/title/AreaMenu.h"
#include "stage/NodeKind.h"
#include "stage/StageTree.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;

namespace benchsupport {

namespace {
std::vector<std::string> titleScreenAssets() {
    auto ids = testsupport::SampleSystemGroup::kitAssets();
    for (const char* id : {"SHEET_HUD", "REEL_TITLE"}) ids.push_back(id);
    return ids;
}
}  // namespace

TitleScreen::TitleScreen() : ScreenRun(WIDTH, HEIGHT) {
    system = std::make_unique<testsupport::SampleSystemGroup>(titleScreenAssets());
    title = std::make_unique<testsupport::SampleTitleGroup>();
    // Five areas of plain stages, every one cleared with three stars: the menu hangs all five.
    StageTree::init(testsupport::StageTreeGenerator::build("AREA1: a1 > a2 > a3\nAREA2: b1 > b2\nAREA3: c1 > c2\nAREA4: d1\nAREA5: e1"));
    // Only GAME nodes get a record. The loop reads the tree set just above, so the order matters.
    for (const auto& node : StageTree::getStageTree()->nodes())
        if (node->nodeKind == NodeKind::GAME) userdata->updateRecord(node->nodeId, GameNodeRecordData(true, 30, 0, true, true));
}

TitleScreen::~TitleScreen() {
    // The scene ends before the state it was opened over: records of the start-up, the tree and
    // both asset groups follow.
    AbstractScene::shutdown();
    MusicPlayer::reset();
    ApplicationInitializer::reset();
    StageTree::reset();
    title.reset();
    system.reset();
}

std::optional<std::string> TitleScreen::open() {
    ApplicationInitializer(nullptr, *userdata).initializeComplete();
    AbstractScene::launch(std::make_unique<TitleScene>(userdata, TitleScene::SELECT_AREA, std::nullopt, true));
    scene = dynamic_cast<TitleScene*>(AbstractScene::current());
    for (int i = 0; i < 600 && scene->areaMenu()->state() != AreaMenu::SCROLLABLE; ++i) loop.advanceFrames(1);
    // The wait is capped at 600 frames, so running out of them is told apart from success here.
    if (scene->areaMenu()->state() != AreaMenu::SCROLLABLE) return "the area menu never took touches";
    if (!scene->animationLogic()) return "the title rabbit is missing";
    boards = static_cast<int>(scene->areaMenu()->boards().size());
    loop.advanceFrames(60);
    quiet();
    return std::nullopt;
}

}  // namespace benchsupport
