/*
 * Builds the world a map test acts in and lets the test change it step by step. A compact
 * description becomes stage tree JSON, has its stages numbered, passes through the test's edit and
 * is installed as the process-wide tree. Progress goes a different way: stars and node records are
 * written straight into the fixture's own user data. Time moves when the test asks for frames, so
 * nothing animates or polls between calls.
 */
#include "support/stagemap/MapFixture.h"

#include "assets/AssetProvider.h"
#include "data/GameNodeRecordData.h"
#include "data/GiftNodeRecordData.h"
#include "data/LockNodeRecordData.h"
#include "data/PlayerProgressData.h"
#include "platform/display/Image.h"
#include "support/stagetree/StageTreeGenerator.h"

namespace testsupport {

const std::vector<std::string>& MapFixture::mapAssets() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> all = SampleSystemGroup::kitAssets();
        all.push_back("SHEET_STAGE_SELECT");
        return all;
    }();
    return ids;
}

MapFixture::MapFixture() = default;

// The installed tree is process-wide and would outlive the fixture, so it is dropped here;
// otherwise the next test could find this one's stages.
MapFixture::~MapFixture() { rabbit::StageTree::reset(); }

std::shared_ptr<const rabbit::StageTree> MapFixture::tree(const std::string& description,
                                                          const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json json = StageTreeGenerator::build(description);
    // The generator names a stage by its id; the map wants a number: the stages are numbered in
    // the order the tree lists them.
    int number = 0;
    // A plain nlohmann::json object iterates in key order, not in the order of the description:
    // s1, s2 and s10 are numbered s1 = 1, s10 = 2, s2 = 3. Nodes of other kinds use up no number.
    // The edit runs afterwards, so it can replace these names.
    for (auto& [id, node] : json["tree"].items())
        if (node.value("node_kind", std::string()) == "GAME") node["node_name"] = std::to_string(++number);
    if (edit) edit(json);
    rabbit::StageTree::init(json);
    return rabbit::StageTree::getStageTree();
}

void MapFixture::setStars(int stars) { userdata.syncRemoteProperties(nlohmann::json{{"num_stars", stars}}); }

void MapFixture::clear(const std::string& nodeId, bool targetTime, bool noMiss) {
    // The count passed third must agree with the noMiss flag beside it: 0 when set, 1 when not.
    // The record takes noMiss before targetTime, the reverse of this method's own order.
    userdata.records().setRecord(nodeId, std::make_shared<rabbit::GameNodeRecordData>(true, 30, noMiss ? 0 : 1, noMiss, targetTime));
}

void MapFixture::receive(const std::string& nodeId) {
    userdata.records().setRecord(nodeId, std::make_shared<rabbit::GiftNodeRecordData>(true));
}

void MapFixture::unlock(const std::string& nodeId) {
    userdata.records().setRecord(nodeId, std::make_shared<rabbit::LockNodeRecordData>(true));
}

void MapFixture::forgetProgress() { userdata.records() = rabbit::PlayerProgressData(); }

// The count must not be negative: the cast would turn -1 into 2^64 - 1 frames.
void MapFixture::frames(int count) { loop.advanceFrames(static_cast<std::uint64_t>(count)); }

void MapFixture::tapAt(double x, double y) {
    stage.begin(x, y);
    frames();
    stage.end(x, y);
    frames();
}

bool MapFixture::shows(const platform::DisplayObject& object, const std::string& name) const {
    const auto* image = dynamic_cast<const platform::Image*>(&object);
    return image && image->texture() == system.provider()->getTexture(name + "0000");
}

}  // namespace testsupport
