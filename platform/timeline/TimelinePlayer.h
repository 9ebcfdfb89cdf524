// TimelinePlayer: the clock of timeline clips and the voice of their frame sounds.
//
// A clip on the clock moves on with the frames of the display tree it is in, by the time the
// tree says has passed (so it pauses while its tree is stopped), or when the player's time is
// moved by hand (advanceTime, for clips in no running tree: do not do both). The player holds its
// clips weakly: a clip that goes away leaves the clock by itself. Frame sounds play on the audio
// device at the player's sound volume, which a change applies at once to sounds still playing;
// stopAllSounds() silences every sound the player started.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {

class TimelineClip;

class TimelinePlayer {
public:
    // Sounds go to `audio`, or to the process-wide device when none is given.
    explicit TimelinePlayer(AudioDevice* audio = nullptr);
    ~TimelinePlayer() = default;
    TimelinePlayer(const TimelinePlayer&) = delete;
    TimelinePlayer& operator=(const TimelinePlayer&) = delete;

    // The process-wide player.
    static TimelinePlayer& instance();

    void add(const std::shared_ptr<TimelineClip>& clip);
    void remove(const TimelineClip* clip);
    bool contains(const TimelineClip* clip) const;
    std::size_t clipCount() const;

    // Moves every clip on the clock on by `seconds`.
    void advanceTime(double seconds);

    void playSound(const std::shared_ptr<const SoundClip>& clip);
    void stopAllSounds();
    double soundVolume() const { return volume_; }
    void setSoundVolume(double volume);
    std::size_t playingSounds();
    AudioDevice& audio() const { return audio_ ? *audio_ : AudioDevice::instance(); }

private:
    AudioDevice* audio_;
    std::vector<std::weak_ptr<TimelineClip>> clips_;
    std::vector<std::shared_ptr<SoundChannel>> sounds_;
    double volume_ = 1;
};

}  // namespace platform
