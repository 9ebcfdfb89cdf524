/*
 * Plays one symbol of a Timeline as a display object. Jumps and clock steps both lead to
 * enterFrame(), which lays out the parts, plays sounds, runs actions and reports a sequence end,
 * in that order. Listeners and actions may enter another frame or dispose the clip meanwhile, so
 * entries_ numbers the entries and an older one gives up once the number has moved on. Nested
 * clips are TimelineClips too, created by layOut() and kept while the same part carries on. A
 * shared_ptr must own a clip before it enters a frame, because self() relies on it.
 */
#include "platform/timeline/TimelineClip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"

#include "platform/runtime/Error.h"
#include "platform/timeline/TimelinePlayer.h"

namespace platform {

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// A part's place, scale, rotation and alpha at a frame of its keyframe, tweened towards the next
// keyframe of the layer when the keyframe asks and the next one shows the same part.
void pose(const TimelineLayer& layer, const TimelineKeyframe& k, int frame, DisplayObject& object) {
    double x = k.x, y = k.y, sx = k.scaleX, sy = k.scaleY, rot = k.rotation, alpha = k.alpha;
    if (k.tween) {
        // A gap after this keyframe, or a different part in the next one, leaves the pose at the
        // keyframe's own values.
        const TimelineKeyframe* next = layer.at(k.last() + 1);
        if (next && next->frame == k.last() + 1 && next->symbol == k.symbol && next->instance == k.instance) {
            // t starts at 0 and stays below 1, as the next keyframe supplies the end value itself.
            // With frame 1, duration 4 and x going from 0 to 8, frame 3 gives t = 2/4 and x = 4,
            // frame 4 gives x = 6, and frame 5 belongs to the next keyframe at 8.
            double t = static_cast<double>(frame - k.frame) / static_cast<double>(k.duration);
            x = lerp(x, next->x, t);
            y = lerp(y, next->y, t);
            sx = lerp(sx, next->scaleX, t);
            sy = lerp(sy, next->scaleY, t);
            // Rotation is blended as a plain number, not along the shorter arc: halfway from 350
            // to 10 degrees is 180.
            rot = lerp(rot, next->rotation, t);
            alpha = lerp(alpha, next->alpha, t);
        }
    }
    object.setPosition(x, y);
    object.setScale(sx, sy);
    object.setRotation(rot * std::numbers::pi / 180.0);
    object.setAlpha(alpha);
}

}  // namespace

std::shared_ptr<TimelineClip> TimelineClip::create(std::shared_ptr<const Timeline> timeline, const std::string& symbol,
                                                   TimelinePlayer* player, bool onPlayerClock, double frameRate) {
    if (!timeline) throw std::invalid_argument("[TimelineClip] no timeline");
    const TimelineSymbol* s = symbol.empty() ? &timeline->main() : timeline->symbol(symbol);
    if (!s)
        throw Error::named("TimelineError", "[TimelineClip] '" + timeline->assetName() + "': no clip named '" + symbol + "'");
    TimelinePlayer& p = player ? *player : TimelinePlayer::instance();
    std::shared_ptr<TimelineClip> clip(new TimelineClip(timeline, *s, p, frameRate > 0 ? frameRate : timeline->frameRate()));
    // Frame 1 is entered here rather than in the constructor because self() needs an owning
    // shared_ptr. Its sounds and actions therefore run before the caller holds the clip, and a
    // Play action on frame 1 leaves it playing.
    clip->enterFrame(1);
    if (onPlayerClock) clip->attachToPlayer();
    return clip;
}

// The symbol lives inside the timeline, so the raw pointer stays valid for as long as timeline_ is
// held.
TimelineClip::TimelineClip(std::shared_ptr<const Timeline> timeline, const TimelineSymbol& symbol, TimelinePlayer& player,
                           double frameRate)
    : timeline_(std::move(timeline)), symbol_(&symbol), player_(&player), frameRate_(frameRate) {
    rangeLast_ = symbol_->frameCount;
}

