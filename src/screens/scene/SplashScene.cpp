/*
 * Shows the logo by stepping one manually played tween from the frame update, and sends both ways
 * out through goToTitle. The constructor stacks the curtain, the logo group and an invisible touch
 * layer on the background, then builds the tween that animates the alpha of the group and of the
 * picture. The flag leaving_ ties the parts together: once set, frames no longer step the tween
 * and a second call to goToTitle does nothing.
 */
#include "scene/SplashScene.h"

#include "assets/AssetProvider.h"
#include "assets/SplashAssets.h"
#include "core/AppInfo.h"
#include "platform/display/DisplayEvents.h"
#include "platform/tween/Easing.h"
#include "scene/BootScene.h"
#include "scene/TitleScene.h"
#include "ui/utils/DisplayProperty.h"

namespace rabbit {

SplashScene::SplashScene(std::shared_ptr<UserData> userdata) : _userdata(std::move(userdata)) {
    const AppInfo::View view = AppInfo::view();
    _bgCurtain = std::make_shared<Curtain>();
    background->addChild(_bgCurtain);

    _logoContainer = std::make_shared<platform::Sprite>();
    _logoBackground = std::make_shared<platform::Quad>(view.width, view.height, LOGO_BACKGROUND_COLOR);
    _logoBackground->setPosition(view.x, view.y);
    _logoContainer->addChild(_logoBackground);
    _logoImage = std::make_shared<platform::Image>(SplashAssets::assets
                                                       ? SplashAssets::assets->getTexture(BootScene::SPLASH_IMAGE)
                                                       : AssetProvider::placeholder());
    // The picture is centred in the padded area, not in the view: with 60 above and 80 below, its
    // centre sits 10 units above the view's middle. In a view 640 wide, w is 480 and the picture
    // 336 wide. Height follows the texture's proportions, or is 0 when the texture has no width to
    // divide by.
    const double w = view.width - (PADDING_LEFT + PADDING_RIGHT);
    const double h = view.height - (PADDING_TOP + PADDING_BOTTOM);
    const double imageWidth = IMAGE_SCALE * w;
    const double imageHeight = _logoImage->width() > 0 ? _logoImage->height() * imageWidth / _logoImage->width() : 0;
    _logoImage->setSize(imageWidth, imageHeight);
    _logoImage->setPosition(view.x + PADDING_LEFT + w / 2 - imageWidth / 2, view.y + PADDING_TOP + h / 2 - imageHeight / 2);
    _logoContainer->addChild(_logoImage);
    background->addChild(_logoContainer);

    // Added last, so it lies over the logo and spans the whole view, padding included.
    _skipperQuad = std::make_shared<platform::Quad>(view.width, view.height, 0x000000);
    _skipperQuad->setPosition(view.x, view.y);
    _skipperQuad->setAlpha(0);
    _skipperQuad->setTouchable(true);
    background->addChild(_skipperQuad);
    touchListener_ = background->addEventListener(platform::DisplayEvents::TOUCH, [this](platform::Event& e) {
        auto* touch = dynamic_cast<platform::TouchEvent*>(&e);
        if (touch && touch->getTouch(background.get(), platform::TouchPhase::Ended)) goToTitle();
    });

    // The fade in works on the whole group, so white and logo appear together; the fade out works
    // on the picture alone, so the white stays up until the title takes over. Untouched, it runs
    // 0.5 + 1.6 + 0.15 = 2.25 seconds.
    _splashTween = platform::Tween::series(
        {platform::Tween::set(DisplayProperty::alpha(_logoContainer.get()), 0),
         platform::Tween::seconds(FADE_IN_TIME, platform::Easing::quadIn).to(DisplayProperty::alpha(_logoContainer.get()), 1),
         platform::Tween::wait(WAIT_TIME),
         platform::Tween::seconds(FADE_OUT_TIME, platform::Easing::quadOut).to(DisplayProperty::alpha(_logoImage.get()), 0),
         platform::Tween::call([this] { goToTitle(); })});
    _splashTween.playManual();
}

SplashScene::~SplashScene() {
    // Must happen here: once the base destructor runs, a virtual call no longer reaches this
    // class's dispose.
    if (!isDisposed()) SplashScene::dispose();
}

void SplashScene::onUpdate() {
    if (!leaving_) _splashTween.step();
}

void SplashScene::goToTitle() {
    if (leaving_) return;
    // Set before the scene change, so a touch and the tween's end cannot each create a title.
    leaving_ = true;
    _splashTween.stop();
    if (touchListener_) background->removeEventListener(touchListener_);
    touchListener_ = 0;
    changeScene(std::make_unique<TitleScene>(_userdata, TitleScene::TITLE, std::nullopt, true));
}

void SplashScene::dispose() {
    if (isDisposed()) return;
    if (SplashAssets::assets) SplashAssets::assets->dispose();
    _splashTween.stop();
    AbstractScene::dispose();
}

}  // namespace rabbit
