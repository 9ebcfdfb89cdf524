// TimelinePlayer: the clock of timeline clips and the voice of their frame sounds.
//
// Clips on the clock move when the player's time moves: by hand (advanceTime) or, once started,
// by the event loop's frames, with the time the loop says has passed. The player holds its clips
// weakly: a clip that goes away leaves the clock by itself. Frame sounds play on the audio device
// at the player's sound volume, which a change applies at once to sounds still playing;
// stopAllSounds() silences every sound the player started.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/runtime/EventLoop.h"

namespace platform {

class TimelineClip;

class TimelinePlayer {
public:
    // Sounds go to `audio`, or to the process-wide device when none is given.
    explicit TimelinePlayer(AudioDevice* audio = nullptr);
    ~TimelinePlayer();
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
    // Follows the loop's frames from now on (a frame listener at the default priority).
    void start(EventLoop& loop);
    void stop();
    bool running() const { return loop_ != nullptr; }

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
    EventLoop* loop_ = nullptr;
    EventLoop::FrameListenerId listener_ = 0;
    double lastTime_ = 0;
};

}  // namespace platform
