// ReelEffect: an effect actor that plays one labelled timeline sequence, one frame per fixed step
// (so it pauses with the play), at 1.5 times the caller's scale, and vanishes when it has ended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/actor/Actor.h"

namespace rabbit {

class ReelEffectAnimation;

class ReelEffect : public Actor {
public:
    static constexpr double REEL_EFFECT_SCALE_RATE = 1.5;

    ~ReelEffect() override;

    void initialize() override;
    void main() override;
    void dispose() override;

    const std::string& label() const { return label_; }
    double scale() const { return scale_; }
    ReelEffectAnimation& animation() const { return *animation_; }

protected:
    ReelEffect(std::unique_ptr<ReelEffectAnimation> animation, std::string label, double scale);

private:
    void onAnimationDone();
    void dropClip();

    std::unique_ptr<ReelEffectAnimation> animation_;
    std::string label_;
    double scale_;
    std::uint64_t doneListener_ = 0;
};

}  // namespace rabbit
