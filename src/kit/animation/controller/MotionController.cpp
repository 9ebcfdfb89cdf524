/*
 * Drives one rabbit mesh from a profile of data: it registers the profile's labels on the mesh,
 * plays them by name and chains them through a shared rule table. initialize() starts listening
 * for the end of an animation; onAnimationComplete() then looks up the current label's follow-up
 * and plays it through action(). Separately, update() runs the blinking, which action() suspends
 * for sleeping labels. Pulls, eyes and idle motions are answered from the profile, and a request
 * it marks as missing throws.
 */
#include "animation/controller/MotionController.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/runtime/Error.h"
#include "platform/scene3d/Animator.h"
#include "platform/scene3d/Model3D.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

// Blink timing: the next blink starts BLINK_MIN_INTERVAL + [0, BLINK_SPREAD) updates after one starts.
constexpr double BLINK_MIN_INTERVAL = 120;
constexpr double BLINK_SPREAD = 120;
// The open-eye offset every controller starts with.
constexpr float OPEN_EYES_U = 1.0f;
constexpr float OPEN_EYES_V = 1.0f;

// How action() plays a label and what onAnimationComplete() starts after it; sleep marks the
// labels during which update() does not blink.
struct LabelRule {
    bool loop;
    bool sleep;
    std::string followUp;  // empty: none, or the label holds its last frame
};

const std::map<std::string, LabelRule>& labelRules() {
    using M = MotionController;
    // A short start label leads into its loop: FALL_S plays once, then FALL_L repeats.
    // GOAL_LANDING runs through GOAL_LOOKBACK into RUN_QUADRUPED_L. A label needs a row here to be
    // played, since action() rejects the others.
    static const std::map<std::string, LabelRule> rules{
        {M::FALL_L, {true, false, ""}},
        {M::FALL_S, {false, false, M::FALL_L}},
        {M::JUMP_WATER, {false, false, M::JUMPUP_L}},
        {M::JUMPDOWN_L, {true, false, ""}},
        {M::JUMPDOWN_S, {false, false, M::JUMPDOWN_L}},
        {M::JUMPUP_L, {true, false, ""}},
        {M::JUMPUP_S, {false, false, M::JUMPUP_L}},
        {M::LANDING, {false, false, M::WAIT_L}},
        {M::PANIC, {false, false, M::WAIT_L}},
        {M::PESTLE, {false, false, ""}},
        {M::READY, {false, false, ""}},
        {M::READY_L, {true, false, ""}},
        {M::READY_TAIL, {false, false, ""}},
        {M::RUN_BIPED_L, {true, false, ""}},
        {M::RUN_QUADRUPED_L, {true, false, ""}},
        {M::SHAKEHEAD, {false, false, M::WAIT_L}},
        {M::TURN, {false, false, ""}},
        {M::WAIT_KYORO, {false, false, M::WAIT_L}},
        {M::WAIT_L, {true, false, ""}},
        {M::WAIT_LOOKBACK, {false, false, M::WAIT_L}},
        {M::WAIT_SCRATCH, {false, false, M::WAIT_L}},
        {M::WAIT_SLEEP_E, {false, true, M::WAIT_L}},
        {M::WAIT_SLEEP_L, {true, true, ""}},
        {M::WAIT_SLEEP_S, {false, true, M::WAIT_SLEEP_L}},
        {M::WAIT_EAR, {false, false, M::WAIT_L}},
        {M::WAIT_DIZZY_E, {false, true, M::WAIT_L}},
        {M::WAIT_DIZZY_L, {true, true, ""}},
        {M::WAIT_DIZZY_S, {false, true, M::WAIT_DIZZY_L}},
        {M::GOAL_LANDING, {false, false, M::GOAL_LOOKBACK}},
        {M::GOAL_LOOKBACK, {false, false, M::RUN_QUADRUPED_L}},
    };
    return rules;
}

platform::Error controllerError(const platform::Model3D& model, const std::string& what) {
    return platform::Error::named("Model3DError", "[MotionController] " + model.assetName() + ": " + what);
}

}  // namespace

// One entry is used per update, 0 for closed eyes and 1 for open: here six updates closed, then
// open.
const std::vector<int> MotionController::MEPACHI_SINGLE{0, 0, 0, 0, 0, 0, 1};
// Closed for six updates, open for six, closed for six, then open.
const std::vector<int> MotionController::MEPACHI_DOUBLE{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1};
// Entries are picked with equal weight, so three blinks in four are single.
const std::vector<const std::vector<int>*> MotionController::TASKS{&MEPACHI_SINGLE, &MEPACHI_SINGLE, &MEPACHI_SINGLE,
                                                                  &MEPACHI_DOUBLE};

