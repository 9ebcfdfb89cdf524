// StepGroup: steps shown and hidden together, with their united area and view rectangles
// computed once and afterwards only moved by scrolling.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/level/Rect.h"
#include "game/level/StepData.h"

namespace rabbit {

class StepGroup {
public:
    StepGroup() = default;
    StepGroup(StepGroup&&) noexcept = default;
    StepGroup& operator=(StepGroup&&) noexcept = default;

    void add(std::unique_ptr<StepData> step) { steps_.push_back(std::move(step)); }
    const std::vector<std::unique_ptr<StepData>>& steps() const { return steps_; }

    void update(std::int32_t frame);
    // Every step scrolls, and the cached rectangles move by (-vx, -vy).
    void scroll(double vx, double vy);
    // United area rectangles of the steps, computed at the first request and cached.
    Rect getGroupRect() const;
    // United view rectangles of the steps, computed at the first request and cached.
    Rect getGroupViewRect() const;

private:
    std::vector<std::unique_ptr<StepData>> steps_;
    // Computed on first request, from then on only moved: caches, hence mutable.
    mutable std::optional<Rect> groupRect_;
    mutable std::optional<Rect> viewRect_;
};

}  // namespace rabbit
