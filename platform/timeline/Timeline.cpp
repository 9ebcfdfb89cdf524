/*
 * Turns a JSON description, its atlas images and its sounds into a checked timeline, and answers
 * lookups on it. fromJson() reads the pictures first, then each clip through readSymbol(), and
 * only then checks references between them, since a clip may name one that comes later. A fault
 * found on the way throws a TimelineError with the path of the member, so no half-read timeline
 * gets out. Frames count from 1 and ranges include both ends. Textures are made on demand from the
 * kept atlas images and can be dropped and made again.
 */
#include "platform/timeline/Timeline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "platform/runtime/Error.h"

namespace platform {

namespace {

using nlohmann::json;

// Reads one JSON object member by member, naming the member in every complaint.
class Reader {
public:
    // The asset name is held by reference and must outlive the reader; the path is owned, because
    // at() builds it from temporaries.
    Reader(const std::string& asset, std::string where) : asset_(asset), where_(std::move(where)) {}

    // A message reads like "[Timeline] 'intro': description.clips[hero].frames: must be at least
    // 1".
    [[noreturn]] void fail(const std::string& what) const {
        throw Error::named("TimelineError", "[Timeline] '" + asset_ + "': " + where_ + ": " + what);
    }
    Reader at(const std::string& sub) const { return Reader(asset_, where_ + sub); }