// Pose, eyes and idle motions stay at their defaults; with no idle motions listed, this class's
// playWaitMotion() throws.
MotionController::MotionController(std::shared_ptr<platform::Model3D> model, const std::string& meshName,
                                   std::vector<LabelRange> labels)
    : MotionController(std::move(model), Profile{meshName, std::move(labels), {}, {}, {}, {}, {}}) {}

// The labels are moved out before the rest of the profile, which needs _labels declared ahead of
// _profile in the class. The other way round, _labels would be taken from an already emptied
// profile.
MotionController::MotionController(std::shared_ptr<platform::Model3D> model, Profile profile)
    : _model(std::move(model)), _labels(std::move(profile.labels)), _profile(std::move(profile)) {
    // Read from the member, since the parameter has been moved from.
    const std::string meshName = _profile.meshName;
    if (!_model) throw std::invalid_argument("[MotionController] no model");
    platform::Mesh3D& mesh = _model->requireMesh(meshName);
    _usagi = std::static_pointer_cast<platform::Mesh3D>(mesh.shared_from_this());
    platform::Material3D& material = _usagi->requireMaterial(MATERIAL_NAME);
    // requireMaterial() gives a reference; this finds the mesh's own pointer to the same material
    // for the controller to keep.
    for (const auto& m : _usagi->materials())
        if (m.get() == &material) _shader = m;
    _colorFilter = &_shader->colorTintFilter();
    _textureMapFilter = _shader->textureMapFilter();
    if (!_textureMapFilter)
        throw controllerError(*_model, std::string("the material \"") + MATERIAL_NAME + "\" of the mesh \"" + meshName +
                                           "\" has no texture for the eyes");
    // Must follow the texture check, as it writes through _textureMapFilter.
    setEyeOffset(OPEN_EYES_U, OPEN_EYES_V);
    initializeLabel3d();
}

MotionController::~MotionController() {
    // The mesh outlives a controller that was never disposed only through other holders of the
    // model; it must not call back into a destroyed controller.
    if (_listenerId != 0) _usagi->removeEventListener(_listenerId);
}

void MotionController::initializeLabel3d() {
    for (const LabelRange& l : _labels) _usagi->addLabel(l.name, l.first, l.last);
}

const MotionController::LabelRange* MotionController::labelRange(const std::string& name) const {
    for (const LabelRange& l : _labels)
        if (name == l.name) return &l;
    return nullptr;
}

void MotionController::initialize() {
    // A second listener would run the follow-up twice, and its id would overwrite the first, which
    // could then not be removed.
    if (_listenerId != 0) return;
    _listenerId = _usagi->addEventListener(platform::Animator::ANIMATION_COMPLETE,
                                           [this](platform::Event&) { onAnimationComplete(); });
}

void MotionController::dispose() {
    if (_listenerId != 0) {
        _usagi->removeEventListener(_listenerId);
        // Zeroing the id lets initialize() register again and keeps the destructor from removing
        // the listener twice.
        _listenerId = 0;
    }
    _model->stopAnimation(true);
}

void MotionController::setRotation(double value) {
    // Wraps the yaw into the range from -180 up to but not including 180. A value 270 above
    // REST_FACING gives fmod(450, 360) = 90, so -90; one 270 below gives -90, raised to 270, so
    // 90.
    double yaw = std::fmod(value - REST_FACING + 180.0, 360.0);
    if (yaw < 0) yaw += 360.0;
    yaw -= 180.0;
    _model->setRotation(glm::vec3(0.0f, static_cast<float>(yaw), 0.0f));
}

void MotionController::action(const std::string& act, int blendFrames) {
    const auto& rules = labelRules();
    auto it = rules.find(act);
    // Thrown before anything changes, so the label being played and the blink state stay as they
    // were.
    if (it == rules.end()) throw std::logic_error("Unexpected act : " + act);
    _slept = it->second.sleep;
    _usagi->playLabel(act, it->second.loop, blendFrames);
}