TimelineClip::~TimelineClip() = default;

std::shared_ptr<TimelineClip> TimelineClip::self() {
    return std::static_pointer_cast<TimelineClip>(DisplayObject::shared_from_this());
}

TimelineClip* TimelineClip::parentClip() const { return dynamic_cast<TimelineClip*>(parent()); }

void TimelineClip::playAll() {
    // Clips nested on later frames do not exist yet; layOut() gives them this flag when it creates
    // them.
    playNested_ = true;
    playing_ = true;
    for (auto& p : parts_)
        if (p.clip) p.clip->playAll();
}

void TimelineClip::stopAll() {
    playNested_ = false;
    playing_ = false;
    for (auto& p : parts_)
        if (p.clip) p.clip->stopAll();
}

void TimelineClip::setRange(const TimelineSequence* sequence) {
    if (sequence) {
        rangeFirst_ = sequence->first;
        rangeLast_ = sequence->last;
        // The name is kept so that enterFrame() can report this sequence even when another one
        // ends on the same frame.
        rangeSequence_ = sequence->name;
    } else {
        rangeFirst_ = 1;
        rangeLast_ = symbol_->frameCount;
        rangeSequence_.clear();
    }
}

int TimelineClip::clampFrame(int frame) const { return std::clamp(frame, 1, symbol_->frameCount); }

// The lookup comes before any change, so an unknown name leaves the clip as it was. The play flag
// is set before the frame is entered, which lets a Stop action on that frame have the last word.
void TimelineClip::gotoAndPlay(const std::string& sequence) {
    const TimelineSequence* s = symbol_->sequence(sequence);
    if (!s)
        throw Error::named("TimelineError", "[TimelineClip] '" + timeline_->assetName() + "': clip '" + symbol_->name +
                                                "' has no sequence '" + sequence + "'");
    setRange(s);
    playing_ = true;
    enterFrame(s->first);
}

void TimelineClip::gotoAndStop(const std::string& sequence) {
    const TimelineSequence* s = symbol_->sequence(sequence);
    if (!s)
        throw Error::named("TimelineError", "[TimelineClip] '" + timeline_->assetName() + "': clip '" + symbol_->name +
                                                "' has no sequence '" + sequence + "'");
    setRange(s);
    playing_ = false;
    enterFrame(s->first);
}

// A jump by number drops any sequence range, so the clip then loops over the whole symbol. With 20
// frames, 0 becomes 1 and 25 becomes 20.
void TimelineClip::gotoAndPlay(int frame) {
    setRange(nullptr);
    playing_ = true;
    enterFrame(clampFrame(frame));
}

void TimelineClip::gotoAndStop(int frame) {
    setRange(nullptr);
    playing_ = false;
    enterFrame(clampFrame(frame));
}

std::string TimelineClip::currentSequence() const {
    const TimelineSequence* s = symbol_->sequenceAt(frame_);
    return s ? s->name : std::string();
}

void TimelineClip::update() {
    if (!playing_ || stopped_) return;
    int next = frame_ + 1;
    // In a range of 5 to 8, the step from 8 gives 9 and wraps to 5. A one-frame range wraps onto
    // itself and enters the same frame again.
    if (next > rangeLast_ || next < rangeFirst_) next = rangeFirst_;
    enterFrame(next);
}

// Time short of a whole frame waits in pending_ for the next call: at 30 frames per second, 0.05 s
// makes one frame and leaves about 0.0167 s. The loop tests the flags again each time round
// because the frame just entered may have stopped or disposed the clip.
void TimelineClip::advanceTime(double seconds) {
    if (!playing_ || stopped_ || seconds <= 0) return;
    const double step = 1.0 / frameRate_;
    pending_ += seconds;
    // A hair of tolerance: sixty steps of 1/60 s must make sixty frames, not fifty-nine.
    while (playing_ && !stopped_ && pending_ + 1e-9 >= step) {
        pending_ -= step;
        update();
    }
    // A clip stopped by one of these steps drops the remaining time, so a later play() does not
    // rush through it.
    if (!playing_) pending_ = 0;
}

