// ClipEffect: an effect that plays a frame clip once, each frame for a fixed number of steps, and
// vanishes in the step after its last frame (the take-off smoke, the water splash).
#pragma once

#include <memory>
#include <string>

#include "game/actor/effect/EffectActor.h"

namespace rabbit {

class ClipEffect : public EffectActor {
public:
    void initialize() override;
    void main() override;
    // The clip's own step counter.
    int clipCount() const { return clipCount_; }

protected:
    ClipEffect(const char* clip, int stepsPerFrame) : clipName_(clip), stepsPerFrame_(stepsPerFrame) { height_ = 100; }

private:
    const char* clipName_;
    int stepsPerFrame_;
    std::shared_ptr<IPicture> image_;
    int clipCount_ = 0;
};

}  // namespace rabbit
