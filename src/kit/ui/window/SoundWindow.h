// SoundWindow: the window with the music and sound-effect volume sliders. A slider applies its
// volume at once, in hundredths; OK keeps the new volumes and stores them when they changed.
#pragma once

#include <memory>

#include "platform/display/Geometry.h"
#include "ui/window/UIWindow.h"

namespace platform {
class DisplayObject;
class Event;
}

namespace rabbit {

class UserData;

class SoundWindow : public UIWindow {
public:
    static constexpr const char* COMPONENT = "COMPONENTS/SETTING_SOUND";
    static constexpr double KNOB_DRAGGED_SCALE = 1.2;
    static constexpr const char* RELEASE_SOUND = "SE_SYS_TOUCH_1";

    explicit SoundWindow(std::shared_ptr<UserData> userdata);

    // (x - track left) / track width, clamped to 0..1 and rounded to hundredths.
    static double volumeAt(double x, const platform::Rectangle& track);

    double pendingBGM() const { return pendingBGM_; }
    double pendingSE() const { return pendingSE_; }
    // OK: stores the pending volumes when either differs from the stored one.
    void close() override;

protected:
    // Only OK is registered: a report through the window is OK.
    void onTouchContent(platform::Event& event) override;

private:
    void onLayoutTouch(platform::Event& event);
    void placeKnobs();
    void setBGM(double x);
    void setSE(double x);

    std::shared_ptr<UserData> userdata_;
    platform::Rectangle bgmTrack_, seTrack_, bgmTouch_, seTouch_;
    std::shared_ptr<platform::DisplayObject> knobBGM_, knobSE_;
    bool draggingBGM_ = false, draggingSE_ = false;
    double pendingBGM_, pendingSE_;
    // The result of the button that closes the window.
    bool closedWithOK_ = false;
};

}  // namespace rabbit
