/*
 * Checks frame stepping, labels, blending and completion notices of the animator, then the scene
 * and mesh calls that drive several animators at once, the transforms of scene nodes, and the
 * sampling of key channels. Most cases share a fixture that parses a two-bone model, steps its
 * animator one update at a time and reads the pose back as one bend angle. Notices are delivered
 * by the loop, so a case has to drain it before looking at them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Animator.h"
#include "platform/scene3d/ModelLoader3D.h"
#include "platform/scene3d/Scene3D.h"
#include "support/ModelFixtures.h"

using namespace platform;

namespace {

// Members are initialised in the order they are declared: `mesh` refers into `model`, and `anim`
// into `mesh`. Both references are usable only while the model lives.
struct AnimatorTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::shared_ptr<Model3D> model = ModelLoader3D::parse(testsupport::twoBoneModelZip(), "USAGI_TEST");
    Mesh3D& mesh = model->requireMesh("mesh");
    Animator& anim = *mesh.animator();
    std::vector<std::string> notices;

    void SetUp() override {
        // The event carries the name of the label that completed, so the list shows both how many
        // notices came and for which labels.
        mesh.addEventListener(Animator::ANIMATION_COMPLETE, [this](Event& e) {
            notices.push_back(*e.dataAs<std::string>());
        });
    }

    // How far the top half is bent, in degrees (0 upright, 90 lying along +x).
    double bend() const {
        // The tip is the point 50 above the upper joint in that joint's own space. Upright it
        // stands at (0, 100), and bent fully it lies at (50, 50). Taking 50 from y measures the
        // angle from the joint: atan2(0, 50) is 0 degrees and atan2(50, 0) is 90.
        glm::vec3 tip = glm::vec3(model->getChildByName("upper")->worldMatrix() * glm::vec4(0, 50, 0, 1));
        return glm::degrees(std::atan2(tip.x, tip.y - 50));
    }

    // Records the frame after each update, so the starting frame is not in the list. Some cases
    // call it just to step the animator.
    std::vector<int> framesOver(int updates) {
        std::vector<int> frames;
        for (int i = 0; i < updates; ++i) {
            anim.advance();
            frames.push_back(anim.currentFrame());
        }
        return frames;
    }
};

TEST_F(AnimatorTest, ALoopStartsAgainAndAOnceLabelHoldsItsLastFrame) {
    ASSERT_TRUE(anim.play("tip", Animator::Mode::Loop));
    EXPECT_EQ(anim.currentFrame(), 30);
    EXPECT_EQ(framesOver(5), (std::vector<int>{31, 30, 31, 30, 31}));
    EXPECT_TRUE(anim.isPlaying());

    ASSERT_TRUE(anim.play("bend", Animator::Mode::Once));
    EXPECT_NEAR(bend(), 0, 1e-3);
    // The label starts at frame 0, so 59 updates reach frame 59 and it still plays. The 60th
    // reaches the last frame, 60, and stops it there.
    framesOver(59);
    EXPECT_TRUE(anim.isPlaying());
    framesOver(1);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(anim.currentFrame(), 60);
    EXPECT_EQ(framesOver(3), (std::vector<int>{60, 60, 60}));
    EXPECT_NEAR(bend(), 90, 1e-3);
    EXPECT_EQ(anim.currentLabel(), "bend");
}

TEST_F(AnimatorTest, CompletionNoticesComeOnALaterTurnAtEachRestartAndAtTheEndOfAOnceLabel) {
    anim.play("tip", Animator::Mode::Loop);
    anim.advance();  // 31
    anim.advance();  // back to 30: the loop starts again
    EXPECT_TRUE(notices.empty()) << "never during the update";
    loop.drain();
    EXPECT_EQ(notices, (std::vector<std::string>{"tip"}));
    // Two more updates go to 31 and back to 30, which is one more restart and so one more notice.
    anim.advance();
    anim.advance();
    loop.drain();
    EXPECT_EQ(notices.size(), 2u);

    notices.clear();
    anim.play("still", Animator::Mode::Once);  // one frame: ends on the first update
    anim.advance();
    // An update after the end must not send the notice a second time.
    anim.advance();
    loop.drain();
    EXPECT_EQ(notices, (std::vector<std::string>{"still"}));

    // A notice whose mesh was freed in the meantime goes nowhere.
    notices.clear();
    anim.play("still", Animator::Mode::Once);
    anim.advance();
    std::weak_ptr<Object3D> weak = mesh.shared_from_this();
    // The notice is already queued when the model goes. From here on `mesh` and `anim` must not be
    // used; `notices` belongs to the fixture and stays valid.
    model->dispose();
    model.reset();
    loop.drain();
    EXPECT_TRUE(notices.empty());
}

TEST_F(AnimatorTest, BlendingGoesFromThePoseOfTheMomentIntoTheLabelOverNFrames) {
    anim.gotoAndStop(0);
    ASSERT_NEAR(bend(), 0, 1e-3);
    // "unbend" starts at frame 60 with 90 degrees and loses 1.5 degrees a frame. The blend starts
    // from the 0 degrees of frame 0, so five updates give half of 82.5, and ten reach frame 70 at
    // its full 75.
    ASSERT_TRUE(anim.play("unbend", Animator::Mode::Once, 10));
    EXPECT_NEAR(bend(), 0, 1e-3) << "a blend starts from where the model stood";
    for (int i = 0; i < 5; ++i) anim.advance();
    // Half way: the label is at frame 65 (82.5 degrees), the blend at one half.
    EXPECT_NEAR(bend(), 82.5 / 2, 1e-2);
    for (int i = 0; i < 5; ++i) anim.advance();
    EXPECT_NEAR(bend(), 75, 1e-2) << "after n frames the label alone";
    anim.advance();
    EXPECT_NEAR(bend(), 73.5, 1e-2);

    anim.gotoAndStop(0);
    anim.play("unbend", Animator::Mode::Once, 0);
    EXPECT_NEAR(bend(), 90, 1e-3) << "no blend is a cut";
}

TEST_F(AnimatorTest, UnknownLabelsAreIgnoredAndGotoKeepsTheLabel) {
    anim.play("bend", Animator::Mode::Loop);
    anim.advance();
    // A refused label returns false and leaves the current one untouched: the frame goes on from 1
    // to 2 below.
    EXPECT_FALSE(anim.play("wait_sleep_s", Animator::Mode::Once));
    EXPECT_EQ(anim.currentLabel(), "bend");
    EXPECT_TRUE(anim.isPlaying());
    anim.advance();
    EXPECT_EQ(anim.currentFrame(), 2) << "what was playing goes on";

    anim.gotoAndStop(45);
    EXPECT_EQ(anim.currentLabel(), "bend");
    EXPECT_FALSE(anim.isPlaying());
    // "bend" gains 90 degrees in 60 frames, so frame 45 stands at 45 * 1.5 = 67.5.
    EXPECT_NEAR(bend(), 67.5, 1e-2);
    anim.advance();
    EXPECT_EQ(anim.currentFrame(), 45);

    anim.addLabel("ready_tail", 100, 110);
    EXPECT_TRUE(anim.play("ready_tail", Animator::Mode::Once));
    // play() poses the model at once, without an update. Frame 100 is 40 frames into the
    // unbending: 90 - 40 * 1.5 = 30.
    EXPECT_NEAR(bend(), 30, 1e-2);
}

TEST_F(AnimatorTest, TheSceneStepsEveryAnimationOneFrameAndStopsThemRecursively) {
    Scene3D scene;
    EXPECT_EQ(scene.frameRate(), Scene3D::DEFAULT_FRAME_RATE);
    auto group = std::make_shared<Object3D>("group");
    auto other = ModelLoader3D::parse(testsupport::twoBoneModelZip(), "USAGI_OTHER");
    group->addChild(model);
    group->addChild(other);
    scene.addChild(group);
    scene.addChild(ModelLoader3D::parse(testsupport::twoBoneModelZip(), "USAGI_THIRD"));
    EXPECT_EQ(scene.frameRate(), 60) << "the first model that states a rate sets the scene's";
    Animator& second = *other->requireMesh("mesh").animator();
    anim.play("bend", Animator::Mode::Loop);
    second.play("unbend", Animator::Mode::Loop);
    scene.update();
    // Both models hang below `group`, not directly in the scene, so the step has to go down the
    // tree. Two updates take "bend" from 0 to 2 and "unbend" from 60 to 62.
    scene.update();
    EXPECT_EQ(anim.currentFrame(), 2);
    EXPECT_EQ(second.currentFrame(), 62);
    group->stopAnimation();
    scene.update();
    EXPECT_EQ(anim.currentFrame(), 2);
    EXPECT_EQ(second.currentFrame(), 62);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FALSE(second.isPlaying());
    // A label played after the stop runs again.
    anim.play("bend", Animator::Mode::Loop);
    scene.update();
    EXPECT_EQ(anim.currentFrame(), 1);
}

TEST_F(AnimatorTest, TheMeshLevelCallsPlayOnTheMeshAndItsChildren) {
    // A second animated model hung under the mesh plays along.
    auto rider = ModelLoader3D::parse(testsupport::twoBoneModelZip(), "USAGI_RIDER");
    Animator& riderAnim = *rider->requireMesh("mesh").animator();
    mesh.addChild(rider);
    // The second argument says whether to loop; false shows up as mode Once on the rider below.
    EXPECT_TRUE(mesh.playLabel("bend", false));
    EXPECT_EQ(mesh.currentLabel(), "bend");
    EXPECT_EQ(riderAnim.currentLabel(), "bend");
    EXPECT_EQ(riderAnim.mode(), Animator::Mode::Once);
    EXPECT_FALSE(mesh.playLabel("no_such_label", true));
    EXPECT_EQ(mesh.currentLabel(), "bend");
    mesh.addLabel("late", 10, 20);
    // The call succeeds although the rider does not know the label. The rider keeps "bend" and is
    // not stopped by it.
    EXPECT_TRUE(mesh.playLabel("late", true));
    EXPECT_EQ(riderAnim.currentLabel(), "bend") << "a label only the mesh has";
    // Moves both animators to the frame and stops the mesh's own, while the label last played
    // stays current.
    mesh.gotoFrame(60);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(riderAnim.currentFrame(), 60);
    EXPECT_EQ(mesh.currentLabel(), "late");
    EXPECT_EQ(model->currentLabel(), "") << "the root has no animator of its own";
}

TEST(Object3DTest, EulerDegreesUniformScaleAndATurnAboutTheForwardAxis) {
    auto node = std::make_shared<Object3D>("n");
    node->setPosition({5, 6, 7});
    node->setScale(2);
    node->setRotation({0, 90, 0});
    // A w of 0 leaves the position out, so this is a pure direction. It still carries the scale,
    // hence a length of 2 and not 1.
    glm::vec3 forward = glm::vec3(node->worldMatrix() * glm::vec4(0, 0, 1, 0));
    EXPECT_NEAR(forward.x, 2, 1e-5) << "yaw 90 turns the front (+z) to +x";
    EXPECT_NEAR(forward.z, 0, 1e-5);
    EXPECT_EQ(node->rotation(), glm::vec3(0, 90, 0));
    EXPECT_EQ(node->position(), glm::vec3(5, 6, 7));
    node->roll(18);
    forward = glm::vec3(node->worldMatrix() * glm::vec4(0, 0, 1, 0));
    EXPECT_NEAR(forward.x, 2, 1e-5) << "rolling keeps the forward axis";
    // Dividing by the scale of 2 gives a unit vector, whose height after an 18 degree roll is cos
    // 18. The sign is dropped, so the check holds for either vertical direction.
    glm::vec3 up = glm::vec3(node->worldMatrix() * glm::vec4(0, 1, 0, 0)) / 2.0f;
    EXPECT_NEAR(std::abs(up.y), std::cos(glm::radians(18.0f)), 1e-5);
    // The angles read back describe the same orientation.
    auto copy = std::make_shared<Object3D>();
    copy->setRotation(node->rotation());
    // A quaternion and its negative are the same turn, so the absolute dot product is compared: 1
    // means equal orientations.
    EXPECT_LT(1 - std::abs(glm::dot(copy->orientation(), node->orientation())), 1e-6);
    node->setRotation({0, -52, 0});
    EXPECT_NEAR(node->rotation().y, -52, 1e-5);
    // Visibility goes down the tree.
    auto child = std::make_shared<Object3D>("c");
    node->addChild(child);
    node->hide();
    EXPECT_TRUE(child->visible());
    EXPECT_FALSE(child->visibleInTree());
    node->show();
    EXPECT_TRUE(child->visibleInTree());
    EXPECT_EQ(node->getChildByName("c"), child.get());
    EXPECT_EQ(child->parent(), node.get());
    node->dispose();
    // The test's own pointer keeps the child alive, so it can be seen that disposing the parent
    // also disposed and unlinked the child.
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(child->disposed());
}

}  // namespace

// Channels made by code are not checked like loaded ones: whatever their keys hold (a time that is
// not a number, keys out of order, fewer values than times), sampling stays on the keys it has.
TEST(AnimationChannelTest, SamplingNeverLeavesTheKeys) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<float> times;
        // How many values the channel gets, kept apart from `times` so that the two can disagree.
        std::size_t values;
        float t;
    };
    const Case cases[] = {
        {"a time that is not a number", {0.0f, 0.5f, 1.0f}, 3, nan},
        {"a key time that is not a number", {0.0f, nan, 1.0f}, 3, 0.25f},
        {"the first key time not a number", {nan, 0.5f, 1.0f}, 3, 0.75f},
        {"the last key time not a number", {0.0f, 0.5f, nan}, 3, 0.75f},
        {"keys out of order", {1.0f, 0.0f, 2.0f, 0.5f}, 4, 0.75f},
        {"fewer values than times", {0.0f, 0.5f, 1.0f}, 2, 0.9f},
        {"one key", {0.5f}, 1, 0.9f},
    };
    for (const Case& c : cases) {
        AnimationChannel ch;
        ch.times = c.times;
        // Each value's x is its own index, so a result shows which keys it came from. With three
        // times but two values, t = 0.9 falls between the second and third time, yet x must not
        // pass 1.
        for (std::size_t i = 0; i < c.values; ++i) ch.values.emplace_back(float(i), 0.0f, 0.0f, 0.0f);
        // A value between two of the keys given: x between the first and the last key's.
        const glm::vec4 v = ch.sample(c.t);
        // Comparisons with NaN are false, so this check and the next also fail when a bad key time
        // leaks into the result.
        EXPECT_GE(v.x, 0.0f) << c.name;
        EXPECT_LE(v.x, float(c.values - 1)) << c.name;
        ch.interpolation = AnimationChannel::Interpolation::Step;
        EXPECT_LE(ch.sample(c.t).x, float(c.values - 1)) << c.name;
    }
}
