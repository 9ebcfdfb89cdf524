/*
 * Lays the dots out afresh on each call from a running offset, reusing the dot actors already
 * there and letting surplus ones vanish. An engaged trajectory_ means a line is being shown; hide
 * and showOnlyMarker clear it. The marker is the guide's own position, so it must be set before
 * show or showBalloonGuide measures the way to it.
 */
#include "game/actor/player/Guide.h"

#include <algorithm>
#include <cmath>

#include "game/actor/ActorManager.h"
#include "game/actor/player/TrajectoryElement.h"
#include "game/level/LevelMedia.h"
#include "utils/MathEx.h"

namespace rabbit {

Guide::Guide() {
    z_ = -10;
    radius_ = 36;
    height_ = 4;
    prio_ = -1;
}

void Guide::initialize() {
    registerActor(ActorManager::PRIO_EFFECT);
    registerGraphic(ActorManager::LAYER_MAIN);
    guideEnd_ = LevelMedia::get().getClip(CLIP);
    guideEnd_->gotoFrame(0);
    graphic().addChild(guideEnd_);
    graphic().setVisible(false);
}

// Index may be at most the number of dots, as just one is appended. addObject takes the new dot
// over; the list keeps a plain pointer.
TrajectoryElement& Guide::placeDot(std::size_t index, double x, double y, double z, int frame) {
    auto& dots = *trajectory_;
    if (index == dots.size()) {
        auto dot = std::make_unique<TrajectoryElement>(frame);
        TrajectoryElement* raw = dot.get();
        addObject(std::move(dot));
        dots.push_back(raw);
    }
    TrajectoryElement& dot = *dots[index];
    dot.setX(x);
    dot.setY(y);
    dot.setZ(z);
    dot.graphic().setAlpha(1);
    return dot;
}

void Guide::dropDotsFrom(std::size_t placed) {
    if (!trajectory_) return;
    auto& dots = *trajectory_;
    while (dots.size() > placed) {
        dots.back()->vanish();
        dots.pop_back();
    }
}

void Guide::show(double playerX, double playerY, double dir) {
    guideEnd_->setScaleX(1);
    guideEnd_->setScaleY(1);
    if (!trajectory_) {
        trajectory_.emplace();
        graphic().setVisible(true);
    }
    const double stepX = MathEx::vx(dir, LINE_SPEED);
    const double stepY = MathEx::vy(dir, LINE_SPEED);
    const double reach = MathEx::distance(playerX, playerY, x_, y_);
    double px = playerX + stepX * offset_;
    double py = playerY + stepY * offset_;
    std::size_t placed = 0;
    TrajectoryElement* last = nullptr;
    while (reach > MathEx::distance(playerX, playerY, px, py)) {
        last = &placeDot(placed++, px, py, -10, 0);
        // Offset 0 to 19 shifts the line by 0 to 47.5; the next step would be 50, exactly one gap,
        // so wrapping to 0 looks continuous.
        px += stepX * LINE_INTERVAL;
        py += stepY * LINE_INTERVAL;
    }
    // A last dot 20 from the marker gets 20 / 40 = 0.5; from 40 on it is opaque.
    if (last) last->graphic().setAlpha(std::min(MathEx::distance(last->x(), last->y(), x_, y_) / FADE_DISTANCE, 1.0));
    dropDotsFrom(placed);
    offset_ = (offset_ + 1) % LINE_INTERVAL;
}

void Guide::showBalloonGuide(double playerX, double playerY, double playerZ) {
    if (!trajectory_) {
        trajectory_.emplace();
        graphic().setVisible(true);
    }
    std::size_t placed = 0;
    TrajectoryElement* last = nullptr;
    // Height is negative upward, so h grows from the rabbit down to the marker.
    for (double h = playerZ + BALOON_LINE_SPEED * offset_; h < z_; h += LINE_SPEED * LINE_INTERVAL) {
        last = &placeDot(placed++, playerX, playerY, h, 1);
    }
    if (last) last->graphic().setAlpha(std::min(std::abs(last->z() - z_) / FADE_DISTANCE, 1.0));
    dropDotsFrom(placed);
    graphic().setVisible(true);
    // Swings between 0.9 and 1.1 once in 60 calls.
    const double pulse = 1 + 0.1 * std::sin(2 * MathEx::PI * offset_ / BALOON_INTERVAL);
    guideEnd_->setScaleX(pulse);
    guideEnd_->setScaleY(pulse);
    offset_ = (offset_ + 1) % BALOON_INTERVAL;
}

void Guide::hide() {
    dropDotsFrom(0);
    trajectory_.reset();
    graphic().setVisible(false);
}

void Guide::showOnlyMarker() {
    dropDotsFrom(0);
    trajectory_.reset();
    guideEnd_->setScaleX(1.2);
    guideEnd_->setScaleY(1.2);
    graphic().setVisible(true);
}

void Guide::scrollTrajectory(double scrollX, double scrollY) {
    if (!trajectory_) return;
    for (TrajectoryElement* dot : *trajectory_) dot->scroll(scrollX, scrollY);
}

}  // namespace rabbit
