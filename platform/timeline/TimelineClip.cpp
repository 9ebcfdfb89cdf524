#include "platform/timeline/TimelineClip.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Error.h"
#include "platform/timeline/TimelinePlayer.h"

namespace platform {

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// A part's transform and alpha at a frame of its keyframe, tweened towards the next keyframe of
// the layer when the keyframe asks and the next one shows the same part.
void pose(const TimelineLayer& layer, const TimelineKeyframe& k, int frame, TimelineMatrix& m, double& alpha) {
    double x = k.x, y = k.y, sx = k.scaleX, sy = k.scaleY, rot = k.rotation;
    alpha = k.alpha;
    if (k.tween) {
        const TimelineKeyframe* next = layer.at(k.last() + 1);
        if (next && next->frame == k.last() + 1 && next->symbol == k.symbol && next->instance == k.instance) {
            double t = static_cast<double>(frame - k.frame) / static_cast<double>(k.duration);
            x = lerp(x, next->x, t);
            y = lerp(y, next->y, t);
            sx = lerp(sx, next->scaleX, t);
            sy = lerp(sy, next->scaleY, t);
            rot = lerp(rot, next->rotation, t);
            alpha = lerp(alpha, next->alpha, t);
        }
    }
    m = TimelineMatrix::compose(x, y, sx, sy, rot);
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
    clip->enterFrame(1);
    if (onPlayerClock) clip->attachToPlayer();
    return clip;
}

TimelineClip::TimelineClip(std::shared_ptr<const Timeline> timeline, const TimelineSymbol& symbol, TimelinePlayer& player,
                           double frameRate)
    : timeline_(std::move(timeline)), symbol_(&symbol), player_(&player), frameRate_(frameRate) {
    rangeLast_ = symbol_->frameCount;
}

TimelineClip::~TimelineClip() {
    for (auto& p : parts_)
        if (p.clip) p.clip->parent_ = nullptr;
}

void TimelineClip::playAll() {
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
        rangeSequence_ = sequence->name;
    } else {
        rangeFirst_ = 1;
        rangeLast_ = symbol_->frameCount;
        rangeSequence_.clear();
    }
}

int TimelineClip::clampFrame(int frame) const { return std::clamp(frame, 1, symbol_->frameCount); }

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
    if (!playing_ || disposed_) return;
    int next = frame_ + 1;
    if (next > rangeLast_ || next < rangeFirst_) next = rangeFirst_;
    enterFrame(next);
}

void TimelineClip::advanceTime(double seconds) {
    if (!playing_ || disposed_ || seconds <= 0) return;
    const double step = 1.0 / frameRate_;
    pending_ += seconds;
    // A hair of tolerance: sixty steps of 1/60 s must make sixty frames, not fifty-nine.
    while (playing_ && !disposed_ && pending_ + 1e-9 >= step) {
        pending_ -= step;
        update();
    }
    if (!playing_) pending_ = 0;
}

void TimelineClip::attachToPlayer() {
    if (onClock_ || disposed_) return;
    onClock_ = true;
    player_->add(shared_from_this());
}

void TimelineClip::detachFromPlayer() {
    if (!onClock_) return;
    onClock_ = false;
    player_->remove(this);
}

