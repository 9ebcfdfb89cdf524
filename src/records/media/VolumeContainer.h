// VolumeContainer: the six factors whose product is the music volume heard, and the music channel
// they apply to. One for the whole run, owned by MusicPlayer and shared with each controller.
#pragma once

#include <memory>

#include "platform/audio/SoundChannel.h"
#include "platform/audio/SoundTransform.h"

namespace rabbit {

class VolumeContainer {
public:
    double masterVolume() const { return master_; }
    double volume() const { return volume_; }
    double fadeOutVolume() const { return fadeOut_; }
    double deactiveFadeVolume() const { return deactiveFade_; }
    double backgroundVolume() const { return background_; }
    double crossfadeVolume() const { return crossfade_; }

    // Each setter computes the product again and applies it at once to the current channel.
    void setMasterVolume(double v) { master_ = v, apply(); }
    void setVolume(double v) { volume_ = v, apply(); }
    void setFadeOutVolume(double v) { fadeOut_ = v, apply(); }
    void setDeactiveFadeVolume(double v) { deactiveFade_ = v, apply(); }
    void setBackgroundVolume(double v) { background_ = v, apply(); }
    void setCrossfadeVolume(double v) { crossfade_ = v, apply(); }

    // master × volume × fade-out × deactivation fade × background × crossfade.
    double product() const { return master_ * volume_ * fadeOut_ * deactiveFade_ * background_ * crossfade_; }
    // What new music channels start with: the product, pan centre.
    const platform::SoundTransform& soundTransform() const { return transform_; }

    const std::shared_ptr<platform::SoundChannel>& channel() const { return channel_; }
    void setChannel(std::shared_ptr<platform::SoundChannel> channel) {
        channel_ = std::move(channel);
        apply();
    }

private:
    void apply() {
        transform_.volume = product();
        if (channel_) channel_->setTransform(transform_);
    }

    double master_ = 1, volume_ = 1, fadeOut_ = 1, deactiveFade_ = 1, background_ = 1, crossfade_ = 1;
    platform::SoundTransform transform_{};
    std::shared_ptr<platform::SoundChannel> channel_;
};

}  // namespace rabbit
