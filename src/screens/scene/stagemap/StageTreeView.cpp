/*
 * Builds one area of the stage tree as a scrolling map and passes on the taps on its buttons.
 * refresh() walks the tree from the area's begin node, fills a road layer below a node layer, and
 * then merges the dots of the roads into shared batches. update() shifts container_, which carries
 * both layers, by the drag or by the speed left after it; it is not registered as a frame listener
 * here, so the caller has to run it each frame. The buttons poll their own input, which is why a
 * drag has to cancel their presses.
 */
#include "scene/stagemap/StageTreeView.h"

#include <algorithm>
#include <cmath>

#include "data/UserData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"
#include "scene/stagemap/EventNodeDisplay.h"
#include "scene/stagemap/GameNodeDisplay.h"
#include "scene/stagemap/GiftNodeDisplay.h"
#include "scene/stagemap/LockNodeDisplay.h"
#include "scene/stagemap/NextNodeDisplay.h"
#include "scene/stagemap/NodeDisplay.h"
#include "scene/stagemap/NoneNodeDisplay.h"
#include "scene/stagemap/PrevNodeDisplay.h"
#include "scene/stagemap/Road.h"
#include "scene/stagemap/SoonNodeDisplay.h"
#include "ui/utils/InertiaScroll.h"

namespace rabbit {

StageTreeView::StageTreeView(std::shared_ptr<const StageTree> tree, UserData& userdata, int scrollLeft, int scrollRight,
                             std::string areaId, const nlohmann::json& friends, const std::optional<std::string>& nodeId)
    : tree_(std::move(tree)),
      userdata_(userdata),
      areaId_(std::move(areaId)),
      scrollLeft_(scrollLeft),
      scrollRight_(scrollRight) {
    if (!tree_) throw platform::Error("[StageTreeView] no stage tree");
    if (friends.is_array()) {
        for (const auto& record : friends) {
            auto id = record.find("node_id");
            // Entries without a string node_id are skipped, and of two for the same node the later
            // one wins.
            if (record.is_object() && id != record.end() && id->is_string()) friends_[id->get<std::string>()] = record;
        }
    }
    // A plane that takes a drag anywhere on the screen, not only on a road or a node.
    overlay_ = std::make_shared<platform::Quad>(OVERLAY_WIDTH, OVERLAY_HEIGHT, 0x000000);
    overlay_->setAlpha(0);
    // A child of the view rather than of container_, so it stays put while the map scrolls, and
    // the first child, so roads and nodes lie over it.
    addChild(overlay_);
    container_ = addChild(std::make_shared<platform::Sprite>());
    edgeContainer_ = container_->addChild(std::make_shared<platform::Sprite>());
    nodeContainer_ = container_->addChild(std::make_shared<platform::Sprite>());

    input_ = std::make_unique<TouchInput>();
    addEventListener(platform::DisplayEvents::TOUCH, lifetime(),
                     [this](platform::Event& event) { input_->onTouchEvent(event, *this); });
    nodeContainer_->addEventListener(NodeDisplay::TRIGGERED, lifetime(), [this](platform::Event& event) {
        // The button's own event stops here and its data, the button, goes out again as SELECT, so
        // listeners above the view deal with one event.
        event.stopPropagation();
        dispatchEventWith(SELECT, event.data());
    });
    velocity_ = 0;
    refresh();
    lookAt(nodeId);
}

StageTreeView::~StageTreeView() = default;

// Truncation goes towards zero: -12.7 becomes -12.
int StageTreeView::scrollX() const { return static_cast<int>(std::trunc(container_->x())); }

std::shared_ptr<NodeDisplay> StageTreeView::makeButton(const std::shared_ptr<const Node>& node, const StageTree& tree,
                                                       UserData& userdata, const nlohmann::json& friendRecord) {
    const NodeKind& kind = node->nodeKind;
    if (kind == NodeKind::NONE) return std::make_shared<NoneNodeDisplay>(node, tree, userdata);
    if (kind == NodeKind::GAME) return std::make_shared<GameNodeDisplay>(node, tree, userdata, friendRecord);
    if (kind == NodeKind::GIFT) return std::make_shared<GiftNodeDisplay>(node, tree, userdata);
    if (kind == NodeKind::LOCK) return std::make_shared<LockNodeDisplay>(node, tree, userdata);
    if (kind == NodeKind::EVENT) return std::make_shared<EventNodeDisplay>(node, tree, userdata);
    if (kind == NodeKind::PREV) return std::make_shared<PrevNodeDisplay>(node, tree, userdata);
    if (kind == NodeKind::NEXT) return std::make_shared<NextNodeDisplay>(node, tree, userdata);
    if (kind == NodeKind::SOON) return std::make_shared<SoonNodeDisplay>(node, tree, userdata);
    // A kind without a button raises an error instead of leaving a gap in the map.
    throw platform::Error(UNEXPECTED_KIND + kind.toString());
}

void StageTreeView::refresh() {
    // The batches are also children of the road layer, so their handles are dropped before that
    // layer is emptied.
    releaseRoadCache();
    nodeContainer_->removeChildren(0, -1, true);
    edgeContainer_->removeChildren(0, -1, true);
    walk(tree_->getBeginNode(areaId_));
    cacheRoads();
}

// Goes depth first and ends a branch at a child that is unknown or lies in another area. No
// visited nodes are remembered, so the tree must have no cycles, and a node reached from two
// parents would get two buttons. The node passed in must not be null.
void StageTreeView::walk(const std::shared_ptr<const Node>& node) {
    addNode(node);
    for (const std::string& childId : node->children) {
        auto child = tree_->getNodeById(childId);
        if (!child || child->areaId != areaId_) continue;
        addRoad(*node, *child);
        walk(child);
    }
}

void StageTreeView::addNode(const std::shared_ptr<const Node>& node) {
    auto found = friends_.find(node->nodeId);
    // A node without a friend gets a JSON null, which GameNodeDisplay takes as no record.
    auto button = makeButton(node, *tree_, userdata_, found == friends_.end() ? nlohmann::json() : found->second);
    button->setPosition(node->x, node->y);
    nodeContainer_->addChild(button);
}

void StageTreeView::addRoad(const Node& from, const Node& to) {
    edgeContainer_->addChild(std::make_shared<Road>(from, tree_->isSelectableNode(from.nodeId, userdata_), to,
                                                    tree_->isSelectableNode(to.nodeId, userdata_)));
}

void StageTreeView::cacheRoads() {
    // Every road's dots gathered into one batch per texture sheet: the whole layer is a draw call
    // or two, whatever the number of roads, until the next rebuild.
    for (int i = 0; i < edgeContainer_->numChildren(); ++i) {
        auto road = std::dynamic_pointer_cast<Road>(edgeContainer_->getChildAt(i));
        if (!road) continue;
        // Textures cut from the same sheet share a root, so the bright and the dim dots can go
        // into one batch when they come from one sheet.
        const platform::ConcreteTexture* root = road->dotTexture()->root();
        auto batch = std::find_if(roadCache_.begin(), roadCache_.end(), [root](const auto& b) {
            return b->texture() && b->texture()->root() == root;
        });
        std::shared_ptr<platform::QuadBatch> target;
        if (batch == roadCache_.end()) {
            target = std::make_shared<platform::QuadBatch>();
            roadCache_.push_back(target);
        } else {
            target = *batch;
        }
        platform::Image dot(road->dotTexture());
        dot.alignPivot();
        for (const platform::Point& place : road->dots()) {
            // The batch stays at the layer's origin, so the road's position is added to each dot:
            // a place of (60, 0) on a road at (100, 210) becomes (160, 210).
            dot.setPosition(road->x() + place.x, road->y() + place.y);
            target->addQuad(dot);
        }
        // The road is hidden because its dots are now drawn by the batch. It stays a child, so
        // releaseRoadCache() can show it again.
        road->setVisible(false);
    }
    // Added only after the loop, so the child count does not grow while the roads are being
    // gathered.
    for (const auto& batch : roadCache_) edgeContainer_->addChild(batch);
}

void StageTreeView::releaseRoadCache() {
    for (const auto& batch : roadCache_) batch->removeFromParent(true);
    roadCache_.clear();
    for (int i = 0; i < edgeContainer_->numChildren(); ++i) edgeContainer_->getChildAt(i)->setVisible(true);
}

void StageTreeView::lookAt(const std::optional<std::string>& nodeId) {
    auto node = nodeId ? tree_->getNodeById(*nodeId) : nullptr;
    // No id, or one the tree does not know, leaves the map where it is.
    if (!node) return;
    // With scrollLeft_ at -800, a target of -950 becomes -800 and one of 120 becomes 0.
    // scrollLeft_ must not be above 0, since std::clamp needs its lower bound first.
    container_->setX(std::clamp(LOOK_AT_X - node->x, scrollLeft_, 0.0));
}

void StageTreeView::update() {
    input_->update();
    if (input_->down()) {
        const TouchInput::Point now = input_->touch();
        // The first frame of a touch has no earlier sample of its own, so the speed starts at 0.
        // After that a move from 300 to 312 gives 12, and the last such step is what the glide
        // starts from on release.
        velocity_ = input_->press() ? 0 : now.x - input_->history(1).x;
        container_->setX(container_->x() + velocity_);
        const TouchInput::Point head = input_->head();
        // The straight distance counts, so a vertical move also turns a tap into a drag, and
        // releasing the finger then triggers no button.
        if (std::hypot(now.x - head.x, now.y - head.y) > CANCEL_DISTANCE) {
            for (int i = 0; i < nodeContainer_->numChildren(); ++i)
                if (auto* button = dynamic_cast<NodeDisplay*>(nodeContainer_->getChildAt(i).get())) button->cancel();
        }
        // While the finger is down the map follows it without regard to the scroll limits; those
        // only go to glide() after the release.
        return;
    }
    velocity_ = InertiaScroll::glide(container_->x(), velocity_, scrollLeft_, scrollRight_);
    container_->setX(container_->x() + velocity_);
}

// Reaches only the buttons that exist now. refresh() makes new ones, which start enabled, so a
// lock has to be set again after it. Scrolling is not affected.
void StageTreeView::lockScreen(bool value) {
    for (int i = 0; i < nodeContainer_->numChildren(); ++i)
        if (auto* button = dynamic_cast<NodeDisplay*>(nodeContainer_->getChildAt(i).get())) button->enabled = !value;
}

// Gives null for a node that has no button in this area. A handle kept across refresh() refers to
// a button no longer on the map.
std::shared_ptr<NodeDisplay> StageTreeView::buttonOf(const std::string& nodeId) const {
    for (int i = 0; i < nodeContainer_->numChildren(); ++i) {
        auto button = std::dynamic_pointer_cast<NodeDisplay>(nodeContainer_->getChildAt(i));
        if (button && button->node()->nodeId == nodeId) return button;
    }
    return nullptr;
}

void StageTreeView::dispose() {
    if (input_) input_->dispose();
    // Only the handles go here; the batches are still children of the road layer.
    roadCache_.clear();
    platform::Sprite::dispose();
}

}  // namespace rabbit