void TimelineClip::enterFrame(int frame) {
    if (disposed_) return;
    const std::uint64_t entry = ++entries_;
    frame_ = frame;
    layOut(frame);
    if (entries_ != entry || disposed_) return;
    for (const TimelineFrameSound& fs : symbol_->sounds)
        if (fs.frame == frame) player_->playSound(timeline_->sound(fs.sound));
    runActions(frame, entry);
    if (entries_ != entry || disposed_) return;
    const TimelineSequence* ending = nullptr;
    if (!rangeSequence_.empty() && frame == rangeLast_) ending = symbol_->sequence(rangeSequence_);
    if (!ending) ending = symbol_->sequenceEndingAt(frame);
    if (ending) {
        std::string name = ending->name;
        auto keep = shared_from_this();  // a listener may drop the last handle
        dispatchEventWith(SEQUENCE_END, name);
    }
}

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
    std::vector<Part> previous = std::move(parts_);
    parts_.clear();
    std::vector<std::size_t> added;
    for (std::size_t li = 0; li < symbol_->layers.size(); ++li) {
        const TimelineLayer& layer = symbol_->layers[li];
        const TimelineKeyframe* k = layer.at(frame);
        if (!k) continue;
        // The same part on the same layer carries on (a nested clip keeps playing).
        auto same = std::find_if(previous.begin(), previous.end(), [&](const Part& p) {
            return p.layer == static_cast<int>(li) && p.instance == k->instance && p.symbol == k->symbol && p.kind == k->kind;
        });
        Part part;
        if (same != previous.end()) {
            part = std::move(*same);
            previous.erase(same);
        } else {
            part.layer = static_cast<int>(li);
            part.instance = k->instance;
            part.kind = k->kind;
            part.symbol = k->symbol;
            if (k->kind == TimelineKeyframe::Kind::Picture) {
                part.picture = timeline_->picture(k->symbol);
            } else {
                std::shared_ptr<TimelineClip> child(
                    new TimelineClip(timeline_, *timeline_->symbol(k->symbol), *player_, frameRate_));
                child->parent_ = this;
                child->playNested_ = playNested_;
                child->playing_ = playNested_;
                part.clip = child;
            }
            added.push_back(parts_.size());
        }
        pose(layer, *k, frame, part.matrix, part.alpha);
        part.shown = k->visible;
        parts_.push_back(std::move(part));
    }
    for (Part& gone : previous) {
        if (gone.clip) {
            gone.clip->parent_ = nullptr;
            gone.clip->dispose();
        }
    }
    // New nested clips enter their first frame and join the clock only now that the parts are
    // laid out, so whatever their listeners do sees a whole frame.
    const std::uint64_t entry = entries_;
    for (std::size_t i : added) {
        if (i >= parts_.size()) break;
        std::shared_ptr<TimelineClip> child = parts_[i].clip;
        if (child) {
            child->enterFrame(1);
            child->attachToPlayer();
        }
        if (entries_ != entry || disposed_) return;
        auto keep = shared_from_this();
        PartAdded info{this, parts_[i].instance, child.get()};
        dispatchEventWith(PART_ADDED, info, true);
        if (entries_ != entry || disposed_) return;
    }
}

TimelineClip::Part* TimelineClip::part(const std::string& instance) {
    for (auto& p : parts_)
        if (p.instance == instance) return &p;
    return nullptr;
}

TimelineClip* TimelineClip::getChildByName(const std::string& instance) const {
    for (const auto& p : parts_)
        if (p.clip && p.instance == instance) return p.clip.get();
    return nullptr;
}

TimelineRect TimelineClip::getPartBounds(const std::string& instance) const {
    for (const auto& p : parts_) {
        if (p.instance != instance) continue;
        if (p.picture) return p.matrix.transform(p.picture->localBounds());
        if (p.clip) return p.clip->transform().then(p.matrix).transform(p.clip->getBounds());
    }
    return {};
}

TimelineRect TimelineClip::getBounds() const {
    TimelineRect r;
    for (const auto& p : parts_) {
        if (!p.visible()) continue;
        if (p.picture) r = r.united(p.matrix.transform(p.picture->localBounds()));
        else if (p.clip && p.clip->visible()) r = r.united(p.clip->transform().then(p.matrix).transform(p.clip->getBounds()));
    }
    return r;
}

void TimelineClip::setPosition(double x, double y) {
    transform_.tx = x;
    transform_.ty = y;
}

void TimelineClip::setScale(double sx, double sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transform_.a = sx;
    transform_.b = 0;
    transform_.c = 0;
    transform_.d = sy;
}

void TimelineClip::dispose() {
    if (disposed_) return;
    disposed_ = true;
    playing_ = false;
    ++entries_;
    if (onClock_) {
        onClock_ = false;
        player_->remove(this);
    }
    removeEventListeners();
    auto parts = std::move(parts_);
    parts_.clear();
    for (auto& p : parts) {
        if (p.clip) {
            p.clip->parent_ = nullptr;
            p.clip->dispose();
        }
    }
}

}  // namespace platform
