// NormalMusicController: plays the music on an ordinary channel, checks its position ten times a
// second, and makes the loop jump by starting a second channel and crossfading the two.
#pragma once

#include <memory>

#include "media/MusicControllerBase.h"
#include "platform/audio/SoundChannel.h"
#include "platform/runtime/EventLoop.h"

namespace rabbit {

class NormalMusicController : public MusicControllerBase {
public:
    static constexpr double CHECK_INTERVAL_MS = 100;
    // Seconds the two channels overlap at a loop jump.
    static constexpr double LOOP_CROSSFADE_TIME = 0.25;

    ~NormalMusicController() override;

    void play(std::shared_ptr<const BGM> bgm, std::shared_ptr<VolumeContainer> volumes, double offset = 0) override;
    void stopAndDispose() override;

    // The channel fading out after a loop jump, while the crossfade runs.
    const std::shared_ptr<platform::SoundChannel>& fadingChannel() const { return fading_; }

protected:
    void onDeactivate() override;
    void onActivate() override;

private:
    void startClip(double positionMs);
    void startChecks();
    void stopChecks();
    void check();
    void endCrossfade();

    std::shared_ptr<platform::SoundChannel> fading_;
    platform::Tween crossfade_;
    platform::EventLoop::TimerId timer_ = 0;
    platform::EventLoop* timerLoop_ = nullptr;
    double pausedAtMs_ = 0;
};

}  // namespace rabbit
