// Timeline: a loaded timeline animation: its symbols (the main clip and the clips nested in it),
// each with frames, named sequences, layers of keyframed parts, frame sounds and frame actions;
// the pictures of its texture atlases and its decoded sounds. Immutable once made and shared by
// every clip that plays it.
//
// Frames count from 1. A part on a layer is a picture of an atlas or an instance of another
// symbol (a nested clip), under an instance name, with a position, scale, rotation (degrees) and
// alpha; a keyframe lasts `duration` frames and may tween those values to the next keyframe.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/SoundClip.h"
#include "platform/display/Texture.h"
#include "platform/gpu/BitmapData.h"
#include "platform/display/Geometry.h"

namespace platform {

struct TimelinePicture {
    std::string name;
    int atlas = 0;
    Rectangle region;  // pixels of the atlas image
    double pivotX = 0, pivotY = 0;
    // The picture in its own coordinates: the pivot at the origin.
    Rectangle localBounds() const { return {-pivotX, -pivotY, region.width, region.height}; }
};

struct TimelineSequence {
    std::string name;
    int first = 1;
    int last = 1;
    int length() const { return last - first + 1; }
};

struct TimelineKeyframe {
    enum class Kind { Picture, Clip };
    int frame = 1;
    int duration = 1;
    std::string instance;
    Kind kind = Kind::Picture;
    std::string symbol;  // picture or clip name
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
    bool tween = false;  // tween position, scale, rotation and alpha to the next keyframe
    int last() const { return frame + duration - 1; }
};

struct TimelineLayer {
    std::vector<TimelineKeyframe> keyframes;  // in frame order, never overlapping
    // The keyframe showing at a frame, or null.
    const TimelineKeyframe* at(int frame) const;
};

struct TimelineFrameSound {
    int frame = 1;
    std::string sound;
};

struct TimelineFrameAction {
    enum class Kind { Stop, Play, GotoAndPlay, GotoAndStop };
    int frame = 1;
    Kind kind = Kind::Stop;
    std::string sequence;  // for the two jumps: a sequence name, or empty to use `target`
    int target = 1;
};

struct TimelineSymbol {
    std::string name;
    int frameCount = 1;
    std::vector<TimelineSequence> sequences;
    std::vector<TimelineLayer> layers;  // bottom layer first
    std::vector<TimelineFrameSound> sounds;
    std::vector<TimelineFrameAction> actions;

    const TimelineSequence* sequence(const std::string& name) const;
    // The first sequence (in listed order) that holds the frame, or null.
    const TimelineSequence* sequenceAt(int frame) const;
    // Whether the frame is the last frame of any sequence; the first such sequence's name.
    const TimelineSequence* sequenceEndingAt(int frame) const;
};

class Timeline {
public:
    // Builds and checks a timeline from its JSON description (docs/timeline-bundle.md), the
    // decoded atlas images (in the order the description lists them) and the decoded sounds by
    // id. A bad description throws platform::Error (name "TimelineError") naming the asset and
    // what is wrong: a member of the wrong type, a part naming a picture or clip that does not
    // exist, frames outside the symbol, a clip that contains itself.
    static std::shared_ptr<const Timeline> fromJson(const nlohmann::json& description, const std::string& assetName,
                                                    std::vector<BitmapData> atlases,
                                                    std::map<std::string, std::shared_ptr<const SoundClip>> sounds);

    const std::string& assetName() const { return assetName_; }
    double frameRate() const { return frameRate_; }
    const TimelineSymbol& main() const { return symbols_.at(main_); }
    const TimelineSymbol* symbol(const std::string& name) const;
    const TimelinePicture* picture(const std::string& name) const;
    const std::vector<BitmapData>& atlases() const { return atlases_; }
    // The display texture of a picture (a region of its atlas' texture, made on first use and
    // shared by every clip); null for a name the timeline lacks.
    std::shared_ptr<Texture> pictureTexture(const std::string& name) const;
    // Frees the atlas textures (they are made again when a picture is shown next).
    void releaseTextures() const;
    std::shared_ptr<const SoundClip> sound(const std::string& id) const;
    const std::map<std::string, TimelineSymbol>& symbols() const { return symbols_; }
    const std::map<std::string, TimelinePicture>& pictures() const { return pictures_; }

private:
    Timeline() = default;

    std::string assetName_;
    double frameRate_ = 60;
    std::string main_;
    std::vector<BitmapData> atlases_;
    std::map<std::string, TimelinePicture> pictures_;
    std::map<std::string, std::shared_ptr<const SoundClip>> sounds_;
    std::map<std::string, TimelineSymbol> symbols_;
    mutable std::vector<std::shared_ptr<Texture>> atlasTextures_;
    mutable std::map<std::string, std::shared_ptr<Texture>> pictureTextures_;
};

}  // namespace platform
