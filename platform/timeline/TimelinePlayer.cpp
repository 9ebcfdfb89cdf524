/*
 * Keeps weak references to clips and a list of sound channels, and sweeps dead entries out of both
 * lazily, while other calls pass over them. A time step works on a snapshot of the live clips, so
 * the clips may add or remove others while it runs. The volume is stored for sounds to come and
 * also pushed into the channels already held.
 */
#include "platform/timeline/TimelinePlayer.h"

#include <algorithm>

#include "platform/timeline/TimelineClip.h"

namespace platform {

TimelinePlayer::TimelinePlayer(AudioDevice* audio) : audio_(audio) {}

TimelinePlayer& TimelinePlayer::instance() {
    static TimelinePlayer player;
    return player;
}

void TimelinePlayer::add(const std::shared_ptr<TimelineClip>& clip) {
    if (!contains(clip.get())) clips_.push_back(clip);
}

// Expired entries go in the same pass.
void TimelinePlayer::remove(const TimelineClip* clip) {
    std::erase_if(clips_, [&](const std::weak_ptr<TimelineClip>& w) {
        auto c = w.lock();
        return !c || c.get() == clip;
    });
}

bool TimelinePlayer::contains(const TimelineClip* clip) const {
    return std::any_of(clips_.begin(), clips_.end(), [&](const auto& w) { return w.lock().get() == clip; });
}

std::size_t TimelinePlayer::clipCount() const {
    return static_cast<std::size_t>(std::count_if(clips_.begin(), clips_.end(), [](const auto& w) { return !w.expired(); }));
}

void TimelinePlayer::advanceTime(double seconds) {
    // Clips made or dropped while stepping wait for the next tick.
    std::vector<std::shared_ptr<TimelineClip>> now;
    for (const auto& w : clips_)
        if (auto c = w.lock()) now.push_back(std::move(c));
    std::erase_if(clips_, [](const auto& w) { return w.expired(); });
    // Tested at each clip's turn, so a clip disposed by an earlier one in this pass is skipped;
    // the strong pointer keeps it alive for the test.
    for (auto& c : now)
        if (c->onPlayerClock() && !c->isDisposed()) c->advanceTime(seconds);
}

void TimelinePlayer::playSound(const std::shared_ptr<const SoundClip>& clip) {
    if (!clip) return;
    // Without this the list would grow with every sound played.
    std::erase_if(sounds_, [](const auto& ch) { return !ch->isPlaying(); });
    sounds_.push_back(audio().play(clip, 0, 0, SoundTransform{volume_, 0}));
}

void TimelinePlayer::stopAllSounds() {
    for (auto& ch : sounds_) ch->stop();
    sounds_.clear();
}

void TimelinePlayer::setSoundVolume(double volume) {
    volume_ = volume;
    for (auto& ch : sounds_) {
        // Read first and written back, so that only the volume changes.
        SoundTransform t = ch->transform();
        t.volume = volume;
        ch->setTransform(t);
    }
}

std::size_t TimelinePlayer::playingSounds() {
    std::erase_if(sounds_, [](const auto& ch) { return !ch->isPlaying(); });
    return sounds_.size();
}

}  // namespace platform
