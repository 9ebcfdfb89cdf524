/*
 * Moves a row of hanging boards by finger and turns its motion into a swing. update advances the
 * scroll offset and the angle by one frame, and updateView then lays the boards out from them, so
 * a frame's motion shows only after both have run, in that order. The state picks what moves the
 * offset: the finger while scrollable, the chosen board once the state is area-selected. A board's
 * select event records its index here but does not change the state; that takes a call of
 * changeState.
 */
#include "scene/title/AreaMenu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "assets/TitleAssets.h"
#include "core/AppInfo.h"
#include "platform/runtime/Error.h"
#include "scene/title/AreaMenuBoard.h"
#include "scene/title/titleDesign.h"
#include "ui/design/UIDesigner.h"
#include "ui/utils/InertiaScroll.h"

namespace rabbit {

AreaMenu::AreaMenu() {
    // From the start, so that the menu records a chosen board before any listener added later
    // (the scene's) hears of it.
    addEventListener(AreaMenuBoard::SELECT_WORLD, lifetime(), [this](platform::Event& e) { onSelectWorld(e); });
}

AreaMenu::~AreaMenu() = default;

// The menu must already be held by a shared_ptr here, because shared_from_this cannot serve the
// constructor.
void AreaMenu::init(std::vector<StageTree::AreaPtr> selectableAreas, const NodeRecordSource& player) {
    const pugi::xml_document& design = titleDesign("AreaMenu");
    auto tree = StageTree::getStageTree();
    if (!tree) throw platform::Error("[AreaMenu] the stage tree is not loaded");

    // The sorted order gives a board its place: its index in boards_ is also the one that scroll
    // offsets are computed from.
    std::stable_sort(selectableAreas.begin(), selectableAreas.end(),
                     [](const StageTree::AreaPtr& a, const StageTree::AreaPtr& b) { return a->index < b->index; });
    areas_ = std::move(selectableAreas);

    // The poller watches the menu itself: the drag surface catches every touch between boards.
    input_ = std::make_unique<TouchInput>(shared_from_this());
    const AppInfo::View view = AppInfo::view();
    dragSurface_ = std::make_shared<platform::Quad>(view.width, SCREEN_HEIGHT, 0x000000);
    dragSurface_->setAlpha(0);
    dragSurface_->setPosition(-view.width / 2, 0);
    addChild(dragSurface_);
    rope_ = UIDesigner::getComponent("COMPONENTS/AreaSelectRope", design, *TitleAssets::assets);
    addChild(rope_);
    boardContainer_ = std::make_shared<platform::Sprite>();
    addChild(boardContainer_);

    for (const auto& area : areas_) {
        auto board = std::make_shared<AreaMenuBoard>(area->areaId, tree->getAreaProgress(area->areaId, player));
        boards_.push_back(board);
        boardContainer_->addChild(board);
    }
    s_ = p_ = d_ = v_ = 0;
    // Entered without touching the boards: the scene decides when they first take touches.
    state_ = LOCKED;
    dragging_ = false;
}

// Four boards give 3 * 280 = 840. With none, size() - 1 would wrap round to a huge unsigned value,
// hence the early 0.
double AreaMenu::getMaxOffset() const {
    return boards_.empty() ? 0 : static_cast<double>(boards_.size() - 1) * BOARD_MARGIN;
}

void AreaMenu::changeState(const std::string& state) {
    if (state != LOCKED && state != AUTO_SCROLL && state != SCROLLABLE && state != AREA_SELECTED)
        throw platform::Error("[AreaMenu] no state " + state);
    state_ = state;
    setBoardsTouchable(state_ == SCROLLABLE);
}

void AreaMenu::setBoardsTouchable(bool touchable) {
    for (const auto& board : boards_) board->setTouchable(touchable);
}

void AreaMenu::update() {
    if (boards_.empty() || state_ == LOCKED) return;
    if (state_ == SCROLLABLE) scrollByTouch();
    swing();
    if (state_ == AREA_SELECTED) {
        centerize();
        for (const auto& board : boards_) board->update();
    }
}

// The angle is driven by changes of scroll speed, not by the speed itself. From rest, a first step
// of 10 gives w_ = -0.08 * 10 = -0.8 and the same angle; a second step of 10 adds no push, and w_
// eases to (-0.8 + 0.048) * 0.85 = -0.639. d_ must be taken before p_ is overwritten.
void AreaMenu::swing() {
    w_ -= BOARD_SWING_BACK_K * a_;
    w_ *= BOARD_SWING_SLOWDOWN;
    w_ -= BOARD_MOVING_SWING_RATE * ((s_ - p_) - d_);
    a_ = std::clamp(a_ + w_, -BOARD_SWING_ANGLE_MAX, BOARD_SWING_ANGLE_MAX);
    d_ = s_ - p_;
    p_ = s_;
}

void AreaMenu::scrollByTouch() {
    input_->update();
    if (dragging_ && input_->release()) {
        dragging_ = false;
        dispatchEventWith(DRAG_ENDED);
    }
    if (input_->down()) {
        const TouchInput::Point now = input_->touch();
        const TouchInput::Point before = input_->history(1);
        // A finger going 12 to the left gives +12, which raises the offset and carries the boards
        // left. The last value stays in v_ and starts the glide after release.
        v_ = -(now.x - before.x);
        s_ += v_;
        const TouchInput::Point head = input_->head();
        if (!dragging_ && std::hypot(now.x - head.x, now.y - head.y) > DRAG_START_DISTANCE) {
            // Presses are dropped as the drag starts, so lifting the finger over a board chooses
            // nothing.
            for (const auto& board : boards_) board->cancel();
            dragging_ = true;
            dispatchEventWith(DRAG_BEGAN);
        }
        if (dragging_ && std::hypot(now.x - before.x, now.y - before.y) > DRAG_MOVE_DISTANCE) dispatchEventWith(DRAG_MOVED);
        return;
    }
    v_ = InertiaScroll::glide(s_, v_, 0, getMaxOffset());
    s_ += v_;
}

void AreaMenu::centerize() {
    if (selectedIndex_ < 0) return;
    // Covers a tenth of the remaining way per frame: from 0 towards 560 it goes to 56, then 106.4.
    s_ = (1 - CENTERIZE_RATE) * s_ + CENTERIZE_RATE * getScrollOffsetForAreaId(selectedIndex_);
}

void AreaMenu::onSelectWorld(platform::Event& event) {
    if (state_ != SCROLLABLE) return;
    for (std::size_t i = 0; i < boards_.size(); ++i) {
        if (event.target() != boards_[i].get()) continue;
        selectedIndex_ = static_cast<int>(i);
        boards_[i]->setZSwing(BOARD_Z_SWING);
        return;
    }
}

void AreaMenu::updateView() {
    if (boards_.empty()) return;
    const double rotation = a_ * std::numbers::pi / 180;
    std::vector<std::pair<double, AreaMenuBoard*>> byDistance;
    for (std::size_t i = 0; i < boards_.size(); ++i) {
        AreaMenuBoard& board = *boards_[i];
        // x is the signed distance from the centre. One board away, at 280, y is 40 - 39.2 = 0.8
        // and the scale 1 - 0.0784 = 0.9216.
        const double x = -s_ + BOARD_MARGIN * static_cast<double>(i);
        board.setPosition(x, BOARD_Y - SAG_RATE * x * x);
        const double scale = 1 - (x / SHRINK_DISTANCE) * (x / SHRINK_DISTANCE);
        board.setScale(scale);
        board.setRotation(rotation);
        byDistance.emplace_back(std::abs(x), &board);
    }
    // The board nearest the centre is drawn over its neighbours.
    std::stable_sort(byDistance.begin(), byDistance.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < byDistance.size(); ++i)
        boardContainer_->setChildIndex(byDistance[i].second, static_cast<int>(i));
}

void AreaMenu::dispose() {
    if (input_) input_->dispose();
    // With no boards left, a later update or updateView returns at once.
    boards_.clear();
    platform::Sprite::dispose();
}

}  // namespace rabbit