void TimelineClip::attachToPlayer() {
    if (onClock_ || stopped_) return;
    onClock_ = true;
    player_->add(self());
    // Registering under this lets detachFromPlayer() remove the listener by the same key. The
    // onClock_ test makes the handler do nothing once the clip has left the clock.
    addEventListener(DisplayEvents::ENTER_FRAME, this, [this](Event& e) {
        if (auto* frame = dynamic_cast<EnterFrameEvent*>(&e); frame && onClock_) advanceTime(frame->passedTime());
    });
}

void TimelineClip::detachFromPlayer() {
    if (!onClock_) return;
    onClock_ = false;
    player_->remove(this);
    removeEventListener(DisplayEvents::ENTER_FRAME, this);
}

void TimelineClip::enterFrame(int frame) {
    if (stopped_) return;
    // If this is entry 7 and an action jumps, the jump runs as entry 8 to its end; back here 8
    // differs from 7, so the frame that was left raises no sequence end.
    const std::uint64_t entry = ++entries_;
    frame_ = frame;
    layOut(frame);
    if (entries_ != entry || stopped_) return;
    for (const TimelineFrameSound& fs : symbol_->sounds)
        if (fs.frame == frame) player_->playSound(timeline_->sound(fs.sound));
    runActions(frame, entry);
    if (entries_ != entry || stopped_) return;
    const TimelineSequence* ending = nullptr;
    // The sequence the clip was sent to takes precedence. If A covers 1 to 10 and B covers 5 to
    // 10, a clip sent to B reports B at frame 10, even if A is listed first.
    if (!rangeSequence_.empty() && frame == rangeLast_) ending = symbol_->sequence(rangeSequence_);
    if (!ending) ending = symbol_->sequenceEndingAt(frame);
    if (ending) {
        std::string name = ending->name;
        auto keep = self();  // a listener may drop the last handle
        dispatchEventWith(SEQUENCE_END, name);
    }
}

// Stop and Play take effect in listed order, so the later one wins. A jump enters its target at
// once and skips the rest of this frame's list.
void TimelineClip::runActions(int frame, std::uint64_t entry) {
    for (const TimelineFrameAction& a : symbol_->actions) {
        if (a.frame != frame) continue;
        switch (a.kind) {
            case TimelineFrameAction::Kind::Stop: playing_ = false; break;
            case TimelineFrameAction::Kind::Play: playing_ = true; break;
            case TimelineFrameAction::Kind::GotoAndPlay:
                if (a.sequence.empty()) gotoAndPlay(a.target); else gotoAndPlay(a.sequence);
                return;
            case TimelineFrameAction::Kind::GotoAndStop:
                if (a.sequence.empty()) gotoAndStop(a.target); else gotoAndStop(a.sequence);
                return;
        }
        if (entries_ != entry) return;
    }
}

