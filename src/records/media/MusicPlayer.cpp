/*
 * Keeps one current track per run, identified by name: asking for the name already current changes
 * nothing, and another name stops the old controller before a new one starts. The volume record
 * outlives the controllers and is handed to each in turn.
 */
#include "media/MusicPlayer.h"

#include "assets/AssetProvider.h"
#include "core/ApplicationContext.h"
#include "media/ManualSamplingMusicController.h"
#include "media/NormalMusicController.h"
#include "platform/runtime/Log.h"

namespace rabbit {

// The run's player: kept by the application context, so a new run starts silent at full volume.
MusicPlayer::State& MusicPlayer::state() { return ApplicationContext::current().state<State>(); }

MusicPlayer::State::~State() {
    if (controller) controller->stopAndDispose();
}

void MusicPlayer::play(const AssetProvider& provider, const std::string& name, double offset, bool manualSampling) {
    if (state().name == name) return;
    auto bgm = provider.getBGM(name);
    if (!bgm) {
        // The name is left unset for a missing track, so the current music plays on.
        platform::Log::warning("[MusicPlayer] no music track " + name + " in the group");
        return;
    }
    play(std::move(bgm), name, offset, manualSampling);
}

void MusicPlayer::play(std::shared_ptr<const BGM> bgm, const std::string& name, double offset, bool manualSampling) {
    State& s = state();
    if (s.name == name || !bgm || !bgm->sound) return;
    if (s.controller && s.controller->isPlaying()) s.controller->stopAndDispose();
    s.name = name;
    if (manualSampling)
        s.controller = std::make_shared<ManualSamplingMusicController>();
    else
        s.controller = std::make_shared<NormalMusicController>();
    s.controller->play(std::move(bgm), s.volumes, offset);
}

void MusicPlayer::fadeOut(double time) {
    State& s = state();
    // The controller stays in place to finish its fade, while clearing the name lets the same
    // track be started again at once; play then cuts the fade short.
    if (s.controller) s.controller->fadeOut(time);
    s.name.reset();
}

void MusicPlayer::stop() {
    State& s = state();
    if (s.controller) s.controller->stopAndDispose();
    s.controller.reset();
    s.name.reset();
}

void MusicPlayer::reset() {
    // Stopping comes first, so the old controller lets go of the old record before it is replaced.
    stop();
    state().volumes = std::make_shared<VolumeContainer>();
}

}  // namespace rabbit
