// MusicControllerBase: what both music controllers share: the fade-out, the fade-in after an
// activation, and their own deactivate/activate pair registered with Terminal.
#pragma once

#include <memory>

#include "core/Terminal.h"
#include "media/IMusicController.h"
#include "platform/tween/Tween.h"

namespace rabbit {

class MusicControllerBase : public IMusicController, public std::enable_shared_from_this<MusicControllerBase> {
public:
    // The fade-in after an activation, in seconds.
    static constexpr double ACTIVATION_FADE_TIME = 1.0;

    void fadeOut(double time) override;
    bool isPlaying() const override { return playing_; }
    // True between a deactivation and the next activation.
    bool isInactive() const { return inactive_; }

protected:
    // Start of a track: the fade-out factor back to 1, a fresh (unstarted) activation fade, the
    // focus pair registered. Call after starting the output.
    void beginTrack(std::shared_ptr<const BGM> bgm, std::shared_ptr<VolumeContainer> volumes);
    // End of a track: the pair dropped, a running fade-out and activation fade jump to their end.
    void endTrack();

    // Called by the focus pair; a second deactivation without an activation between them (and the
    // other way round) never reaches these.
    virtual void onDeactivate() = 0;
    virtual void onActivate() = 0;

    // Deactivation: the activation fade stops where it stands.
    void freezeActivationFade();
    // Activation: the deactivation factor to 0, then a new fade to 1.
    void startActivationFade();

    std::shared_ptr<const BGM> bgm_;
    std::shared_ptr<VolumeContainer> volumes_;
    platform::Tween fadeOut_;
    platform::Tween activationFade_;
    bool playing_ = false;
    bool inactive_ = false;

private:
    platform::Tween makeActivationFade();

    Terminal::FocusListener deactivate_;
    Terminal::FocusListener activate_;
};

}  // namespace rabbit
