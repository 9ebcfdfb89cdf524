// TimelineClip: one playing instance of a timeline symbol (the main clip or a nested one), a
// display object of the 2D tree whose children are the parts of its current frame.
//
// A clip shows one frame at a time (frames count from 1). Entering a frame, by stepping or by a
// jump, lays out the frame's parts, plays its frame sounds, runs its frame actions and, when the
// frame is the last frame of a sequence, raises SEQUENCE_END (payload: the sequence's name)
// before the call returns. A playing clip steps within its range: the sequence it was sent to by
// name, else the whole timeline, starting again at the range's first frame after its last — so a
// clip sent to a one-frame sequence stays on that frame (and raises the end at every step); it
// never runs on into the next sequence.
//
// Clock: a clip made for its owner to drive is off the player's clock; update() steps exactly
// one frame, advanceTime(s) steps as many frames as the time covers at the clip's frame rate.
// Nested clips are created playing on the player's clock, which moves them with their display
// tree's frames (TimelinePlayer). A stopped clip does not move.
//
// Parts, found by instance name: pictures (display images with the picture's pivot) and nested
// clips. A part that carries on from one frame to the next is the same display object; when a
// part appears the display tree's bubbling "added" notice goes out (after a nested clip has
// entered its first frame). The timeline sets each part's place, scale, rotation and alpha on
// every frame and its visibility when a keyframe begins, so a part its owner hid stays hidden
// for the rest of that keyframe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Sprite.h"
#include "platform/timeline/Timeline.h"

namespace platform {

class TimelinePlayer;

class TimelineClip : public Sprite {
public:
    static constexpr const char* SEQUENCE_END = "sequenceEnd";

    struct Part {
        int layer = 0;
        std::string instance;
        TimelineKeyframe::Kind kind = TimelineKeyframe::Kind::Picture;
        std::string symbol;
        std::shared_ptr<DisplayObject> object;  // the image, or the nested clip
        std::shared_ptr<TimelineClip> clip;     // the nested clip, for clip parts
        const TimelineKeyframe* keyframe = nullptr;
    };

    // A clip of a symbol (the main one when empty), off the player's clock unless asked, at the
    // timeline's frame rate unless one is given. It starts stopped on frame 1.
    static std::shared_ptr<TimelineClip> create(std::shared_ptr<const Timeline> timeline, const std::string& symbol = {},
                                                TimelinePlayer* player = nullptr, bool onPlayerClock = false,
                                                double frameRate = 0);
    ~TimelineClip() override;

    const Timeline& timeline() const { return *timeline_; }
    const TimelineSymbol& symbol() const { return *symbol_; }

    // Playback.
    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // This clip and every clip nested in it, now and as they are laid out.
    void playAll();
    void stopAll();
    // A sequence name the timeline lacks throws platform::Error (name "TimelineError").
    void gotoAndPlay(const std::string& sequence);
    void gotoAndStop(const std::string& sequence);
    // Frames outside 1..totalFrames stand for the nearest end.
    void gotoAndPlay(int frame);
    void gotoAndStop(int frame);
    int currentFrame() const { return frame_; }
    int totalFrames() const { return symbol_->frameCount; }
    // The sequence holding the current frame ("" when none does).
    std::string currentSequence() const;
    const std::vector<TimelineSequence>& sequences() const { return symbol_->sequences; }
    const TimelineSequence* getSequenceByName(const std::string& name) const { return symbol_->sequence(name); }

    // Exactly one frame (when playing).
    void update();
    // As many frames as `seconds` covers at the clip's frame rate (when playing).
    void advanceTime(double seconds);
    double frameRate() const { return frameRate_; }
    bool onPlayerClock() const { return onClock_; }
    void attachToPlayer();
    void detachFromPlayer();
    TimelinePlayer& player() const { return *player_; }

    // Parts of the current frame, bottom layer first.
    const std::vector<Part>& parts() const { return parts_; }
    Part* part(const std::string& instance);
    // A nested clip among this clip's parts, by instance name, or null.
    TimelineClip* getChildClip(const std::string& instance) const;
    // Bounds of a part in this clip's coordinates, as the current frame shows it; empty when
    // there is no such part.
    Rectangle getPartBounds(const std::string& instance) const;
    TimelineClip* parentClip() const;

    // Stops, leaves the player's clock, frees the nested clips and parts.
    void dispose() override;

private:
    TimelineClip(std::shared_ptr<const Timeline> timeline, const TimelineSymbol& symbol, TimelinePlayer& player,
                 double frameRate);
    std::shared_ptr<TimelineClip> self();
    void enterFrame(int frame);
    void layOut(int frame);
    void setRange(const TimelineSequence* sequence);
    int clampFrame(int frame) const;
    void runActions(int frame, std::uint64_t entry);

    std::shared_ptr<const Timeline> timeline_;
    const TimelineSymbol* symbol_;
    TimelinePlayer* player_;
    double frameRate_;
    double pending_ = 0;  // seconds not yet turned into frames
    int frame_ = 0;
    int rangeFirst_ = 1;
    int rangeLast_ = 1;
    std::string rangeSequence_;
    bool playing_ = false;
    bool onClock_ = false;
    bool stopped_ = false;  // disposed: no more frames, sounds or notices
    std::vector<Part> parts_;
    std::uint64_t entries_ = 0;  // counts frame entries, so a jump made by a listener wins
    bool playNested_ = true;
};

}  // namespace platform
