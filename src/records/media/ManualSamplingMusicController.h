// ManualSamplingMusicController: feeds the music to a pull-mode stream block by block from the
// decoded clip and makes the loop jump inside the sample stream, with a short crossfade at the
// seam, so the loop is sample-exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/MusicControllerBase.h"
#include "platform/audio/PcmStream.h"
#include "platform/audio/SoundChannel.h"

namespace rabbit {

class ManualSamplingMusicController : public MusicControllerBase {
public:
    // Frames per answer to the output (about 0.19 s).
    static constexpr std::size_t BUFFER_SIZE = 8192;
    static constexpr int SAMPLING_RATE = 44100;
    // Frames blended at a loop seam.
    static constexpr std::size_t CROSSFADE_FRAMES = 64;

    void play(std::shared_ptr<const BGM> bgm, std::shared_ptr<VolumeContainer> volumes, double offset = 0) override;
    void stopAndDispose() override;

    // The next frame of the clip to be written.
    std::int64_t position() const { return position_; }

protected:
    void onDeactivate() override;
    void onActivate() override;

private:
    void startChannel();
    void onSampleData(platform::PcmStream::Writer& writer);
    // Up to BUFFER_SIZE frames of the clip at `from` into `block` (resized to what there was).
    std::size_t extract(std::vector<float>& block, std::int64_t from) const;

    std::shared_ptr<platform::PcmStream> stream_;
    std::shared_ptr<platform::SoundChannel> channel_;
    std::vector<float> held_;
    std::vector<float> scratch_;
    bool hasHeld_ = false;
    bool answering_ = false;
    std::int64_t position_ = 0;
    std::int64_t marker_ = 0;
    std::int64_t span_ = 0;
    bool hasMarker_ = false;
};

}  // namespace rabbit
