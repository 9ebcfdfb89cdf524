// ClockedAudio: while it lives, the process's audio device is a null device that follows the
// given loop's clock, as in a headless run without a sound card: channels end when the manual
// clock has played them, so what they held is let go. The device before it comes back after.
#pragma once

#include <memory>

namespace platform {
class AudioDevice;
class EventLoop;
}

namespace testsupport {

class ClockedAudio {
public:
    explicit ClockedAudio(platform::EventLoop& loop);
    ~ClockedAudio();
    ClockedAudio(const ClockedAudio&) = delete;
    ClockedAudio& operator=(const ClockedAudio&) = delete;

private:
    std::unique_ptr<platform::AudioDevice> previous_;
};

}  // namespace testsupport
