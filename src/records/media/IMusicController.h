// IMusicController: one playing music track; MusicPlayer keeps at most one.
#pragma once

#include <memory>

#include "media/BGM.h"
#include "media/VolumeContainer.h"

namespace rabbit {

class IMusicController {
public:
    virtual ~IMusicController() = default;

    // Starts the track from `offset` seconds, using and updating the shared volume record.
    virtual void play(std::shared_ptr<const BGM> bgm, std::shared_ptr<VolumeContainer> volumes, double offset = 0) = 0;
    // Tweens the fade-out factor to 0 over `time` seconds (exponential ease-out), then lets go of
    // the track as stopAndDispose does; ignored while nothing plays or a fade-out already runs.
    virtual void fadeOut(double time) = 0;
    // Stops the output at once and lets go of everything; the controller is not used again.
    virtual void stopAndDispose() = 0;
    // From play until stopAndDispose or the end of a fade-out (a track that ended still counts).
    virtual bool isPlaying() const = 0;
};

}  // namespace rabbit
