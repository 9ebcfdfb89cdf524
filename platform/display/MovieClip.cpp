/*
 * Steps an image through timed textures. advanceTime adds seconds to currentTime_, walks the frame
 * durations to find the frame for that time, and passes its texture on through show.
 * setCurrentFrame works the other way and derives the time from the frame. play feeds advanceTime
 * from enter-frame events, and pause ends that.
 */
#include "platform/display/MovieClip.h"

#include <cmath>

#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {
std::shared_ptr<Texture> first(const std::vector<std::shared_ptr<Texture>>& t) {
    if (t.empty() || !t[0]) throw Error::named("ArgumentError", "[MovieClip] a clip needs at least one texture");
    return t[0];
}
}  // namespace

MovieClip::MovieClip(std::vector<std::shared_ptr<Texture>> textures, double fps) : Image(first(textures)), fps_(fps) {
    // Checked before the loop, as addFrame divides by fps_. The base image already shows
    // textures[0], which becomes frame 0 and so matches currentFrame_.
    if (fps_ <= 0) throw Error::named("ArgumentError", "[MovieClip] the frame rate must be positive");
    for (auto& t : textures) addFrame(t);
}

void MovieClip::show(int frame) {
    currentFrame_ = frame;
    setTexture(frames_[static_cast<std::size_t>(frame)].texture);
}

void MovieClip::setCurrentFrame(int frame) {
    if (frame < 0 || frame >= numFrames())
        throw Error::named("RangeError", "[MovieClip] frame " + std::to_string(frame) + " of " +
                                             std::to_string(numFrames()));
    // The clip is placed at the start of the frame: at 12 fps, frame 3 begins at 3 / 12 = 0.25
    // seconds.
    currentTime_ = 0;
    for (int i = 0; i < frame; ++i) currentTime_ += frames_[static_cast<std::size_t>(i)].duration;
    show(frame);
}

void MovieClip::setFps(double fps) {
    if (fps <= 0) throw Error::named("ArgumentError", "[MovieClip] the frame rate must be positive");
    fps_ = fps;
    for (auto& f : frames_) f.duration = 1.0 / fps;
}

const std::shared_ptr<Texture>& MovieClip::getFrameTexture(int frame) const {
    if (frame < 0 || frame >= numFrames()) throw Error::named("RangeError", "[MovieClip] no frame " + std::to_string(frame));
    return frames_[static_cast<std::size_t>(frame)].texture;
}

void MovieClip::setFrameTexture(int frame, std::shared_ptr<Texture> texture) {
    if (frame < 0 || frame >= numFrames()) throw Error::named("RangeError", "[MovieClip] no frame " + std::to_string(frame));
    frames_[static_cast<std::size_t>(frame)].texture = std::move(texture);
    if (frame == currentFrame_) show(frame);
}

double MovieClip::getFrameDuration(int frame) const {
    if (frame < 0 || frame >= numFrames()) throw Error::named("RangeError", "[MovieClip] no frame " + std::to_string(frame));
    return frames_[static_cast<std::size_t>(frame)].duration;
}

void MovieClip::setFrameDuration(int frame, double seconds) {
    if (frame < 0 || frame >= numFrames()) throw Error::named("RangeError", "[MovieClip] no frame " + std::to_string(frame));
    frames_[static_cast<std::size_t>(frame)].duration = seconds;
}

void MovieClip::addFrame(std::shared_ptr<Texture> texture, double duration) { addFrameAt(numFrames(), std::move(texture), duration); }

void MovieClip::addFrameAt(int frame, std::shared_ptr<Texture> texture, double duration) {
    if (!texture) throw Error::named("ArgumentError", "[MovieClip] a frame needs a texture");
    if (frame < 0 || frame > numFrames()) throw Error::named("RangeError", "[MovieClip] cannot add frame " + std::to_string(frame));
    // An index equal to numFrames() appends. A negative duration stands for 1 / fps_, while zero
    // is kept and gives a frame that advanceTime passes over unless it is the last.
    frames_.insert(frames_.begin() + frame, Frame{std::move(texture), duration < 0 ? 1.0 / fps_ : duration});
}

void MovieClip::removeFrameAt(int frame) {
    if (frame < 0 || frame >= numFrames()) throw Error::named("RangeError", "[MovieClip] no frame " + std::to_string(frame));
    if (numFrames() == 1) throw Error::named("ArgumentError", "[MovieClip] a clip keeps at least one frame");
    frames_.erase(frames_.begin() + frame);
    if (currentFrame_ >= numFrames()) currentFrame_ = numFrames() - 1;
    show(currentFrame_);
}

double MovieClip::totalTime() const {
    double t = 0;
    for (auto& f : frames_) t += f.duration;
    return t;
}

void MovieClip::play() {
    if (playing_) return;
    playing_ = true;
    addEventListener(DisplayEvents::ENTER_FRAME, this, [this](Event& e) {
        if (auto* f = dynamic_cast<EnterFrameEvent*>(&e)) advanceTime(f->passedTime());
    });
}

void MovieClip::pause() {
    playing_ = false;
    removeEventListener(DisplayEvents::ENTER_FRAME, this);
}

void MovieClip::stop() {
    pause();
    setCurrentFrame(0);
}

bool MovieClip::isComplete() const { return !loop_ && currentTime_ >= totalTime(); }

void MovieClip::advanceTime(double seconds) {
    if (seconds <= 0 || frames_.empty()) return;
    double total = totalTime();
    // Without any duration there is no frame to find, and fmod by zero would give NaN.
    if (total <= 0) return;
    // A finished clip stays put, so COMPLETE is not sent again.
    if (!loop_ && currentTime_ >= total) return;
    double time = currentTime_ + seconds;
    bool completed = false;
    if (time >= total) {
        completed = true;
        // With a total of 1, time 3.2 wraps to 0.2; several rounds in one step still send one
        // COMPLETE. Without looping the time stops exactly at total, which isComplete tests.
        time = loop_ ? std::fmod(time, total) : total;
    }
    currentTime_ = time;
    int frame = 0;
    double start = 0;
    // The last frame is not tested and takes whatever is left, including time == total. Durations
    // 0.1, 0.2, 0.3 at time 0.25: frame 0 ends at 0.1 and frame 1 at 0.3, so frame 1 shows.
    for (; frame < numFrames() - 1; ++frame) {
        double d = frames_[static_cast<std::size_t>(frame)].duration;
        if (time < start + d) break;
        start += d;
    }
    if (frame != currentFrame_) show(frame);
    // Sent last, so the time and frame a listener sets, for instance through stop(), are not
    // overwritten by this step.
    if (completed) dispatchEventWith(DisplayEvents::COMPLETE);
}

}  // namespace platform