void TimelineClip::layOut(int frame) {
    // Parts still needed are taken out of previous one by one; whatever is left there has gone
    // from this frame.
    std::vector<Part> previous = std::move(parts_);
    parts_.clear();
    std::vector<bool> fresh;
    for (std::size_t li = 0; li < symbol_->layers.size(); ++li) {
        const TimelineLayer& layer = symbol_->layers[li];
        const TimelineKeyframe* k = layer.at(frame);
        if (!k) continue;
        // The same part on the same layer carries on (a nested clip keeps playing).
        auto same = std::find_if(previous.begin(), previous.end(), [&](const Part& p) {
            // All four must match: a part that moves to another layer or changes its symbol is
            // built anew, and a nested clip then starts again from frame 1.
            return p.layer == static_cast<int>(li) && p.instance == k->instance && p.symbol == k->symbol && p.kind == k->kind;
        });
        Part part;
        bool isNew = same == previous.end();
        if (!isNew) {
            part = std::move(*same);
            previous.erase(same);
        } else {
            part.layer = static_cast<int>(li);
            part.instance = k->instance;
            part.kind = k->kind;
            part.symbol = k->symbol;
            if (k->kind == TimelineKeyframe::Kind::Picture) {
                const TimelinePicture* picture = timeline_->picture(k->symbol);
                auto image = std::make_shared<Image>(timeline_->pictureTexture(k->symbol));
                image->setPivot(picture->pivotX, picture->pivotY);
                part.object = image;
            } else {
                // Built directly instead of through create(), which would enter frame 1 at once;
                // that has to wait for the second pass below. The child takes over this clip's
                // player and frame rate.
                std::shared_ptr<TimelineClip> child(
                    new TimelineClip(timeline_, *timeline_->symbol(k->symbol), *player_, frameRate_));
                child->playNested_ = playNested_;
                child->playing_ = playNested_;
                part.clip = child;
                part.object = child;
            }
            part.object->setName(k->instance);
        }
        pose(layer, *k, frame, *part.object);
        // A new part has no keyframe yet, so its visibility is set here as well.
        if (part.keyframe != k) part.object->setVisible(k->visible);
        part.keyframe = k;
        parts_.push_back(std::move(part));
        fresh.push_back(isNew);
    }
    for (Part& gone : previous) {
        if (gone.clip) gone.clip->detachFromPlayer();
        removeChild(gone.object.get(), true);
    }
    // New parts join the tree in layer order; a new nested clip enters its first frame first, so
    // whoever hears "added" finds it laid out, and only then joins the clock.
    const std::uint64_t entry = entries_;
    for (std::size_t i = 0; i < parts_.size() && i < fresh.size(); ++i) {
        // The handles are copied because listeners called below may jump this clip and replace
        // parts_.
        std::shared_ptr<DisplayObject> object = parts_[i].object;
        if (!fresh[i]) {
            // Kept children are moved only when out of place. A new bottom part inserted at index
            // 0 pushes a kept one to 1, where its own turn finds it already right.
            int at = getChildIndex(object.get());
            if (at >= 0 && at != static_cast<int>(i) && static_cast<int>(i) < numChildren()) setChildIndex(object.get(), static_cast<int>(i));
            continue;
        }
        std::shared_ptr<TimelineClip> child = parts_[i].clip;
        if (child) child->enterFrame(1);
        if (entries_ != entry || stopped_) return;
        auto keep = self();
        addChildAt(object, std::min(static_cast<int>(i), numChildren()));
        if (child && !child->stopped_) child->attachToPlayer();
        if (entries_ != entry || stopped_) return;
    }
}

// The first match from the bottom layer up. The pointer is good until the next layout, which
// rebuilds parts_.
TimelineClip::Part* TimelineClip::part(const std::string& instance) {
    for (auto& p : parts_)
        if (p.instance == instance) return &p;
    return nullptr;
}

// Pictures are passed over, so a clip is found even when a picture on a lower layer has the same
// instance name.
TimelineClip* TimelineClip::getChildClip(const std::string& instance) const {
    for (const auto& p : parts_)
        if (p.clip && p.instance == instance) return p.clip.get();
    return nullptr;
}

Rectangle TimelineClip::getPartBounds(const std::string& instance) const {
    for (const auto& p : parts_)
        if (p.instance == instance) return p.object->getBounds(this);
    return {};
}

void TimelineClip::dispose() {
    if (stopped_) return;
    stopped_ = true;
    playing_ = false;
    // Moving the count on makes a frame entry still in progress give up when control returns to
    // it.
    ++entries_;
    if (onClock_) {
        onClock_ = false;
        player_->remove(this);
    }
    // With parts_ emptied first, lookups made during the teardown find nothing, while the local
    // copy keeps the objects alive until the end.
    auto parts = std::move(parts_);
    parts_.clear();
    for (auto& p : parts)
        if (p.clip) p.clip->detachFromPlayer();
    Sprite::dispose();  // frees the parts with the other children
}

}  // namespace platform
