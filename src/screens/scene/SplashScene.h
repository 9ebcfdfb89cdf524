// SplashScene: the logo picture on white for about two seconds between the boot screen and the
// title. The sequence (fade in, wait, the logo fading out) is stepped by the scene's frame update,
// so it pauses while the screen is locked; a touch anywhere ends it at once. Either way the
// splash hands over to the title, and its picture's group goes with it.
#pragma once

#include <memory>

#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/tween/Tween.h"
#include "scene/AbstractScene.h"
#include "display/Curtain.h"

namespace rabbit {

class UserData;

class SplashScene : public AbstractScene {
public:
    static constexpr double FADE_IN_TIME = 0.5;
    static constexpr double WAIT_TIME = 1.6;
    static constexpr double FADE_OUT_TIME = 0.15;
    static constexpr unsigned LOGO_BACKGROUND_COLOR = 0xFFFFFF;
    static constexpr double IMAGE_SCALE = 0.7;
    static constexpr double PADDING_LEFT = 80;
    static constexpr double PADDING_RIGHT = 80;
    static constexpr double PADDING_TOP = 60;
    static constexpr double PADDING_BOTTOM = 80;

    explicit SplashScene(std::shared_ptr<UserData> userdata);
    ~SplashScene() override;

    const std::shared_ptr<UserData>& userdata() const { return _userdata; }
    const std::shared_ptr<platform::Sprite>& logoContainer() const { return _logoContainer; }
    const std::shared_ptr<platform::Image>& logoImage() const { return _logoImage; }
    const std::shared_ptr<platform::Quad>& skipper() const { return _skipperQuad; }
    const platform::Tween& sequence() const { return _splashTween; }

protected:
    void onUpdate() override;
    void dispose() override;

private:
    void goToTitle();

    std::shared_ptr<UserData> _userdata;
    std::shared_ptr<Curtain> _bgCurtain;
    std::shared_ptr<platform::Sprite> _logoContainer;
    std::shared_ptr<platform::Quad> _logoBackground;
    std::shared_ptr<platform::Image> _logoImage;
    std::shared_ptr<platform::Quad> _skipperQuad;
    platform::Tween _splashTween;
    platform::EventDispatcher::ListenerId touchListener_ = 0;
    bool leaving_ = false;
};

}  // namespace rabbit
