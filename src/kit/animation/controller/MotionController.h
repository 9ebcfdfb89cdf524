// MotionController: drives one loaded rabbit model: its animation labels (with the follow-up labels
// the controller plays by itself), facing, tint, pull-back pose, eyes and blink.
//
// Every rabbit model file gets one controller, shared by whoever shows that model, one holder at a
// time. The subclasses (one per character model) give the frame ranges of their labels at
// construction and supply the pose, the eyes and the idle motions; what a subclass does not
// supply fails with the programming error "Abstract method".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/DecodedModel.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {
class ColorTintFilter;
class Material3D;
class Mesh3D;
class Model3D;
class TextureMapFilter;
}  // namespace platform

namespace rabbit {

class MotionController : public DecodedModel {
public:
    // The material every rabbit model's mesh must carry.
    static constexpr const char* MATERIAL_NAME = "usagi-material";

    static constexpr const char* FALL_L = "fall_l";
    static constexpr const char* FALL_S = "fall_s";
    static constexpr const char* JUMP_WATER = "jumpwater";
    static constexpr const char* JUMPDOWN_L = "jumpdown_l";
    static constexpr const char* JUMPDOWN_S = "jumpdown_s";
    static constexpr const char* JUMPUP_L = "jumpup_l";
    static constexpr const char* JUMPUP_S = "jumpup_s";
    static constexpr const char* LANDING = "landing";
    static constexpr const char* PANIC = "panic";
    static constexpr const char* PESTLE = "pestle";
    static constexpr const char* READY = "ready";
    static constexpr const char* READY_L = "ready_l";
    static constexpr const char* READY_TAIL = "ready_tail";
    static constexpr const char* RUN_BIPED_L = "run_biped_l";
    static constexpr const char* RUN_QUADRUPED_L = "run_quadruped_l";
    static constexpr const char* SHAKEHEAD = "shakehead";
    static constexpr const char* TURN = "turn";
    static constexpr const char* WAIT_KYORO = "wait_kyoro";
    static constexpr const char* WAIT_L = "wait_l";
    static constexpr const char* WAIT_LOOKBACK = "wait_lookback";
    static constexpr const char* WAIT_SCRATCH = "wait_scratch";
    static constexpr const char* WAIT_SLEEP_E = "wait_sleep_e";
    static constexpr const char* WAIT_SLEEP_L = "wait_sleep_l";
    static constexpr const char* WAIT_SLEEP_S = "wait_sleep_s";
    static constexpr const char* WAIT_EAR = "wait_ear";
    static constexpr const char* WAIT_DIZZY_E = "wait_dizzy_e";
    static constexpr const char* WAIT_DIZZY_L = "wait_dizzy_l";
    static constexpr const char* WAIT_DIZZY_S = "wait_dizzy_s";
    static constexpr const char* BALLOON = "wait_l";
    static constexpr const char* GOAL_LANDING = "goal_landing";
    static constexpr const char* GOAL_LOOKBACK = "goal_lookback";

    // Frames from the first to the last frame of the plain rabbit's sleep and dizzy transitions;
    // holders count their steps with them.
    static constexpr int WAIT_SLEEP_S_LENGTH = 170;
    static constexpr int WAIT_SLEEP_E_LENGTH = 116;
    static constexpr int WAIT_DIZZY_S_LENGTH = 84;
    static constexpr int WAIT_DIZZY_E_LENGTH = 132;

    // The facing value that gives the model's rest facing (yaw 0).
    static constexpr double REST_FACING = 64;

    // Blink patterns: 0 closed eyes, 1 open eyes.
    static const std::vector<int> MEPACHI_SINGLE;
    static const std::vector<int> MEPACHI_DOUBLE;
    static const std::vector<const std::vector<int>*> TASKS;

    // A label of a model's animation timeline: first to last frame, both included.
    struct LabelRange {
        const char* name;
        int first;
        int last;
        int length() const { return last - first + 1; }
    };

