/*
 * Holds one press from startDown to endDown. The current point must be set before startDown, which
 * copies it as the press point, and update then turns point changes into movement per frame.
 */
#include "scene/title/rabbit/TitleInputHolder.h"

#include <algorithm>
#include <utility>

namespace rabbit {

bool TitleInputHolder::isArea(const std::string& area) const {
    return std::find(areaList_.begin(), areaList_.end(), area) != areaList_.end();
}

void TitleInputHolder::setNowPoint(double x, double y) {
    nowX_ = x;
    nowY_ = y;
}

void TitleInputHolder::startDown(std::vector<std::string> areaList, std::optional<std::string> mainArea) {
    isDown_ = true;
    canSwipe_ = true;
    tapWait_ = true;
    tapFrameCount_ = 0;
    // Starting the last-frame point here keeps the jump from an earlier press out of the first
    // difference.
    downX_ = lastFrameX_ = nowX_;
    downY_ = lastFrameY_ = nowY_;
    diffX_ = diffY_ = 0;
    areaList_ = std::move(areaList);
    mainArea_ = std::move(mainArea);
}

void TitleInputHolder::update() {
    diffX_ = nowX_ - lastFrameX_;
    diffY_ = nowY_ - lastFrameY_;
    lastFrameX_ = nowX_;
    lastFrameY_ = nowY_;
    // The 18th update still leaves a tap possible; the 19th ends it.
    if (tapWait_ && ++tapFrameCount_ > TAP_FRAME) tapWait_ = false;
}

void TitleInputHolder::endDown() {
    isDown_ = false;
    canSwipe_ = false;
    tapWait_ = false;
    areaList_.clear();
    mainArea_.reset();
}

}  // namespace rabbit