    // A member set to null counts as absent, so the readers below use their fallback for it. The
    // pointer leads into the document and is good only as long as that is.
    const json* find(const json& j, const char* key) const {
        if (!j.is_object()) fail("must be an object");
        auto it = j.find(key);
        return it == j.end() || it->is_null() ? nullptr : &*it;
    }
    std::string text(const json& j, const char* key, const std::string& fallback = {}) const {
        const json* m = find(j, key);
        if (!m) return fallback;
        if (!m->is_string()) at(std::string(".") + key).fail("must be a text");
        return m->get<std::string>();
    }
    double number(const json& j, const char* key, double fallback) const {
        const json* m = find(j, key);
        if (!m) return fallback;
        if (!m->is_number()) at(std::string(".") + key).fail("must be a number");
        // JSON gives an infinity for a number too large for a double ("1e999").
        if (!std::isfinite(m->get<double>())) at(std::string(".") + key).fail("must be a finite number");
        return m->get<double>();
    }
    int whole(const json& j, const char* key, int fallback) const {
        const json* m = find(j, key);
        if (!m) return fallback;
        // Judges by how the number is written: 3 passes, but 3.0 is parsed as a floating-point
        // number and is refused.
        if (!m->is_number_integer()) at(std::string(".") + key).fail("must be a whole number");
        // Compared as JSON numbers: a value beyond an int must not be cut into one.
        if (*m < json(std::numeric_limits<int>::min()) || *m > json(std::numeric_limits<int>::max()))
            at(std::string(".") + key).fail("is out of range");
        return m->get<int>();
    }
    bool boolean(const json& j, const char* key, bool fallback) const {
        const json* m = find(j, key);
        if (!m) return fallback;
        if (!m->is_boolean()) at(std::string(".") + key).fail("must be true or false");
        return m->get<bool>();
    }
    const json& list(const json& j, const char* key) const {
        // Static, so that a reference can be returned for an absent list and callers simply loop
        // zero times.
        static const json empty = json::array();
        const json* m = find(j, key);
        if (!m) return empty;
        if (!m->is_array()) at(std::string(".") + key).fail("must be a list");
        return *m;
    }

private:
    const std::string& asset_;
    std::string where_;
};

// Reads one clip and checks all that can be judged from the clip alone; whether its pictures,
// nested clips and sounds exist is left to fromJson(). Sequences come before actions, because a
// jump is checked against the sequences already read.
TimelineSymbol readSymbol(const Reader& r, const std::string& name, const json& j) {
    TimelineSymbol s;
    s.name = name;
    s.frameCount = r.whole(j, "frames", 1);
    if (s.frameCount < 1) r.at(".frames").fail("must be at least 1");
    auto inRange = [&](int f) { return f >= 1 && f <= s.frameCount; };
    std::set<std::string> names;
    for (const json& js : r.list(j, "sequences")) {
        Reader rs = r.at(".sequences[" + r.text(js, "name") + "]");
        TimelineSequence q{rs.text(js, "name"), rs.whole(js, "first", 1), rs.whole(js, "last", 1)};
        if (q.name.empty()) rs.fail("a sequence needs a name");
        // insert() reports false for a name already in the set. Names must be unique because
        // sequence() looks them up by name.
        if (!names.insert(q.name).second) rs.fail("the name is used twice");
        if (!inRange(q.first) || !inRange(q.last) || q.last < q.first)
            rs.fail("frames " + std::to_string(q.first) + ".." + std::to_string(q.last) + " are not inside 1.." +
                    std::to_string(s.frameCount));
        s.sequences.push_back(q);
    }
    const json& layers = r.list(j, "layers");
    for (std::size_t li = 0; li < layers.size(); ++li) {
        Reader rl = r.at(".layers[" + std::to_string(li) + "]");
        TimelineLayer layer;
        for (const json& jk : rl.list(layers[li], "keyframes")) {
            TimelineKeyframe k;
            // Read before the rest so that later complaints can name the keyframe by its frame.
            k.frame = rl.whole(jk, "frame", 1);
            Reader rk = rl.at(".keyframes[frame " + std::to_string(k.frame) + "]");
            // The duration includes the keyframe's own frame: in a clip of 10 frames, a keyframe
            // at 8 may last at most 10 - 8 + 1 = 3, which covers 8 to 10.
            k.duration = rk.whole(jk, "duration", 1);
            k.instance = rk.text(jk, "instance");
            std::string picture = rk.text(jk, "picture"), clip = rk.text(jk, "clip");
            // The two tests are equal when both names are missing and also when both are given, so
            // exactly one gets through.
            if (picture.empty() == clip.empty()) rk.fail("a part shows either a 'picture' or a 'clip'");
            k.kind = picture.empty() ? TimelineKeyframe::Kind::Clip : TimelineKeyframe::Kind::Picture;
            k.symbol = picture.empty() ? clip : picture;
            k.x = rk.number(jk, "x", 0);
            k.y = rk.number(jk, "y", 0);
            k.scaleX = rk.number(jk, "scaleX", 1);
            k.scaleY = rk.number(jk, "scaleY", 1);
            k.rotation = rk.number(jk, "rotation", 0);
            k.alpha = rk.number(jk, "alpha", 1);
            k.visible = rk.boolean(jk, "visible", true);
            k.tween = rk.boolean(jk, "tween", false);
            // The duration is checked against the frames left before the last one is computed, so
            // that frame + duration cannot overflow.
            if (k.duration < 1 || !inRange(k.frame) || k.duration > s.frameCount - k.frame + 1)
                rk.fail("frames " + std::to_string(k.frame) + ".." + std::to_string(std::int64_t{k.frame} + k.duration - 1) +
                        " are not inside 1.." + std::to_string(s.frameCount));
            // This also forces ascending order, which the binary search in TimelineLayer::at()
            // relies on. Gaps are allowed: after a keyframe over 1..5 the next may start at 6 or
            // later, but not at 5.
            if (!layer.keyframes.empty() && k.frame <= layer.keyframes.back().last())
                rk.fail("keyframes of a layer must follow one another without overlapping");
            layer.keyframes.push_back(k);
        }
        s.layers.push_back(std::move(layer));
    }
    for (const json& jf : r.list(j, "sounds")) {
        TimelineFrameSound fs{r.whole(jf, "frame", 1), r.text(jf, "sound")};
        if (!inRange(fs.frame)) r.at(".sounds").fail("frame " + std::to_string(fs.frame) + " is outside the clip");
        s.sounds.push_back(fs);
    }
    for (const json& ja : r.list(j, "actions")) {
        TimelineFrameAction a;
        a.frame = r.whole(ja, "frame", 1);
        Reader ra = r.at(".actions[frame " + std::to_string(a.frame) + "]");
        if (!inRange(a.frame)) ra.fail("the frame is outside the clip");
        // A missing action reads as an empty text and ends in the "unknown action" failure.
        std::string kind = ra.text(ja, "action");
        if (kind == "stop") a.kind = TimelineFrameAction::Kind::Stop;
        else if (kind == "play") a.kind = TimelineFrameAction::Kind::Play;
        else if (kind == "gotoAndPlay") a.kind = TimelineFrameAction::Kind::GotoAndPlay;
        else if (kind == "gotoAndStop") a.kind = TimelineFrameAction::Kind::GotoAndStop;
        else ra.fail("unknown action '" + kind + "'");
        a.sequence = ra.text(ja, "sequence");
        a.target = ra.whole(ja, "target", 1);
        if (a.kind == TimelineFrameAction::Kind::GotoAndPlay || a.kind == TimelineFrameAction::Kind::GotoAndStop) {
            // A named sequence takes precedence and the target frame is then not checked. For stop
            // and play neither is checked.
            if (!a.sequence.empty() ? !s.sequence(a.sequence) : !inRange(a.target))
                ra.fail("jumps to a sequence or frame the clip lacks");
        }
        s.actions.push_back(a);
    }
    return s;
}

}  // namespace

const TimelineKeyframe* TimelineLayer::at(int frame) const {
    auto it = std::upper_bound(keyframes.begin(), keyframes.end(), frame,
                               [](int f, const TimelineKeyframe& k) { return f < k.frame; });
    // The layer is empty or starts later than this frame, and there is nothing to step back to.
    if (it == keyframes.begin()) return nullptr;
    --it;
    return frame <= it->last() ? &*it : nullptr;
}

const TimelineSequence* TimelineSymbol::sequence(const std::string& name) const {
    for (const auto& s : sequences)
        if (s.name == name) return &s;
    return nullptr;
}

// Sequences may overlap, as readSymbol() checks only their names and ranges; the first in file
// order wins.
const TimelineSequence* TimelineSymbol::sequenceAt(int frame) const {
    for (const auto& s : sequences)
        if (frame >= s.first && frame <= s.last) return &s;
    return nullptr;
}

// If several sequences end on this frame, the first in file order is returned.
const TimelineSequence* TimelineSymbol::sequenceEndingAt(int frame) const {
    for (const auto& s : sequences)
        if (s.last == frame) return &s;
    return nullptr;
}

// Null for an unknown name, which fromJson() uses to check references. The pointer leads into the
// map and must not outlive the timeline.
const TimelineSymbol* Timeline::symbol(const std::string& name) const {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : &it->second;
}

const TimelinePicture* Timeline::picture(const std::string& name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

std::shared_ptr<const SoundClip> Timeline::sound(const std::string& id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? nullptr : it->second;
}

// Gives the picture as a region of its atlas texture, or null for an unknown name. Both levels are
// cached: the first picture of an atlas makes the atlas texture, later ones share it, and asking
// again for the same name returns the same object.
std::shared_ptr<Texture> Timeline::pictureTexture(const std::string& name) const {
    if (auto it = pictureTextures_.find(name); it != pictureTextures_.end()) return it->second;
    const TimelinePicture* p = picture(name);
    if (!p) return nullptr;
    // The list is empty before the first use and again after releaseTextures().
    if (atlasTextures_.size() != atlases_.size()) atlasTextures_.resize(atlases_.size());
    // The index is in range because fromJson() takes it from the position in the atlas list, whose
    // length it has matched to the images.
    auto& atlas = atlasTextures_[static_cast<std::size_t>(p->atlas)];
    if (!atlas) atlas = Texture::fromBitmapData(atlases_[static_cast<std::size_t>(p->atlas)]);
    auto texture = Texture::fromTexture(atlas, p->region);
    pictureTextures_[name] = texture;
    return texture;
}

// Both caches must go together: a picture left in its cache would be returned although its atlas
// texture is disposed. The atlas images stay, so the next pictureTexture() call starts afresh.
void Timeline::releaseTextures() const {
    for (auto& t : atlasTextures_)
        if (t) t->dispose();
    atlasTextures_.clear();
    pictureTextures_.clear();
}

// Takes over the images and sounds. The images pair with the "atlases" list by position, so both
// must have the same order and length.
std::shared_ptr<const Timeline> Timeline::fromJson(const json& j, const std::string& assetName,
                                                   std::vector<BitmapData> atlases,
                                                   std::map<std::string, std::shared_ptr<const SoundClip>> sounds) {
    Reader r(assetName, "description");
    std::shared_ptr<Timeline> t(new Timeline());
    t->assetName_ = assetName;
    // A missing format or version is accepted; only a different one is refused.
    std::string format = r.text(j, "format");
    if (!format.empty() && format != "rabbit-timeline") r.at(".format").fail("'" + format + "' is not a timeline");
    if (r.whole(j, "version", 1) != 1) r.at(".version").fail("must be 1");
    t->frameRate_ = r.number(j, "frameRate", 60);
    if (t->frameRate_ <= 0) r.at(".frameRate").fail("must be positive");
    // Moved in before the pictures are read, because their rectangles are checked against these
    // images and the sounds are looked up through the timeline.
    t->atlases_ = std::move(atlases);
    t->sounds_ = std::move(sounds);

    const json& atlasList = r.list(j, "atlases");
    if (atlasList.size() != t->atlases_.size()) r.at(".atlases").fail("the atlas images do not match the list");
    for (std::size_t ai = 0; ai < atlasList.size(); ++ai) {
        Reader ra = r.at(".atlases[" + std::to_string(ai) + "]");
        const BitmapData& image = t->atlases_[ai];
        for (const json& jp : ra.list(atlasList[ai], "pictures")) {
            TimelinePicture p;
            p.name = ra.text(jp, "name");
            Reader rp = ra.at(".pictures[" + p.name + "]");
            if (p.name.empty()) rp.fail("a picture needs a name");
            p.atlas = static_cast<int>(ai);
            p.region = {rp.number(jp, "x", 0), rp.number(jp, "y", 0), rp.number(jp, "width", 0), rp.number(jp, "height", 0)};
            p.pivotX = rp.number(jp, "pivotX", 0);
            p.pivotY = rp.number(jp, "pivotY", 0);
            // The far edges may touch the border: in an image 100 wide, x 90 with width 10 passes,
            // while width 11 reaches 101 and fails.
            if (p.region.x < 0 || p.region.y < 0 || p.region.width <= 0 || p.region.height <= 0 ||
                p.region.x + p.region.width > image.width() || p.region.y + p.region.height > image.height())
                rp.fail("the rectangle is not inside its atlas image");
            // One map serves all atlases, so a name must be unique across them, not just within
            // one.
            if (!t->pictures_.emplace(p.name, p).second) rp.fail("the name is used twice");
        }
    }
    const json* clips = r.find(j, "clips");
    if (!clips || !clips->is_object() || clips->empty()) r.at(".clips").fail("must map clip names to clips");
    for (auto& [name, jc] : clips->items()) t->symbols_.emplace(name, readSymbol(r.at(".clips[" + name + "]"), name, jc));
    t->main_ = r.text(j, "main");
    // A lone clip becomes the main one when none is named; with several, no choice is made for the
    // file.
    if (t->main_.empty() && t->symbols_.size() == 1) t->main_ = t->symbols_.begin()->first;
    if (!t->symbol(t->main_)) r.at(".main").fail("names no clip ('" + t->main_ + "')");

    // Every part, sound and nested clip must exist, and no clip may contain itself.
    for (const auto& [name, s] : t->symbols_) {
        for (const auto& layer : s.layers) {
            for (const auto& k : layer.keyframes) {
                Reader rk = r.at(".clips[" + name + "] frame " + std::to_string(k.frame));
                if (k.kind == TimelineKeyframe::Kind::Picture && !t->picture(k.symbol))
                    rk.fail("shows the picture '" + k.symbol + "', which no atlas holds");
                if (k.kind == TimelineKeyframe::Kind::Clip && !t->symbol(k.symbol))
                    rk.fail("shows the clip '" + k.symbol + "', which the timeline lacks");
            }
        }
        // A sound entry that holds a null clip fails here just like a missing one.
        for (const auto& fs : s.sounds)
            if (!t->sound(fs.sound))
                r.at(".clips[" + name + "] frame " + std::to_string(fs.frame)).fail("plays the sound '" + fs.sound + "', which the bundle lacks");
    }
    std::map<std::string, int> state;  // 1 visiting, 2 done
    // Depth-first walk over nested clips. If A shows B and B shows A, visit(A) marks A as 1 and
    // enters B, which meets A still at 1 and fails. The checks above have shown that each nested
    // clip exists, so at() finds it.
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        state[name] = 1;
        for (const auto& layer : t->symbols_.at(name).layers) {
            for (const auto& k : layer.keyframes) {
                if (k.kind != TimelineKeyframe::Kind::Clip) continue;
                if (state[k.symbol] == 1) r.at(".clips[" + name + "]").fail("contains itself through '" + k.symbol + "'");
                // A clip already done is not walked again, so one that is shown in many places
                // costs a single visit.
                if (state[k.symbol] == 0) visit(k.symbol);
            }
        }
        // Set only after the nested clips are finished; until then, meeting this name again means
        // a loop.
        state[name] = 2;
    };
    // Starts from each clip not yet visited, so loops among clips that the main clip never shows
    // are found too.
    for (const auto& [name, s] : t->symbols_)
        if (state[name] == 0) visit(name);
    return t;
}

}  // namespace platform
