#include "game/level/StepGroup.h"

namespace rabbit {

void StepGroup::update(std::int32_t frame) {
    for (auto& s : steps_) s->update(frame);
}

void StepGroup::scroll(double vx, double vy) {
    for (auto& s : steps_) s->scroll(vx, vy);
    if (groupRect_) groupRect_->translate(-vx, -vy);
    if (viewRect_) viewRect_->translate(-vx, -vy);
}

namespace {

// Empty rectangles contribute nothing; with no other the result is empty and 0 high, placed at
// the first step's rectangle so the level still has a sensible top and bottom to compare.
template <typename Get>
Rect unite(const std::vector<std::unique_ptr<StepData>>& steps, Get get) {
    Rect out;
    bool any = false;
    for (const auto& s : steps) {
        Rect r = get(*s);
        if (r.isEmpty()) continue;
        out = any ? out.united(r) : r;
        any = true;
    }
    if (!any) {
        if (!steps.empty()) {
            Rect first = get(*steps.front());
            out = Rect{first.x, first.y, 0, 0};
        }
        out.height = 0;
    }
    return out;
}

}  // namespace

Rect StepGroup::getGroupRect() const {
    if (!groupRect_) groupRect_ = unite(steps_, [](const StepData& s) { return s.getAreaRect(); });
    return *groupRect_;
}

Rect StepGroup::getGroupViewRect() const {
    if (!viewRect_) viewRect_ = unite(steps_, [](const StepData& s) { return s.getViewRect(); });
    return *viewRect_;
}

}  // namespace rabbit
