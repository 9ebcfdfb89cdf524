/*
 * Plays one track on a plain sound channel and makes it loop by hand. play() starts a clip and a
 * repeating timer; each tick runs check(), which, once the channel's position has passed the
 * marker, starts a second clip and crossfades the two. The channel heard lives in the shared
 * volume record, so startClip() both starts a clip and puts it under the volume factors, while the
 * outgoing one is kept in fading_. Deactivation stops the clip and remembers its position, and
 * activation starts a new one from there.
 */
#include "media/NormalMusicController.h"

#include <cmath>

#include "platform/audio/AudioDevice.h"

namespace rabbit {

NormalMusicController::~NormalMusicController() { stopChecks(); }

void NormalMusicController::play(std::shared_ptr<const BGM> bgm, std::shared_ptr<VolumeContainer> volumes,
                                 double offset) {
    bgm_ = bgm;
    volumes_ = volumes;
    // The volume record outlives the track, so a fade-out of the previous one would otherwise
    // leave the new track silent.
    volumes->setFadeOutVolume(1);
    if (auto old = volumes->channel()) old->stop();
    endCrossfade();
    // The offset is in seconds and clip positions are in milliseconds: 2.5 starts the clip at
    // 2500.
    startClip(offset * 1000);
    startChecks();
    beginTrack(std::move(bgm), std::move(volumes));
}

void NormalMusicController::startClip(double positionMs) {
    // One repeat: the clip plays to its end and once more from the same position.
    volumes_->setChannel(platform::AudioDevice::instance().play(bgm_->sound, positionMs, 1, volumes_->soundTransform()));
}

void NormalMusicController::startChecks() {
    stopChecks();
    timerLoop_ = &platform::EventLoop::current();
    std::weak_ptr<MusicControllerBase> weak = weak_from_this();
    // The timer holds only a weak reference, so it does not keep a dropped controller alive.
    timer_ = timerLoop_->setInterval(CHECK_INTERVAL_MS, [weak] {
        if (auto self = weak.lock()) static_cast<NormalMusicController&>(*self).check();
    });
}

void NormalMusicController::stopChecks() {
    // The timer is cleared only on the loop that made it; the stored pointer is compared first and
    // used only when it is the current loop.
    if (timer_ != 0 && timerLoop_ == platform::EventLoop::currentOrNull()) timerLoop_->clearTimer(timer_);
    timer_ = 0;
    timerLoop_ = nullptr;
}

void NormalMusicController::check() {
    auto channel = volumes_ ? volumes_->channel() : nullptr;
    // The marker and span are seconds: with a marker of 60 and a span of -40, a check at 60050 ms
    // starts the new clip at 20050 ms.
    if (!channel || !bgm_->loops() || !(channel->position() > bgm_->marker * 1000)) return;
    endCrossfade();
    // Kept before startClip() puts the new channel in the volume record, which then no longer
    // reaches the old one.
    fading_ = channel;
    // The new channel starts at the old one's actual position plus the span, so a late check
    // does not shift the music's timing.
    startClip(channel->position() + bgm_->span * 1000);
    // Set after startClip(), so that the 0 falls on the new channel and not on the one still
    // heard.
    volumes_->setCrossfadeVolume(0);
    auto fading = fading_;
    auto volumes = volumes_;
    auto fadingVolume = std::make_shared<double>(fading->transform().volume);
    crossfade_ = platform::Tween::parallel(
        {platform::Tween::seconds(LOOP_CROSSFADE_TIME)
             .to({[fadingVolume] { return *fadingVolume; },
                  [fading, fadingVolume](double v) {
                      *fadingVolume = v;
                      auto t = fading->transform();
                      t.volume = v;
                      fading->setTransform(t);
                  }},
                 0),
         platform::Tween::seconds(LOOP_CROSSFADE_TIME)
             .to({[volumes] { return volumes->crossfadeVolume(); }, [volumes](double v) { volumes->setCrossfadeVolume(v); }},
                 1)});
    std::weak_ptr<MusicControllerBase> weak = weak_from_this();
    crossfade_.onComplete([fading, weak] {
        fading->stop();
        if (auto self = weak.lock()) {
            auto& me = static_cast<NormalMusicController&>(*self);
            // A later loop jump may have put another channel here, which must stay.
            if (me.fading_ == fading) me.fading_.reset();
        }
    });
    crossfade_.play();
}

void NormalMusicController::endCrossfade() {
    // check() set the crossfade factor to 0 and this tween is what raises it to 1, so it is
    // finished before it is dropped.
    if (crossfade_.isActive()) crossfade_.finish();
    crossfade_ = {};
    if (fading_) fading_->stop();
    fading_.reset();
}

void NormalMusicController::onDeactivate() {
    if (auto channel = volumes_->channel()) {
        pausedAtMs_ = channel->position();
        channel->stop();
    }
    freezeActivationFade();
    stopChecks();
}

void NormalMusicController::onActivate() {
    endCrossfade();
    startActivationFade();
    // The old channel was stopped, not paused, so a new one takes up the position kept by
    // onDeactivate().
    startClip(pausedAtMs_);
    startChecks();
}

void NormalMusicController::stopAndDispose() {
    stopChecks();
    if (volumes_) {
        if (auto channel = volumes_->channel()) channel->stop();
        // The volume record is shared and lives on, so it must not keep the stopped channel.
        volumes_->setChannel(nullptr);
    }
    endTrack();
    // A loop crossfade that runs goes on to its end by itself (its tween holds what it moves).
    crossfade_ = {};
    fading_.reset();
    bgm_.reset();
    volumes_.reset();
}

}  // namespace rabbit
