#include "Rabbit.h"

#include <cstdio>

#include "animation/controller/ModelDecoder.h"
#include "assets/AssetDecoders.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/GameService.h"
#include "core/InvokeObserver.h"
#include "core/MasterViewport.h"
#include "display/CustomBlendMode.h"
#include "media/MusicPlayer.h"
#include "platform/timeline/TimelinePlayer.h"
#include "payment/PaymentService.h"
#include "scene/AbstractScene.h"
#include "scene/BootScene.h"
#include "platform/display/BlendMode.h"
#include "platform/gpu/GpuContext.h"

namespace rabbit {

Rabbit::Rabbit(GraphicsProvider& graphics)
    : graphics_(&graphics),
      loop_(&platform::EventLoop::current()),
      tweens_(*loop_),
      reporter_("Rabbit", "10", "11", reportCount(), nullptr) {
    InvokeObserver::init();
    // The rabbit's models decode to their motion controllers, which live above the asset pipeline.
    ModelDecoder::registerWith(AssetDecoders::current());
    platform::BlendMode::registerMode(SUBTRACT, platform::BlendFactor::Zero, platform::BlendFactor::OneMinusSourceColor);
    CustomBlendMode::registerAll();
    Terminal::initialize(graphics.stage());
    GameService::initialize();
    // Both 2D trees draw into the whole screen; the letterbox is made inside them.
    viewport_ = {0, 0, static_cast<int>(Terminal::width), static_cast<int>(Terminal::height)};
    fit_ = ScreenFit::compute(Terminal::width, Terminal::height);
    fit_.apply();

    deactivate_ = Terminal::focusListener(lifetime_.guard([this] { onDeactive(); }));
    activate_ = Terminal::focusListener(lifetime_.guard([this] { onActive(); }));
    Terminal::registerFocusListeners(deactivate_, activate_);

    uncaughtListener_ = loop_->addEventListener(platform::RuntimeEvents::UNCAUGHT_ERROR, lifetime_.token(),
                                                [this](platform::Event& e) { reporter_.handle(e); });

    // The start-up chain: each step on a later turn, once the previous one has succeeded; none
    // runs once the object is gone.
    PaymentService::initialize()
        .bind(lifetime_.token())
        .then([](int) {})
        .then([this] { return graphics_->createScene3D(); })
        .then([this] {
            camera_ = GameCamera::compute(Terminal::height, viewport_.width, viewport_.height,
                                          Terminal::contentScaleFactor);
            graphics_->setUpCamera(camera_);
        })
        .then([this] { return graphics_->createBackgroundTree(viewport_); })
        .then([this] { return graphics_->createForegroundTree(viewport_); })
        .then([this] { initializeComplete(); })
        .otherwise([this](const platform::Error& e) { startUpFailed(e); })
        .done();
}

namespace {
struct ReportCount {
    int value = 0;
};
}  // namespace

int& Rabbit::reportCount() { return ApplicationContext::current().state<ReportCount>().value; }
int Rabbit::errorReportCount() { return reportCount(); }
void Rabbit::resetErrorReportCount() { reportCount() = 0; }

Rabbit::~Rabbit() {
    lifetime_.end();
    if (running_) {
        // The scene goes before the layer tree it stands on.
        AbstractScene::shutdown();
        MasterViewport::shutdown();
    }
    removeRenderStep();
    try {
        Terminal::unregisterFocusListeners(deactivate_, activate_);
    } catch (const platform::Error&) {
        // Never registered (a desktop OS): nothing to remove.
    }
}

void Rabbit::initializeComplete() {
    loop_->removeEventListener(uncaughtListener_);
    uncaughtListener_ = 0;
    // Builds the layers, then the first scene on them, which adds its own error reporter.
    MasterViewport(uncaughtErrorEvents(), graphics_->scene3d(), graphics_->backgroundRoot(), graphics_->foregroundRoot());
    AbstractScene::launch(std::make_unique<BootScene>());
    running_ = true;
    // After a deactivation during start-up the activation adds the render step.
    if (!inactive_) addRenderStep();
}

void Rabbit::startUpFailed(const platform::Error& error) {
    // Start-up ends here: no layer tree and no scene, the screen stays empty. The failure comes
    // back as an uncaught value (its text), which the reporter counts without sending.
    std::string text = error.stackTrace();
    platform::EventLoop* loop = loop_;
    loop->post([loop, text] { loop->reportUncaughtError(platform::Error::value(text)); }, lifetime_.token());
}

void Rabbit::addRenderStep() {
    if (renderStep_) return;  // never two render steps
    renderStep_ = loop_->addFrameListener(platform::FramePhase::Draw, lifetime_.token(), [this] { onEnterFrame(); });
}

void Rabbit::removeRenderStep() {
    if (!renderStep_) return;
    loop_->removeFrameListener(renderStep_);
    renderStep_ = 0;
}

void Rabbit::onDeactive() {
    inactive_ = true;
    graphics_->stopTrees();
    loop_->setFrameRate(0);
    MusicPlayer::setBackgroundVolume(0);
    platform::TimelinePlayer::instance().stopAllSounds();
    removeRenderStep();
}

void Rabbit::onActive() {
    inactive_ = false;
    graphics_->startTrees();
    loop_->setFrameRate(AppInfo::FPS);
    MusicPlayer::setBackgroundVolume(1);
    if (running_) addRenderStep();
}

void Rabbit::refitToScreen() {
    const std::uint32_t W = Terminal::fullScreenWidth(), H = Terminal::fullScreenHeight();
    if (W == 0 || H == 0) return;  // a minimised window: the next real size refits
    if (static_cast<int>(W) == viewport_.width && static_cast<int>(H) == viewport_.height) return;
    // The scene stays as it was laid out: its logical view is kept, scaled to the new size and
    // letterboxed, the trees, the camera and the layers placed again, so touches map through
    // the same layers as the picture.
    fit_ = ScreenFit::keepingView(fit_, W, H);
    fit_.apply();
    viewport_ = {0, 0, static_cast<int>(W), static_cast<int>(H)};
    graphics_->resizeTrees(viewport_);
    camera_ = GameCamera::compute(Terminal::height, viewport_.width, viewport_.height, Terminal::contentScaleFactor);
    graphics_->setUpCamera(camera_);
    if (auto bg = graphics_->backgroundRoot(), fg = graphics_->foregroundRoot(); bg && fg) MasterViewport::refit(*bg, *fg);
}

void Rabbit::onEnterFrame() {
    platform::GpuContext* gpu = graphics_->context();
    if (!gpu || !gpu->available()) return;  // no context this frame: nothing is drawn
    refitToScreen();
    using platform::BlendFactor;
    using platform::CompareMode;
    using platform::Culling;
    graphics_->setStillUnder(MasterViewport::stillUnder.value().lock());
    // A frame the screen shows already is neither drawn nor presented (the trees get their time).
    const bool unchanged = graphics_->frameUnchanged();
    if (!unchanged) gpu->clear(0, 0, 0, 1, 1, 0);
    gpu->setCulling(Culling::None);
    gpu->setDepthTest(false);
    graphics_->drawBackgroundTree();
    gpu->setCulling(Culling::Back);
    gpu->setDepthTest(true, CompareMode::LessEqual);
    gpu->setBlendFactors(BlendFactor::One, BlendFactor::Zero);
    graphics_->drawScene3D();
    gpu->setCulling(Culling::None);
    gpu->setDepthTest(false);
    graphics_->drawForegroundTree();
    if (!unchanged) gpu->present();
    MasterViewport::stillShown = graphics_->stillPictureMarker();
}

}  // namespace rabbit
