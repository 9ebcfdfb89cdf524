/*
 * Runs the two volume fades of a track and passes focus changes on to the derived controller.
 * beginTrack and endTrack bracket a track, and playing_ is true between them. The fades write into
 * the shared volume record, whose fade-out and deactivation factors are separate, so a fade-in
 * after activation does not undo a running fade-out.
 */
#include "media/MusicControllerBase.h"

#include "platform/runtime/EventLoop.h"
#include "platform/tween/Easing.h"

namespace rabbit {

void MusicControllerBase::beginTrack(std::shared_ptr<const BGM> bgm, std::shared_ptr<VolumeContainer> volumes) {
    bgm_ = std::move(bgm);
    volumes_ = std::move(volumes);
    playing_ = true;
    volumes_->setFadeOutVolume(1);
    activationFade_ = makeActivationFade();
    if (!Terminal::initialized()) return;  // no device facade (tools, some tests): no focus pair
    // Weak references keep the listeners from extending the controller's life; inactive_ drops
    // repeated notices.
    std::weak_ptr<MusicControllerBase> weak = weak_from_this();
    deactivate_ = Terminal::focusListener([weak] {
        auto self = weak.lock();
        if (!self || self->inactive_) return;
        self->inactive_ = true;
        self->onDeactivate();
    });
    activate_ = Terminal::focusListener([weak] {
        auto self = weak.lock();
        if (!self || !self->inactive_) return;
        self->inactive_ = false;
        self->onActivate();
    });
    Terminal::registerFocusListeners(deactivate_, activate_);
}

void MusicControllerBase::endTrack() {
    if (deactivate_ && Terminal::initialized()) Terminal::unregisterFocusListeners(deactivate_, activate_);
    deactivate_.reset();
    activate_.reset();
    if (fadeOut_.isActive()) fadeOut_.finish();
    fadeOut_ = {};
    if (activationFade_.isActive()) activationFade_.finish();
    activationFade_ = {};
    // A stop still posted by a completed fade-out finds this false and does nothing.
    playing_ = false;
}

void MusicControllerBase::fadeOut(double time) {
    if (!playing_ || fadeOut_.isActive()) return;
    // The tween holds the record itself, so its setters stay valid after the controller resets
    // volumes_.
    auto volumes = volumes_;
    std::weak_ptr<MusicControllerBase> weak = weak_from_this();
    fadeOut_ = platform::Tween::seconds(time, platform::Easing::expoOut)
                   .to({[volumes] { return volumes->fadeOutVolume(); }, [volumes](double v) { volumes->setFadeOutVolume(v); }},
                       0)
                   .onComplete([weak] {
                       // Silent from now on: the track is let go, so that the group it came from
                       // is freed with the screen that faded it out instead of staying until the
                       // next track starts. On the next turn, outside the tween's own step.
                       platform::EventLoop::current().post([weak] {
                           // By this turn the controller may be gone or already stopped, hence
                           // both checks.
                           if (auto self = weak.lock(); self && self->playing_) self->stopAndDispose();
                       });
                   });
    fadeOut_.play();
}

platform::Tween MusicControllerBase::makeActivationFade() {
    auto volumes = volumes_;
    auto fade = platform::Tween::seconds(ACTIVATION_FADE_TIME, platform::Easing::cubicInOut);
    fade.to({[volumes] { return volumes->deactiveFadeVolume(); },
             [volumes](double v) { volumes->setDeactiveFadeVolume(v); }},
            1);
    return fade;
}

void MusicControllerBase::freezeActivationFade() {
    if (activationFade_.isActive()) activationFade_.stop();
}

void MusicControllerBase::startActivationFade() {
    // The old fade must stop first, or it could overwrite the 0 set next. The new one then climbs
    // from that 0 to 1.
    freezeActivationFade();
    volumes_->setDeactiveFadeVolume(0);
    activationFade_ = makeActivationFade();
    activationFade_.play();
}

}  // namespace rabbit
