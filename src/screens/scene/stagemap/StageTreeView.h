// StageTreeView: the scrolling map of one area: a node button for every node of the area at its
// map position and a dotted road for every edge between two of them. The map is dragged
// sideways, glides on after release and springs back when pulled past an end; a tap on a button
// is raised as the view's "select" with the button as data.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "input/TouchInput.h"
#include "platform/display/Quad.h"
#include "platform/display/QuadBatch.h"
#include "platform/display/Sprite.h"
#include "stage/StageTree.h"

namespace rabbit {

class NodeDisplay;
class UserData;

class StageTreeView : public platform::Sprite {
public:
    static constexpr const char* SELECT = "select";
    static constexpr double OVERLAY_WIDTH = 960, OVERLAY_HEIGHT = 1280;
    // A finger that travels farther than this from where it went down drags the map: no button
    // under it may take the release as a tap.
    static constexpr double CANCEL_DISTANCE = 20;
    // lookAt puts the node this far from the left edge.
    static constexpr double LOOK_AT_X = 360;
    static constexpr const char* UNEXPECTED_KIND = "Unexpected nodeKind = ";

    // friends: the friend records of the friends association (keyed here by their "node_id";
    // the later of two for one node wins); nodeId: the node to bring into view.
    StageTreeView(std::shared_ptr<const StageTree> tree, UserData& userdata, int scrollLeft, int scrollRight,
                  std::string areaId, const nlohmann::json& friends, const std::optional<std::string>& nodeId = std::nullopt);
    ~StageTreeView() override;

    // The scroll offset, truncated toward zero: 0 shows the left end.
    int scrollX() const;
    // One frame of the drag.
    void update();
    void lockScreen(bool value);
    // Rebuilds every button and road from the tree and the current progress.
    void refresh();
    void dispose() override;

    double velocity() const { return velocity_; }
    const std::map<std::string, nlohmann::json>& friends() const { return friends_; }
    const std::shared_ptr<platform::Sprite>& container() const { return container_; }
    const std::shared_ptr<platform::Sprite>& edgeContainer() const { return edgeContainer_; }
    const std::shared_ptr<platform::Sprite>& nodeContainer() const { return nodeContainer_; }
    // The button of a node now on the map, or null.
    std::shared_ptr<NodeDisplay> buttonOf(const std::string& nodeId) const;
    // The road layer's cached form: one batch per dot texture, drawn in place of the roads.
    const std::vector<std::shared_ptr<platform::QuadBatch>>& roadCache() const { return roadCache_; }

    // The button class of a node's kind (exposed for the view's callers and tests).
    static std::shared_ptr<NodeDisplay> makeButton(const std::shared_ptr<const Node>& node, const StageTree& tree,
                                                   UserData& userdata, const nlohmann::json& friendRecord);

private:
    void lookAt(const std::optional<std::string>& nodeId);
    void walk(const std::shared_ptr<const Node>& node);
    void addNode(const std::shared_ptr<const Node>& node);
    void addRoad(const Node& from, const Node& to);
    void cacheRoads();
    void releaseRoadCache();

    std::shared_ptr<const StageTree> tree_;
    UserData& userdata_;
    std::string areaId_;
    std::map<std::string, nlohmann::json> friends_;
    std::shared_ptr<platform::Quad> overlay_;
    std::shared_ptr<platform::Sprite> container_;
    std::shared_ptr<platform::Sprite> edgeContainer_;
    std::shared_ptr<platform::Sprite> nodeContainer_;
    std::vector<std::shared_ptr<platform::QuadBatch>> roadCache_;
    std::unique_ptr<TouchInput> input_;
    double velocity_ = 0;
    double scrollLeft_;
    double scrollRight_;
};

}  // namespace rabbit
