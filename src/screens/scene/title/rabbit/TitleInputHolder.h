// TitleInputHolder: the gesture state of the title rabbit's current press: where it is, how far it
// moved since the last frame, whether it may still be a tap or a swipe, what it pressed on.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rabbit {

class TitleInputHolder {
public:
    // A press released after more frame updates than this is no tap.
    static constexpr int TAP_FRAME = 18;

    double nowX() const { return nowX_; }
    double nowY() const { return nowY_; }
    double diffX() const { return diffX_; }
    double diffY() const { return diffY_; }
    double lastFrameX() const { return lastFrameX_; }
    double lastFrameY() const { return lastFrameY_; }
    bool isDown() const { return isDown_; }
    bool canSwipe() const { return canSwipe_; }
    bool tapWait() const { return tapWait_; }
    int tapFrameCount() const { return tapFrameCount_; }
    double downX() const { return downX_; }
    double downY() const { return downY_; }
    // The first hit part under the press point; empty before any press, nullopt after a release or
    // for a press that hit no part.
    const std::optional<std::string>& mainArea() const { return mainArea_; }
    const std::vector<std::string>& areaList() const { return areaList_; }
    bool isArea(const std::string& area) const;

    void setNowPoint(double x, double y);
    void startDown(std::vector<std::string> areaList, std::optional<std::string> mainArea);
    void tapWaitEnd() { tapWait_ = false; }
    void afterSwipe() { canSwipe_ = false; }
    // Once per frame: the movement since the last frame, and the tap window running out.
    void update();
    void endDown();
    void startPinch() { isPinch_ = true; }
    void endPinch() { isPinch_ = false; }
    bool getIsPinch() const { return isPinch_; }
    double getLastPinchLength() const { return lastPinchLength_; }
    void setLastPinchLength(double lastPinchLength) { lastPinchLength_ = lastPinchLength; }

private:
    double nowX_ = 0, nowY_ = 0;
    double diffX_ = 0, diffY_ = 0;
    double lastFrameX_ = 0, lastFrameY_ = 0;
    bool isDown_ = false;
    bool canSwipe_ = false;
    bool tapWait_ = false;
    int tapFrameCount_ = 0;
    double downX_ = 0, downY_ = 0;
    std::optional<std::string> mainArea_ = std::string();
    std::vector<std::string> areaList_;
    bool isPinch_ = false;
    double lastPinchLength_ = 0;
};

}  // namespace rabbit
