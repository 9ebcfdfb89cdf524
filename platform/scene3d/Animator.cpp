/*
 * Plays ranges of frames from a shared clip library on a model's nodes. play() finds a label,
 * copies its range into the playback state and, for a blend, captures the nodes' present pose.
 * Each advance() then moves the frame, and applyPose() turns it into seconds, samples the clip's
 * channels and writes the results to the nodes that still exist. Completion notices are posted to
 * the event loop, so listeners never run inside advance().
 */
#include "platform/scene3d/Animator.h"

#include <stdexcept>

#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Object3D.h"

namespace platform {

Animator::Animator(Object3D& owner, std::shared_ptr<const AnimationLibrary> library)
    : owner_(owner), library_(std::move(library)) {
    for (std::size_t i = 0; i < library_->clips.size(); ++i) {
        const AnimationClip& c = library_->clips[i];
        labels_.push_back({c.name, static_cast<int>(i), library_->firstFrame(c), library_->lastFrame(c)});
    }
}

void Animator::addLabel(const std::string& name, int first, int last) {
    if (last < first)
        throw std::invalid_argument("[Animator] label '" + name + "' ends (" + std::to_string(last) +
                                    ") before it starts (" + std::to_string(first) + ")");
    Label l{name, library_->timeline, first, last};
    // A known name is replaced in place, even one the constructor took from a clip. A label
    // already playing keeps its old range until the next play(), which copies the new one.
    for (Label& existing : labels_) {
        if (existing.name == name) {
            existing = l;
            return;
        }
    }
    labels_.push_back(l);
}

const Animator::Label* Animator::label(const std::string& name) const {
    for (const Label& l : labels_)
        if (l.name == name) return &l;
    return nullptr;
}

std::vector<std::string> Animator::labelNames() const {
    std::vector<std::string> names;
    for (const Label& l : labels_) names.push_back(l.name);
    return names;
}

bool Animator::play(const std::string& name, Mode mode, int blendFrames) {
    const Label* l = label(name);
    // Checked before any state changes, so a refused call leaves the current playback as it was.
    // addLabel() stores the library's timeline index unchecked, hence the range test.
    if (!l || l->clip < 0 || static_cast<std::size_t>(l->clip) >= library_->clips.size()) return false;
    blendFrom_.clear();
    blendFrames_ = 0;
    blendStep_ = 0;
    if (blendFrames > 0) {
        // The pose of the moment, for every node the new label moves.
        for (const AnimationChannel& ch : library_->clips[static_cast<std::size_t>(l->clip)].channels) {
            // emplace() keeps the first entry when several channels move the same node.
            if (auto node = ch.target.lock())
                blendFrom_.emplace(node.get(), Pose{node->position(), node->orientation(), node->scale3()});
        }
        blendFrames_ = blendFrames;
    }
    currentLabel_ = l->name;
    clip_ = l->clip;
    first_ = l->first;
    last_ = l->last;
    frame_ = first_;
    mode_ = mode;
    playing_ = true;
    applyPose();
    return true;
}

void Animator::gotoAndStop(int frame) {
    blendFrom_.clear();
    blendFrames_ = 0;
    playing_ = false;
    if (library_->clips.empty()) return;
    clip_ = library_->timeline;
    frame_ = frame;
    applyPose();
}

void Animator::stop() { playing_ = false; }

void Animator::advance() {
    if (!playing_) return;
    if (blendStep_ < blendFrames_) ++blendStep_;
    // With frames 10 to 12, a loop shows 10, 11, 12, 10 and posts its notice on the step back to
    // 10; a label played once posts it on reaching 12. A one-frame label goes straight to the
    // branches below.
    if (frame_ < last_) {
        ++frame_;
        if (frame_ == last_ && mode_ == Mode::Once) {
            playing_ = false;
            notifyComplete();
        }
    } else if (mode_ == Mode::Loop) {
        frame_ = first_;
        notifyComplete();
    } else {
        playing_ = false;
        notifyComplete();
    }
    applyPose();
}

void Animator::applyPose() {
    if (clip_ < 0 || static_cast<std::size_t>(clip_) >= library_->clips.size()) return;
    const AnimationClip& clip = library_->clips[static_cast<std::size_t>(clip_)];
    const float t = static_cast<float>(frame_ / library_->frameRate);
    const bool blending = blendFrames_ > 0 && blendStep_ < blendFrames_;
    // With 4 blend frames, k is 0 in play(), then 0.25, 0.5 and 0.75; the fourth advance() ends
    // the blend and shows the clip's own pose. The label's frames move on meanwhile.
    const float k = blending ? static_cast<float>(blendStep_) / static_cast<float>(blendFrames_) : 1.0f;
    for (const AnimationChannel& ch : clip.channels) {
        auto node = ch.target.lock();
        if (!node) continue;
        glm::vec4 v = ch.sample(t);
        const Pose* from = nullptr;
        if (blending) {
            auto it = blendFrom_.find(node.get());
            if (it != blendFrom_.end()) from = &it->second;
        }
        switch (ch.path) {
            case AnimationChannel::Path::Translation: {
                glm::vec3 p(v);
                node->setPosition(from ? glm::mix(from->t, p, k) : p);
                break;
            }
            case AnimationChannel::Path::Rotation: {
                glm::quat q = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
                node->setOrientation(from ? glm::slerp(from->r, q, k) : q);
                break;
            }
            case AnimationChannel::Path::Scale: {
                glm::vec3 s(v);
                node->setScale3(from ? glm::mix(from->s, s, k) : s);
                break;
            }
        }
    }
    if (!blending) blendFrom_.clear();
}

void Animator::notifyComplete() {
    EventLoop* loop = EventLoop::currentOrNull();
    if (!loop) return;
    std::weak_ptr<Object3D> weak = owner_.weak_from_this();
    // Copied, because another play() may change currentLabel_ before the posted task runs.
    std::string label = currentLabel_;
    loop->post([weak, label] {
        if (auto node = weak.lock()) node->dispatchEventWith(ANIMATION_COMPLETE, label);
    });
}

}  // namespace platform
