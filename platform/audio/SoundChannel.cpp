#include "platform/audio/SoundChannel.h"

#include <algorithm>

namespace platform {

SoundChannel::SoundChannel(std::shared_ptr<const SoundClip> clip, std::size_t startFrame, int loops,
                           SoundTransform transform)
    : clip_(std::move(clip)), startFrame_(startFrame), frame_(startFrame), loopsLeft_(std::max(0, loops)),
      transform_(transform) {}

SoundChannel::SoundChannel(std::shared_ptr<PcmStream> stream, SoundTransform transform)
    : stream_(std::move(stream)), transform_(transform) {}

double SoundChannel::position() const { return static_cast<double>(frame_) * 1000.0 / SoundClip::SAMPLE_RATE; }

bool SoundChannel::mixInto(float* out, std::size_t frames) {
    if (!playing_) return false;
    return clip_ ? mixClip(out, frames) : mixStream(out, frames);
}

bool SoundChannel::mixClip(float* out, std::size_t frames) {
    const float l = static_cast<float>(transform_.leftGain());
    const float r = static_cast<float>(transform_.rightGain());
    const std::size_t total = clip_->frames();
    // Read through the clip (a streamed one decodes as it goes) a block at a time.
    constexpr std::size_t BLOCK = 1024;
    float block[BLOCK * 2];
    std::size_t done = 0;
    while (done < frames) {
        if (frame_ >= total) {
            if (loopsLeft_ > 0 && startFrame_ < total) {
                --loopsLeft_;
                frame_ = startFrame_;
            } else {
                playing_ = false;
                return true;
            }
        }
        std::size_t n = clip_->extract(block, std::min({frames - done, total - frame_, BLOCK}), frame_);
        if (n == 0) {
            // A streamed clip whose data ended early (damaged): it ends here.
            playing_ = false;
            return true;
        }
        const float* src = block;
        float* dst = out + done * 2;
        for (std::size_t i = 0; i < n; ++i) {
            dst[i * 2] += src[i * 2] * l;
            dst[i * 2 + 1] += src[i * 2 + 1] * r;
        }
        frame_ += n;
        done += n;
    }
    // A clip that ends exactly on this block's last frame completes now, not a block later.
    if (frame_ >= total && loopsLeft_ == 0) {
        playing_ = false;
        return true;
    }
    return false;
}

bool SoundChannel::mixStream(float* out, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
        std::size_t available = (pending_.size() - pendingRead_) / 2;
        if (available == 0) {
            pending_.clear();
            pendingRead_ = 0;
            if (streamEnding_) {
                playing_ = false;
                return true;
            }
            PcmStream::Writer writer(pending_);
            stream_->request(writer);
            if (!playing_) return false;  // the owner stopped the channel while writing
            pending_.resize(writer.frames() * 2);
            if (writer.frames() < PcmStream::MIN_FRAMES) streamEnding_ = true;
            continue;
        }
        // Read the transform per block so a volume change inside the callback takes effect at once.
        const float l = static_cast<float>(transform_.leftGain());
        const float r = static_cast<float>(transform_.rightGain());
        std::size_t n = std::min(frames - done, available);
        const float* src = pending_.data() + pendingRead_;
        float* dst = out + done * 2;
        for (std::size_t i = 0; i < n; ++i) {
            dst[i * 2] += src[i * 2] * l;
            dst[i * 2 + 1] += src[i * 2 + 1] * r;
        }
        pendingRead_ += n * 2;
        frame_ += n;
        done += n;
    }
    if (streamEnding_ && pendingRead_ >= pending_.size()) {
        playing_ = false;
        return true;
    }
    return false;
}

}  // namespace platform