    // What a model without one of these does: Missing fails with "Abstract method".
    struct Pose {
        enum class Kind { Missing, Still, Label };
        Kind kind = Kind::Missing;
        const char* label = nullptr;
        // No pull-back pose: the model keeps playing what it plays.
        static Pose still() { return {Kind::Still, nullptr}; }
        // The pose is the frame of this label that the pull rate picks.
        static Pose fromLabel(const char* name) { return {Kind::Label, name}; }
    };
    struct EyePicture {
        enum class Kind { Missing, Unchanged, OffsetX, OffsetXY };
        Kind kind = Kind::Missing;
        float u = 0, v = 0;
        // A form whose eyes never change.
        static EyePicture unchanged() { return {Kind::Unchanged, 0, 0}; }
        // The texture-map UV offset that shows the picture: only u, or both.
        static EyePicture offsetX(float u) { return {Kind::OffsetX, u, 0}; }
        static EyePicture offset(float u, float v) { return {Kind::OffsetXY, u, v}; }
    };
    // What tells one model's controller from another, as data: the mesh, the label table, the
    // pull-back pose, the three eye pictures and the idle motions (none: playWaitMotion is missing).
    struct Profile {
        std::string meshName = "mesh";
        std::vector<LabelRange> labels;
        Pose pose;
        EyePicture openEyes, closedEyes, dizzyEyes;
        std::vector<const char*> waitMotions;
    };

    ~MotionController() override;
    MotionController(const MotionController&) = delete;
    MotionController& operator=(const MotionController&) = delete;

    const std::shared_ptr<platform::Model3D>& model() const { return _model; }
    const std::shared_ptr<platform::Mesh3D>& usagi() const { return _usagi; }
    const std::shared_ptr<platform::Material3D>& shader() const { return _shader; }

    // Starts listening for the mesh's animation-complete notices (follow-up labels work only
    // while listening); a second call while listening changes nothing.
    virtual void initialize();
    // Stops listening, then stops the animation of the model and all its children. Frees
    // nothing: initialize may start the same controller again.
    void dispose() override;
    bool listening() const { return _listenerId != 0; }

    // The facing: the model turns to (value - 64) degrees about the vertical axis, normalised into
    // [-180, 180), and 0 about the other two; its position and scale stay.
    virtual void setRotation(double value);
    // Plays a label of the table from its first frame, looped or once as the table says, blending
    // over blendFrames (0: a cut). A label outside the table is a programming error; a label the
    // model lacks plays nothing, though it still sets or clears the sleep flag.
    virtual void action(const std::string& act, int blendFrames = 0);
    // The pull-back pose for a pull rate from 0 to 1.
    virtual void grapple(double rate);
    // The tint, as 0xAARRGGBB.
    virtual void setColor(std::uint32_t argb);
    virtual void closeEyes();
    virtual void openEyes();
    virtual void dizzyEyes();
    // Plays one idle motion picked at random.
    virtual void playWaitMotion();
    // One step of the blink; holders call it once per step of their own clock.
    virtual void update();

    // Whether the last label started through action is a sleep or dizzy label (the blink waits).
    bool slept() const { return _slept; }
    // The frame range of a label registered by this controller, or null.
    const LabelRange* labelRange(const std::string& name) const;
    const std::vector<LabelRange>& labels() const { return _labels; }

protected:
    // Takes the mesh `meshName` of the model and its material "usagi-material" (an error naming
    // the model when either is missing), shows the open eyes and registers `labels` on the mesh.
    // Pose, eyes and idle motions are missing: the subclass supplies them.
    MotionController(std::shared_ptr<platform::Model3D> model, const std::string& meshName, std::vector<LabelRange> labels);
    // The same for a model described by its profile: pose, eyes and idle motions come from it.
    MotionController(std::shared_ptr<platform::Model3D> model, Profile profile);

    // Registers the subclass's labels on the mesh (construction does it).
    void initializeLabel3d();
    // Shows the frame of `readyTail` that `rate` (clamped into [0, 1]) picks, and stops there.
    void grappleHelper(double rate, const std::string& readyTail);
    // The eye picture: the texture-map UV offset, both coordinates or only x.
    void setEyeOffset(float u, float v);
    void setEyeOffsetX(float u);
    // Plays one of the labels, picked with equal chances, without a blend.
    void playOneOf(const std::vector<const char*>& acts);
    // Programming error of an operation a subclass does not supply.
    [[noreturn]] static void abstractMethod();

    std::shared_ptr<platform::Model3D> _model;
    std::shared_ptr<platform::Mesh3D> _usagi;
    std::shared_ptr<platform::Material3D> _shader;
    platform::ColorTintFilter* _colorFilter = nullptr;       // owned by _shader
    platform::TextureMapFilter* _textureMapFilter = nullptr;  // owned by _shader

private:
    void onAnimationComplete();
    void showEyes(const EyePicture& picture);

    std::vector<LabelRange> _labels;
    Profile _profile;
    bool _slept = false;
    std::int32_t _mepachiInterval = 0;
    std::int32_t _currentIndex = 0;
    const std::vector<int>* _mepachiTask = nullptr;
    platform::EventDispatcher::ListenerId _listenerId = 0;
};

}  // namespace rabbit
