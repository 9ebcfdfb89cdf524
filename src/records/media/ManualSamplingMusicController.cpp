/*
 * Streams a decoded clip in blocks of BUFFER_SIZE frames: the output pulls each block through
 * onSampleData, which reads at position_ and moves it on. Once position_ reaches the marker, the
 * following block is held back, position_ jumps by span_, and the next pull writes the held block
 * with its end blended towards the jump target. Deactivation stops the channel but keeps
 * position_, so activation resumes from there on a new channel over the same stream.
 */
#include "media/ManualSamplingMusicController.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"

namespace rabbit {

namespace {

std::int64_t toFrames(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * ManualSamplingMusicController::SAMPLING_RATE));
}

}  // namespace

void ManualSamplingMusicController::play(std::shared_ptr<const BGM> bgm, std::shared_ptr<VolumeContainer> volumes,
                                         double offset) {
    position_ = std::max<std::int64_t>(0, toFrames(offset));
    hasMarker_ = bgm->loops();
    // Without a loop point marker and span may be NaN, which has no frame number, so they are
    // converted only here.
    if (hasMarker_) {
        marker_ = toFrames(bgm->marker);
        span_ = toFrames(bgm->span);
    }
    hasHeld_ = false;
    // The controller owns the stream, so a strong reference in its callback would form a cycle and
    // keep both alive.
    std::weak_ptr<MusicControllerBase> weak = weak_from_this();
    stream_ = std::make_shared<platform::PcmStream>([weak](platform::PcmStream::Writer& writer) {
        if (auto self = weak.lock()) static_cast<ManualSamplingMusicController&>(*self).onSampleData(writer);
    });
    bgm_ = bgm;
    volumes_ = volumes;
    answering_ = true;
    volumes->setFadeOutVolume(1);
    startChannel();
    beginTrack(std::move(bgm), std::move(volumes));
}

void ManualSamplingMusicController::startChannel() {
    channel_ = platform::AudioDevice::instance().playStream(stream_, volumes_->soundTransform());
    volumes_->setChannel(channel_);
}

std::size_t ManualSamplingMusicController::extract(std::vector<float>& block, std::int64_t from) const {
    block.resize(BUFFER_SIZE * 2);
    std::size_t n = from < 0 ? 0 : bgm_->sound->extract(block.data(), BUFFER_SIZE, static_cast<std::size_t>(from));
    block.resize(n * 2);
    return n;
}

void ManualSamplingMusicController::onSampleData(platform::PcmStream::Writer& writer) {
    if (!answering_ || !bgm_) return;
    if (!hasHeld_) {
        extract(scratch_, position_);
        writer.write(scratch_.data(), scratch_.size() / 2);
    } else {
        // The block after the marker ends by fading into the frames just before the jump target,
        // so the seam between it and the target is continuous.
        extract(scratch_, position_);
        const std::size_t heldFrames = held_.size() / 2;
        const std::size_t blend = std::min(CROSSFADE_FRAMES, heldFrames);
        for (std::size_t i = 0; i < blend; ++i) {
            const std::size_t h = heldFrames - blend + i;
            const std::size_t s = BUFFER_SIZE - blend + i;
            const float w = static_cast<float>(i) / static_cast<float>(CROSSFADE_FRAMES);
            for (std::size_t c = 0; c < 2; ++c) {
                const float other = s * 2 + c < scratch_.size() ? scratch_[s * 2 + c] : 0.0f;
                held_[h * 2 + c] = held_[h * 2 + c] * (1.0f - w) + other * w;
            }
        }
        writer.write(held_.data(), heldFrames);
        held_.clear();
        scratch_.clear();
        hasHeld_ = false;
    }
    // With marker_ 100000, span_ -80000 and a start at 0, position_ reaches 106496 after 13
    // blocks. That block is held and position_ becomes 26496. The next pull plays the held block,
    // its last 64 frames fading into 34624 to 34687, and reading goes on at 34688.
    position_ += static_cast<std::int64_t>(BUFFER_SIZE);
    if (hasMarker_ && position_ >= marker_) {
        extract(held_, position_);
        hasHeld_ = true;
        position_ = std::max<std::int64_t>(0, position_ + span_);
    }
}

void ManualSamplingMusicController::onDeactivate() {
    answering_ = false;
    if (channel_) channel_->stop();
    freezeActivationFade();
}

void ManualSamplingMusicController::onActivate() {
    answering_ = true;
    startActivationFade();
    startChannel();
}

void ManualSamplingMusicController::stopAndDispose() {
    held_.clear();
    hasHeld_ = false;
    answering_ = false;
    if (channel_) channel_->stop();
    // The volume record is shared, so its channel is cleared only while it is still this
    // controller's.
    if (volumes_ && volumes_->channel() == channel_) volumes_->setChannel(nullptr);
    endTrack();
    channel_.reset();
    stream_.reset();
    bgm_.reset();
    volumes_.reset();
}

}  // namespace rabbit
