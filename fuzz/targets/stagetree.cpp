// The "STAGE_TREE" asset: the parser either refuses the tree or builds one on which every walk
// of the stage-select map ends (trunks, next nodes and areas, progress) for any progress list the
// input also holds. Input: the asset's JSON text; a member "progress" is read as the player's list.
#include "FuzzInput.h"
#include "core/ApplicationContext.h"
#include "data/PlayerProgressData.h"
#include "platform/codec/JsonReader.h"
#include "platform/runtime/Error.h"
#include "stage/StageTree.h"

using fuzzing::FuzzInput;
using namespace rabbit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The game's front ends keep their state in a run, made at the first input and ended at exit.
    static rabbit::ApplicationContext run;
    const FuzzInput in(data, size);
    // Read as the game's JSON decoder reads the asset: a text nested past the bound is refused.
    nlohmann::json asset;
    try {
        asset = platform::JsonReader::parse(in.text());
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    StageTree::reset();
    try {
        StageTree::init(asset);
    } catch (const platform::Error&) {
        return 0;
    }
    const auto tree = StageTree::getStageTree();
    if (!tree) FuzzInput::fail("a tree that was not refused is missing");
    PlayerProgressData player;
    if (asset.is_object() && asset.contains("progress")) {
        try {
            player.readProgressList(asset["progress"]);
        } catch (const platform::Error&) {
        }
    }
    for (const auto& area : tree->areas()) {
        const std::vector<std::string> trunk = tree->getTrunk(area->areaId);
        if (trunk.size() > tree->nodes().size()) FuzzInput::fail("a trunk longer than the tree");
        (void)tree->getBeginNode(area->areaId);
        (void)tree->getEndNode(area->areaId);
        (void)tree->getNextArea(area->areaId);
        (void)tree->getPrevArea(area->areaId);
        (void)tree->isSelectableArea(area->areaId, player);
        const double progress = tree->getAreaProgress(area->areaId, player);
        if (!(progress >= 0 && progress <= 1)) FuzzInput::fail("area progress outside 0..1");
    }
    for (const auto& node : tree->nodes()) {
        (void)tree->isSelectableNode(node->nodeId, player);
        if (tree->getAreaById(node->areaId)) (void)tree->getNextNode(node->nodeId, node->areaId);
    }
    (void)tree->getSelectableAreas(player);
    (void)tree->getNumClearedStages(player);
    (void)tree->getNumPerfectClearedStages(player);
    StageTree::reset();
    return 0;
}