void MotionController::onAnimationComplete() {
    // Notices come a turn late: what follows is decided by the label current now.
    const std::string current = _usagi->currentLabel();
    if (current.empty()) return;
    auto it = labelRules().find(current);
    // Labels with no follow-up, such as READY, start nothing here.
    if (it == labelRules().end() || it->second.followUp.empty()) return;
    // Turned before the follow-up starts, so that GOAL_LOOKBACK plays from the rest facing.
    if (current == GOAL_LANDING) setRotation(REST_FACING);
    action(it->second.followUp);
}

void MotionController::grappleHelper(double rate, const std::string& readyTail) {
    const LabelRange* tail = labelRange(readyTail);
    // A model without the label ignores the pull.
    if (!tail) return;
    // A rate that is not a number (a zero-length pull divided by zero) shows the rest pose rather
    // than an undefined frame.
    rate = std::isnan(rate) ? 0.0 : std::clamp(rate, 0.0, 1.0);
    // For a tail of 450 to 570, a rate of 0.5 gives frame 510; the cap below keeps a full pull
    // within the label.
    int frame = tail->first + static_cast<int>(std::floor(rate * tail->length()));
    _usagi->gotoFrame(std::min(frame, tail->last));
}

void MotionController::setColor(std::uint32_t argb) { _colorFilter->setArgb(argb); }

void MotionController::update() {
    // Sleep holds both the countdown and a blink under way; they go on from the same point once a
    // waking label is played.
    if (_slept) return;
    if (--_mepachiInterval < 0) {
        // A random value of 0.5 sets the count to 180, and the next blink starts when it falls
        // below zero. The longest list has 19 entries and the count is at least 120, so one blink
        // is over before the next begins.
        _mepachiInterval = static_cast<std::int32_t>(std::floor(MathEx::random() * BLINK_SPREAD + BLINK_MIN_INTERVAL));
        _currentIndex = 0;
        auto pick = static_cast<std::size_t>(std::floor(MathEx::random() * static_cast<double>(TASKS.size())));
        // min: a random source that ever gave 1 must not read past the end.
        _mepachiTask = TASKS[std::min(pick, TASKS.size() - 1)];
    }
    if (_mepachiTask) {
        if (static_cast<std::size_t>(_currentIndex) >= _mepachiTask->size()) {
            // Reached one update after the last entry, which left the eyes open.
            _mepachiTask = nullptr;
        } else if ((*_mepachiTask)[static_cast<std::size_t>(_currentIndex)] == 1) {
            openEyes();
        } else {
            closeEyes();
        }
        ++_currentIndex;
    }
}

void MotionController::setEyeOffset(float u, float v) { _textureMapFilter->setUvOffset(u, v); }

// Carries the current vertical offset over, as the filter takes both values at once.
void MotionController::setEyeOffsetX(float u) { _textureMapFilter->setUvOffset(u, _textureMapFilter->uvOffset().y); }

void MotionController::playOneOf(const std::vector<const char*>& acts) {
    if (acts.empty()) return;
    auto pick = static_cast<std::size_t>(std::floor(MathEx::random() * static_cast<double>(acts.size())));
    action(acts[std::min(pick, acts.size() - 1)]);
}

void MotionController::abstractMethod() { throw std::logic_error("Abstract method"); }

void MotionController::showEyes(const EyePicture& picture) {
    switch (picture.kind) {
        // No return is needed after this call: abstractMethod() throws, so the next case is not
        // entered.
        case EyePicture::Kind::Missing: abstractMethod();
        case EyePicture::Kind::Unchanged: return;
        case EyePicture::Kind::OffsetX: setEyeOffsetX(picture.u); return;
        case EyePicture::Kind::OffsetXY: setEyeOffset(picture.u, picture.v); return;
    }
}

void MotionController::grapple(double rate) {
    switch (_profile.pose.kind) {
        case Pose::Kind::Missing: abstractMethod();
        case Pose::Kind::Still: return;
        case Pose::Kind::Label: grappleHelper(rate, _profile.pose.label); return;
    }
}

void MotionController::closeEyes() { showEyes(_profile.closedEyes); }

void MotionController::openEyes() { showEyes(_profile.openEyes); }

void MotionController::dizzyEyes() { showEyes(_profile.dizzyEyes); }

void MotionController::playWaitMotion() {
    // Checked here because playOneOf() would pass over an empty list in silence.
    if (_profile.waitMotions.empty()) abstractMethod();
    playOneOf(_profile.waitMotions);
}

}  // namespace rabbit
