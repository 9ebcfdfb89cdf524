// TitleAnimationViewManager: the title rabbit's clip, its place in rabbit space (the step layer's
// coordinates), the deformation a state lays on it, the label it plays and the hit parts measured
// for that label.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/runtime/CancelToken.h"
#include "scene/title/rabbit/Disposer.h"

namespace platform {
class DisplayObject;
class TimelineClip;
}

namespace rabbit {

class ITitleInputManagerListener;
class IStepLayerPosition;
class TitleInputHolder;
class TitleInputManager;

class TitleAnimationViewManager {
public:
    // The rabbit's foot line.
    static constexpr double RABBIT_BASE_Y = 1150;
    // The whole rabbit's hit part, measured after every label's own list.
    static constexpr const char* HIT_BASE = "hit_base";
    // Where the title step and the main (area-select) step stand.
    static constexpr double TITLE_PLACE_X = 360;
    static constexpr double AREA_SELECT_PLACE_X = 1640;

    TitleAnimationViewManager(std::shared_ptr<platform::TimelineClip> view, std::shared_ptr<platform::DisplayObject> dispatcher,
                              const IStepLayerPosition& background);
    ~TitleAnimationViewManager();
    TitleAnimationViewManager(const TitleAnimationViewManager&) = delete;
    TitleAnimationViewManager& operator=(const TitleAnimationViewManager&) = delete;

    void setListener(std::weak_ptr<ITitleInputManagerListener> listener);
    void setSequenceEndHandler(std::function<void()> view_sequenceEndHandler);
    const std::shared_ptr<platform::TimelineClip>& getReelClip() const { return view_; }
    // One frame: the clip, then the gesture input.
    void update();
    TitleInputHolder& getInputHolder();
    TitleInputManager& inputManager() { return *inputManager_; }
    // Lays the option matrix over the place shifted by the step layer's x.
    void drawPosition();
    void hide();
    void display();
    // Plays the label from its first frame, shows its first frame update and measures the hit parts
    // of `hitAreaList` and then "hit_base". A part the clip lacks there throws, naming it and the label.
    void setLabel(const std::string& label, const std::vector<std::string>& hitAreaList);
    const std::string& label() const { return label_; }
    int getCurrentFrame() const;
    void setFrame(int frame, bool play);
    // Restarts the current label.
    void loop();
    void stop();
    void setPlaceTitle();
    void setPlaceAreaSelect();
    void move(double x, double y);
    double getX() const { return x_; }
    double getY() const { return y_; }
    void setOptionMatrix(const platform::Matrix& matrix) { optionMatrix_ = matrix; }
    const platform::Matrix& optionMatrix() const { return optionMatrix_; }
    void dispose() { disposer_.dispose(); }

private:
    std::shared_ptr<platform::TimelineClip> view_;
    const IStepLayerPosition& background_;
    double x_ = 0, y_ = 0;
    std::unique_ptr<TitleInputManager> inputManager_;
    std::string label_;
    Disposer disposer_;
    platform::Matrix optionMatrix_;
    platform::Matrix drawMatrix_;
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
