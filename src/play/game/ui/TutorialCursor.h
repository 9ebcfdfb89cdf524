// TutorialCursor: the tutorial hand of the stage screen: it comes in, presses with a burst of
// sparks and drags downward, over and over, showing a new player how to pull the rabbit back.
#pragma once

#include <functional>
#include <memory>

#include "platform/display/Sprite.h"
#include "platform/tween/Tween.h"

namespace platform {
class Image;
}

namespace rabbit {

class TutorialCursor : public platform::Sprite {
public:
    static constexpr const char* OBJ_HAND = "OBJ_HAND";
    static constexpr const char* EFFECT_TOUCH = "EFFECT_TOUCH";
    static constexpr double DEFAULT_LENGTH = 200;
    // The loop: come in from (60, 55), press, drag down by the length, fade.
    static constexpr double ENTER_X = 60, ENTER_Y = 55;
    static constexpr double REST_Y = -5, PRESS_Y = 2;
    static constexpr double ENTER_SECONDS = 0.5, HOLD_SECONDS = 0.2, PRESS_SECONDS = 0.05;
    static constexpr double RELEASE_WAIT_SECONDS = 0.2, DRAG_SECONDS = 0.6, FADE_SECONDS = 0.2;
    // The spark burst under the pressing finger: nine sparks, 45° apart (the ninth over the first).
    static constexpr int SPARKS = 9;
    static constexpr double SPARK_DISTANCE = 80, SPARK_SECONDS = 0.5;
    // Showing, hiding and vanishing of the whole cursor.
    static constexpr double SHOW_SECONDS = 0.2, VANISH_SECONDS = 0.4;

    explicit TutorialCursor(double length = DEFAULT_LENGTH);
    ~TutorialCursor() override;

    void hide();
    void show();
    // Fades out, then leaves its parent and is disposed.
    void fadeOutAndVanish();
    void dispose() override;

    const std::shared_ptr<platform::Image>& hand() const { return hand_; }
    const platform::Tween& loopTween() const { return loopTween_; }
    const platform::Tween& displayTween() const { return displayTween_; }

private:
    void sparkBurst();
    void fadeTo(double alpha, double seconds, std::function<void()> then = nullptr);

    double length_;
    std::shared_ptr<platform::Image> hand_;
    platform::Tween loopTween_;
    // Every tween of the cursor is played under its token and stops when it is disposed.
    platform::Tween displayTween_;
    // What follows the running fade (the vanish); dispose lands the fade without it.
    std::function<void()> afterFade_;
};

}  // namespace rabbit
