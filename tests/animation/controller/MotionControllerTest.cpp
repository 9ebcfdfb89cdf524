/*
 * Plays motion controllers frame by frame on generated rabbit models and checks the animation
 * label, frame, play mode and eye texture offset that result. The fixture owns a manual event loop
 * and one controller. Updating the model advances the animation and queues a notice when a label
 * ends, and draining the loop delivers that notice, upon which a listening controller may start a
 * follow-up label. Follow-ups therefore need initialize() first and a drain after the updates, and
 * dispose() ends them. Later tests put other controller classes into the same fixture member, so
 * the helpers read whichever controller is current, and blink and idle choices are fixed by
 * scripted random draws.
 */
#include "animation/controller/MotionController.h"

#include <cmath>
#include <deque>
#include <stdexcept>

#include <gtest/gtest.h>

#include "animation/controller/IsobeBalloonController.h"
#include "animation/controller/IsobeController.h"
#include "animation/controller/KashiwaController.h"
#include "animation/controller/KinakoController.h"
#include "animation/controller/MotionControllerFactory.h"
#include "animation/controller/NormalController.h"
#include "animation/controller/TsukimiController.h"
#include "core/ApplicationContext.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/scene3d/Animator.h"
#include "platform/scene3d/Model3D.h"
#include "platform/scene3d/ModelLoader3D.h"
#include "support/ModelFixtures.h"
#include "tools/modelzip/ModelZipBuilder.h"
#include "utils/MathEx.h"

namespace rabbit {
namespace {

std::shared_ptr<platform::Model3D> rabbitModel(const std::string& asset = "USAGI_0001",
                                               const std::function<void(tools::ModelSource&)>& mutate = {}) {
    return testsupport::labelledRabbitModel(asset, mutate);
}

// Replays fixed draws in place of the random source.
class ScriptedRandom {
public:
    // The installed function captures this object and reads its deque, so the object has to stay
    // alive for as long as draws are made.
    explicit ScriptedRandom(std::initializer_list<double> values) : values_(values) {
        MathEx::setRandomSource([this] {
            if (values_.empty()) return 0.0;
            double v = values_.front();
            // The last value is not popped and so repeats: {0.5, 0.99} yields 0.5, 0.99, 0.99 and
            // so on. A test needs to list just the draws that differ.
            if (values_.size() > 1) values_.pop_front();
            return v;
        });
    }
    // Runs before the deque is destroyed, so the global source does not keep a function pointing
    // into a dead object.
    ~ScriptedRandom() { MathEx::setRandomSource({}); }
    // Drops whatever draws were left, including a repeating last one. The installed function reads
    // the same deque, so it needs no new registration.
    void set(std::initializer_list<double> values) { values_ = values; }

private:
    std::deque<double> values_;
};

class MotionControllerTest : public ::testing::Test {
protected:
    // One frame of the 3D scene, then the turn that delivers its notices.
    void frames(int n) {
        // Draining inside the loop matters: a follow-up started by the notice of one frame is
        // already the playing label in the next update. Draining once after all updates would let
        // the ended label stand still meanwhile.
        for (int i = 0; i < n; ++i) {
            controller->model()->update();
            loop.drain();
        }
    }
    // Goes through the controller on each call, so it follows a test that assigns another
    // controller, and it can't be used once the controller has been reset.
    const platform::Animator& animator() const { return *controller->usagi()->animator(); }
    glm::vec2 eyes() const { return controller->shader()->textureMapFilter()->uvOffset(); }

    // Declared before the controller, so the loop exists while the model and controller are built
    // and is destroyed after the fixture has let go of them.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    std::shared_ptr<MotionController> controller = std::make_shared<NormalController>(rabbitModel());
};

TEST_F(MotionControllerTest, ConstructionTakesMeshMaterialAndStartsWithOpenEyes) {
    EXPECT_EQ(controller->usagi()->name(), "mesh");
    EXPECT_EQ(controller->shader()->name(), "usagi-material");
    EXPECT_EQ(eyes(), glm::vec2(1, 1));
    // The labels are on the mesh before anyone plays them.
    const platform::Animator::Label* tail = animator().label("ready_tail");
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->first, 300);
    EXPECT_EQ(tail->last, 420);
}

TEST_F(MotionControllerTest, AModelWithoutTheMeshOrTheMaterialGetsNoController) {
    // One way to spoil the model source, with the texts the resulting error has to contain: the
    // asset's name and the part that was looked for.
    struct Case {
        const char* what;
        std::function<void(tools::ModelSource&)> mutate;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"no mesh", [](tools::ModelSource& s) { s.meshes[0].name = "body"; }, {"USAGI_0011", "mesh"}},
        {"no material",
         [](tools::ModelSource& s) {
             // Renamed on both sides, so the mesh still refers to a material that exists and the
             // missing name is the one reason left for the failure.
             s.materials[0].name = "other";
             s.meshes[0].material = "other";
         },
         {"USAGI_0011", "usagi-material"}},
        {"no eye texture", [](tools::ModelSource& s) { s.materials[0].texture.clear(); }, {"USAGI_0011", "usagi-material"}},
    };
    for (const Case& c : cases) {
        auto model = rabbitModel("USAGI_0011", c.mutate);
        // Only platform::Error is caught here. An exception of another type would leave the test
        // body and fail the test, so the error's type is checked along with its text.
        try {
            MotionControllerFactory::make("USAGI_0011", model);
            ADD_FAILURE() << c.what << ": built a controller";
        } catch (const platform::Error& e) {
            for (const std::string& n : c.named) EXPECT_NE(e.message().find(n), std::string::npos) << c.what << ": " << e.message();
        }
    }
}

// The cast also succeeds for a class derived from C. Just the result of the null check leaves the
// function, so no pointer to the temporary controller escapes.
template <class C> bool builds(const std::string& modelName) {
    return dynamic_cast<C*>(MotionControllerFactory::make(modelName, rabbitModel(modelName)).get()) != nullptr;
}

TEST_F(MotionControllerTest, TheFactoryBuildsTheClassOfEachModelName) {
    EXPECT_TRUE(builds<NormalController>("USAGI_0001"));
    // Two model names share this class. The next test relies on it: changing the maker of the
    // class under one name shows through the other.
    EXPECT_TRUE(builds<NormalController>("USAGI_0041"));
    EXPECT_TRUE(builds<IsobeController>("USAGI_0011"));
    EXPECT_TRUE(builds<IsobeBalloonController>("USAGI_0012"));
    EXPECT_TRUE(builds<KashiwaController>("USAGI_0021"));
    EXPECT_TRUE(builds<TsukimiController>("USAGI_0031"));
    EXPECT_TRUE(builds<KinakoController>("USAGI_0051"));
}

TEST_F(MotionControllerTest, MakersRegisteredInARunEndWithIt) {
    {
        // Becomes the current run until the closing brace, so the registrations below go into its
        // table.
        ApplicationContext run;
        // An empty maker takes the class out of the table, as the next line shows. Building a
        // model of that class then fails with an error naming the class, not the model.
        MotionControllerFactory::registerMaker(NormalController::CLASS_NAME, {});
        EXPECT_FALSE(MotionControllerFactory::hasMaker(NormalController::CLASS_NAME));
        try {
            MotionControllerFactory::make("USAGI_0001", rabbitModel());
            ADD_FAILURE() << "built a controller without a maker";
        } catch (const platform::Error& e) {
            EXPECT_NE(e.message().find("NormalController"), std::string::npos) << e.message();
        }
        // Puts another class under NormalController's name. USAGI_0041 now builds an
        // IsobeController, which shows that the factory goes from model name to class name and
        // from there to the maker.
        MotionControllerFactory::registerClass<IsobeController>(NormalController::CLASS_NAME);
        EXPECT_TRUE(builds<IsobeController>("USAGI_0041"));
    }
    // Outside that run the game's own makers were never replaced.
    EXPECT_TRUE(builds<NormalController>("USAGI_0041"));
    // A run begun after the altered one starts with the usual makers, so nothing was carried over
    // from it.
    ApplicationContext next;
    EXPECT_TRUE(MotionControllerFactory::hasMaker(NormalController::CLASS_NAME));
    EXPECT_TRUE(builds<NormalController>("USAGI_0001"));
}

TEST_F(MotionControllerTest, RotationReadsDegreesWithSixtyFourAsRest) {
    // Unusual position and scale values, so that a rotation setter which rebuilt the whole
    // transform would be noticed at the end.
    controller->model()->setPosition(glm::vec3(5, 6, 7));
    controller->model()->setScale(2.5f);
    // The yaw is the value minus 64, wrapped into a single turn. 154 gives 90 and 12 gives -52;
    // 244 gives 180, which is reported as -180, and 424 gives 360, which is reported as 0.
    const std::pair<double, float> cases[] = {{64, 0}, {154, 90}, {12, -52}, {116, 52}, {0, -64}, {244, -180}, {424, 0}};
    for (auto [value, yaw] : cases) {
        controller->setRotation(value);
        glm::vec3 r = controller->model()->rotation();
        EXPECT_NEAR(r.y, yaw, 1e-4) << value;
        EXPECT_FLOAT_EQ(r.x, 0);
        EXPECT_FLOAT_EQ(r.z, 0);
    }
    EXPECT_EQ(controller->model()->position(), glm::vec3(5, 6, 7));
    EXPECT_FLOAT_EQ(controller->model()->scale(), 2.5f);
}

TEST_F(MotionControllerTest, ActionPlaysTheTableModeAndRejectsLabelsOutsideIt) {
    controller->action(MotionController::WAIT_L);
    EXPECT_EQ(animator().currentLabel(), "wait_l");
    EXPECT_EQ(animator().mode(), platform::Animator::Mode::Loop);
    EXPECT_EQ(animator().currentFrame(), 0);
    // Landing covers 666..734. With the extra argument the label still stands on its first frame
    // right after the call.
    controller->action(MotionController::LANDING, 10);
    EXPECT_EQ(animator().mode(), platform::Animator::Mode::Once);
    EXPECT_EQ(animator().currentFrame(), 666);
    controller->action(MotionController::BALLOON);
    EXPECT_EQ(animator().currentLabel(), "wait_l");
    // BALLOON and WAIT_L are the same text, which is why playing BALLOON above made "wait_l" the
    // current label.
    EXPECT_EQ(std::string(MotionController::BALLOON), MotionController::WAIT_L);
    // The unknown label is refused before the animator is touched: the label that was playing is
    // still current after the exception.
    try {
        controller->action("jump");
        ADD_FAILURE() << "took a label outside the table";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Unexpected act : jump");
    }
    EXPECT_EQ(animator().currentLabel(), "wait_l");
}

TEST_F(MotionControllerTest, FollowUpsPlayWhileListeningOnly) {
    controller->initialize();
    controller->initialize();  // a second call adds no second listener
    controller->action(MotionController::JUMPUP_S);  // 450..462
    // 450 to 462 is 12 steps, so the twelfth update ends the label and the drain after it starts
    // the loop at its first frame, 492. That is why no frame of the new label has passed yet.
    frames(12);
    EXPECT_EQ(animator().currentLabel(), "jumpup_l");
    EXPECT_EQ(animator().mode(), platform::Animator::Mode::Loop);
    EXPECT_EQ(animator().currentFrame(), 492);

    // Sleep: into the looped sleep, which holds until woken; waking ends in "wait_l".
    controller->action(MotionController::WAIT_SLEEP_S);
    frames(MotionController::WAIT_SLEEP_S_LENGTH);
    EXPECT_EQ(animator().currentLabel(), "wait_sleep_l");
    // Far more updates than a one-time label would need, to show that the looped sleep raises no
    // follow-up by itself.
    frames(300);
    EXPECT_EQ(animator().currentLabel(), "wait_sleep_l");
    controller->action(MotionController::WAIT_SLEEP_E);
    frames(MotionController::WAIT_SLEEP_E_LENGTH);
    EXPECT_EQ(animator().currentLabel(), "wait_l");

    // A label that holds stays on its last frame.
    controller->action(MotionController::READY);
    // Enough updates to run past the end at 270. With no follow-up for this label, the animator
    // stays on the last frame and the label stays current.
    frames(200);
    EXPECT_EQ(animator().currentLabel(), "ready");
    EXPECT_EQ(animator().currentFrame(), 270);

    // After dispose the model stands still; a label played then runs without a follow-up.
    controller->action(MotionController::WAIT_L);
    controller->dispose();
    // dispose() both stops the label that was playing and ends the listening, so the five updates
    // below leave the frame at 0.
    EXPECT_FALSE(animator().isPlaying());
    frames(5);
    EXPECT_EQ(animator().currentFrame(), 0);
    controller->action(MotionController::PANIC);  // 794..856
    // The label has 62 steps, so 70 updates pass its end. It still plays without a listener, but
    // nothing replaces it and it rests on 856.
    frames(70);
    EXPECT_EQ(animator().currentLabel(), "panic");
    EXPECT_EQ(animator().currentFrame(), 856);
    // Listening can be taken up again after dispose(): this time the same 62 steps lead on to
    // "wait_l".
    controller->initialize();
    controller->action(MotionController::PANIC);
    frames(62);
    EXPECT_EQ(animator().currentLabel(), "wait_l");
}

TEST_F(MotionControllerTest, TheFollowUpGoesByTheLabelCurrentWhenTheNoticeArrives) {
    controller->initialize();
    controller->action(MotionController::LANDING);  // 666..734
    // Updates the model without draining, unlike frames(). 734 - 666 = 68 updates end the landing
    // and leave its notice waiting in the loop.
    for (int i = 0; i < 68; ++i) controller->model()->update();
    // The notice of the ended landing is queued; a label started before it is handled decides.
    controller->action(MotionController::READY);
    // The notice belongs to the landing, but the handler looks at what is current now. Going by
    // the ended label instead could replace the "ready" just started.
    loop.drain();
    EXPECT_EQ(animator().currentLabel(), "ready");
}

TEST_F(MotionControllerTest, AControllerFreedWhileListeningIsNeverCalledBack) {
    // A second owner, so the model outlives its controller and can still be inspected after the
    // reset.
    auto model = controller->model();
    controller->initialize();
    controller->action(MotionController::JUMPUP_S);
    for (int i = 0; i < 12; ++i) model->update();
    controller.reset();  // the notice of the ended jump is still queued
    loop.drain();
    // "jumpup_s" would have been followed by "jumpup_l" with a living listener. The label is read
    // from the mesh directly because animator() needs the controller.
    EXPECT_EQ(model->findMesh("mesh")->currentLabel(), "jumpup_s");
}

TEST_F(MotionControllerTest, TheGoalTurnsToRestThenLooksBackThenRuns) {
    controller->initialize();
    // 154 is a yaw of 90 degrees, so the return to 0 checked below must come from the follow-up
    // and not from the starting state.
    controller->setRotation(154);
    controller->action(MotionController::GOAL_LANDING);
    // The end of the landing does two things in one turn: it sets the rotation back to rest and
    // starts the look back.
    frames(68);
    EXPECT_EQ(animator().currentLabel(), "goal_lookback");
    EXPECT_NEAR(controller->model()->rotation().y, 0, 1e-4);
    frames(172);
    EXPECT_EQ(animator().currentLabel(), "run_quadruped_l");
    EXPECT_EQ(NormalController::GOAL_MOTION_LENGTH, 242);
    EXPECT_EQ(NormalController::ENTER_RUN_QUADRUPED_LENGTH, 31);
    EXPECT_EQ(NormalController::WAIT_MOTION_LENGTH, 121);
}

TEST_F(MotionControllerTest, TheBlinkClosesSixUpdatesAndPausesWhileAsleep) {
    // Each blink takes two draws, first the interval and then the pattern. Here 0.0 gives an
    // interval of 120 and the single blink.
    ScriptedRandom random{0.0, 0.0};  // interval 120, the single blink
    controller->update();
    EXPECT_EQ(eyes(), glm::vec2(0.5f, 1));  // the first update closes the eyes
    controller->update();
    // Three of the six closed updates have now been used, so the pause below falls in the middle
    // of the blink.
    controller->update();
    // A sleep label pauses the blink where it is, also on a model that lacks the label.
    controller->action(MotionController::WAIT_SLEEP_S);
    EXPECT_TRUE(controller->slept());
    // Opens the eyes by hand. If the blink still ran while asleep, one of the 50 updates would
    // write the closed offset again.
    controller->openEyes();
    for (int i = 0; i < 50; ++i) controller->update();
    EXPECT_EQ(eyes(), glm::vec2(1, 1));
    controller->action(MotionController::WAIT_L);
    EXPECT_FALSE(controller->slept());
    // The blink goes on from its fourth entry as if the 50 updates asleep had not happened: three
    // more closed ones complete the six.
    for (int i = 0; i < 3; ++i) {
        controller->update();
        EXPECT_EQ(eyes(), glm::vec2(0.5f, 1)) << "update " << i + 4;
    }
    controller->update();  // the seventh entry opens
    EXPECT_EQ(eyes(), glm::vec2(1, 1));
    // The next blink starts 121 updates after the first.
    for (int i = 7; i < 121; ++i) controller->update();
    // Seven waking updates came before and 114 were added, 121 in all, so the eyes are still open
    // and the next update starts a blink. The updates made while asleep are not part of this
    // count.
    EXPECT_EQ(eyes(), glm::vec2(1, 1));
    // Setting the draws this late is enough, because they are taken in the update that starts the
    // blink.
    random.set({0.5, 0.99});  // interval 180, the double blink
    controller->update();
    EXPECT_EQ(eyes(), glm::vec2(0.5f, 1));
    std::vector<int> seen;
    for (int i = 1; i < 20; ++i) {
        controller->update();
        seen.push_back(eyes().x == 1.0f ? 1 : 0);
    }
    // The first pattern entry was used by the update before the recording, so the comparison
    // starts at the second. The loop records 19 updates: the remaining entries of the pattern and
    // one more after its end.
    std::vector<int> expected(MotionController::MEPACHI_DOUBLE.begin() + 1, MotionController::MEPACHI_DOUBLE.end());
    expected.push_back(1);  // past its end the pattern is dropped and the eyes stay open
    EXPECT_EQ(seen, expected);
}

TEST_F(MotionControllerTest, ColorSetsTheTintFromArgb) {
    // The bytes are alpha, red, green and blue from the top: 0x80 is 128, 0xFF is 255, 0x40 is 64
    // and 0x00 is 0. Each is divided by 255, and alpha moves from first to last place.
    controller->setColor(0x80FF4000u);
    glm::vec4 c = controller->shader()->colorTintFilter().color();
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
}

// ---- the character controllers ----

struct Form {
    const char* name;
    // A function rather than a finished controller, so each test builds its own on a fresh model.
    std::function<std::shared_ptr<MotionController>(std::shared_ptr<platform::Model3D>)> make;
    // The number of labels the form has to register; adding a label to a controller means changing
    // its row.
    std::size_t labels;
    int tailFirst;  // 0: no pull-back pose
    int tailLast;
};

// Gives the constructors of all the classes one function type, so that they fit in one table.
template <class C> std::shared_ptr<MotionController> makeAs(std::shared_ptr<platform::Model3D> m) {
    return std::make_shared<C>(std::move(m));
}

// Where a form has a tail, its range spans 120 frames, which the pose test relies on when it
// expects half the pull at 60 frames in.
const Form kForms[] = {
    {"NormalController", makeAs<NormalController>, 28, 300, 420},
    {"IsobeController", makeAs<IsobeController>, 22, 300, 420},
    {"KashiwaController", makeAs<KashiwaController>, 19, 450, 570},
    {"TsukimiController", makeAs<TsukimiController>, 19, 450, 570},
    {"KinakoController", makeAs<KinakoController>, 18, 450, 570},
    {"IsobeBalloonController", makeAs<IsobeBalloonController>, 1, 0, 0},
};

TEST_F(MotionControllerTest, EachFormRegistersItsLabelsAndPosesFromItsTail) {
    for (const Form& f : kForms) {
        controller = f.make(rabbitModel());
        EXPECT_EQ(controller->labels().size(), f.labels) << f.name;
        for (const auto& l : controller->labels()) {
            const platform::Animator::Label* on = animator().label(l.name);
            // The fatal check ends the test before a missing label is dereferenced in the two
            // lines below.
            ASSERT_TRUE(on) << f.name << " " << l.name;
            EXPECT_EQ(on->first, l.first);
            EXPECT_EQ(on->last, l.last);
        }
        if (f.tailFirst == 0) {
            // The floating form has no pose: it goes on playing "wait_l" over 0..240.
            controller->action(MotionController::BALLOON);
            frames(3);
            // Pulling back has no effect here: the label still plays and stands on frame 3,
            // reached by the three updates.
            controller->grapple(1.0);
            EXPECT_EQ(animator().currentLabel(), "wait_l") << f.name;
            EXPECT_TRUE(animator().isPlaying());
            EXPECT_EQ(animator().currentFrame(), 3);
            EXPECT_EQ(controller->labelRange("wait_l")->last, 240);
            continue;
        }
        // The rate is held within 0 to 1, and a value that is not a number counts as 0. Within the
        // range it moves through the tail: 0.5 is 60 of 120 frames, and 0.999, which comes to
        // 119.88, already gives the last frame.
        const std::pair<double, int> poses[] = {{-0.5, f.tailFirst}, {0, f.tailFirst}, {0.5, f.tailFirst + 60},
                                                {0.999, f.tailLast}, {1, f.tailLast}, {3, f.tailLast},
                                                {std::nan(""), f.tailFirst}};
        for (auto [rate, frame] : poses) {
            controller->grapple(rate);
            EXPECT_EQ(animator().currentFrame(), frame) << f.name << " rate " << rate;
            // A pose is a still picture: the animator has to stop, or the next update would move
            // the tail off the pulled position.
            EXPECT_FALSE(animator().isPlaying());
        }
    }
}

TEST_F(MotionControllerTest, EyesOfEachForm) {
    struct Eyes {
        const char* name;
        // The starting offset matches none of the written values, so an axis that keeps 0.2 or 0.3
        // shows that the form does not write it. NormalController writes both axes, some forms
        // just x, and two forms neither.
        glm::vec2 open, closed;  // from an offset of (0.2, 0.3)
        bool dizzy;
    };
    const Eyes cases[] = {
        {"NormalController", {1, 1}, {0.5f, 1}, true},      {"IsobeController", {1, 0.3f}, {0.5f, 0.3f}, false},
        {"KashiwaController", {1, 0.3f}, {0.5f, 0.3f}, false}, {"TsukimiController", {0.2f, 0.3f}, {0.2f, 0.3f}, false},
        {"KinakoController", {1, 0.3f}, {0.5f, 0.3f}, false}, {"IsobeBalloonController", {0.2f, 0.3f}, {0.2f, 0.3f}, false},
    };
    for (const Eyes& e : cases) {
        const Form* form = nullptr;
        // Finds the form by its name. The result is used without a further check, so a name in the
        // eye table has to occur in kForms as well.
        for (const Form& f : kForms)
            if (std::string(f.name) == e.name) form = &f;
        controller = form->make(rabbitModel());
        auto* map = controller->shader()->textureMapFilter();
        map->setUvOffset(0.2f, 0.3f);
        controller->openEyes();
        EXPECT_EQ(map->uvOffset(), e.open) << e.name;
        // Back to the starting offset, so closing is judged alone and not on top of what
        // openEyes() wrote.
        map->setUvOffset(0.2f, 0.3f);
        controller->closeEyes();
        EXPECT_EQ(map->uvOffset(), e.closed) << e.name;
        if (e.dizzy) {
            controller->dizzyEyes();
            EXPECT_EQ(map->uvOffset(), glm::vec2(1, 0.5f));
            // Dizzy eyes move y to 0.5, so closing has to write y as well as x to come back from
            // them.
            controller->closeEyes();
            EXPECT_EQ(map->uvOffset(), glm::vec2(0.5f, 1));
        } else {
            try {
                controller->dizzyEyes();
                ADD_FAILURE() << e.name << " has dizzy eyes";
            } catch (const std::logic_error& err) {
                // A form without dizzy eyes answers with this exception instead of leaving the
                // offset as it was.
                EXPECT_STREQ(err.what(), "Abstract method");
            }
        }
    }
}

TEST_F(MotionControllerTest, IdleMotionsOfEachForm) {
    struct Idle {
        const char* name;
        // The draw is spread evenly over the form's motions: draw times their number, cut to a
        // whole index. With four motions 0.25 gives index 1; with three, 0.75 gives 2.25 and so
        // index 2; with two, 0.5 gives index 1. 0.999 stays on the last one.
        std::vector<std::string> picks;  // for draws 0, 0.25, 0.5, 0.75, 0.999
    };
    const Idle cases[] = {
        {"NormalController", {"wait_lookback", "wait_scratch", "wait_kyoro", "wait_ear", "wait_ear"}},
        {"IsobeController", {"wait_lookback", "wait_lookback", "wait_scratch", "wait_kyoro", "wait_kyoro"}},
        {"KashiwaController", {"wait_lookback", "wait_lookback", "wait_kyoro", "wait_kyoro", "wait_kyoro"}},
        {"TsukimiController", {"wait_lookback", "wait_lookback", "wait_scratch", "wait_kyoro", "wait_kyoro"}},
        {"KinakoController", {"wait_lookback", "wait_lookback", "wait_scratch", "wait_kyoro", "wait_kyoro"}},
    };
    const double draws[] = {0, 0.25, 0.5, 0.75, 0.999};
    for (const Idle& c : cases) {
        const Form* form = nullptr;
        for (const Form& f : kForms)
            if (std::string(f.name) == c.name) form = &f;
        controller = form->make(rabbitModel());
        for (std::size_t i = 0; i < 5; ++i) {
            // Lives for one round, so each draw comes from its own source and the random source is
            // given back before the next.
            ScriptedRandom random{draws[i]};
            controller->playWaitMotion();
            EXPECT_EQ(animator().currentLabel(), c.picks[i]) << c.name << " draw " << draws[i];
            EXPECT_EQ(animator().mode(), platform::Animator::Mode::Once);
        }
    }
    controller = std::make_shared<IsobeBalloonController>(rabbitModel());
    // The floating form has no idle motions to choose from, so asking for one is a logic error and
    // not a silent skip.
    EXPECT_THROW(controller->playWaitMotion(), std::logic_error);
}

TEST_F(MotionControllerTest, LabelsAFormLacksPlayNothingButStillSetTheSleepFlag) {
    controller = std::make_shared<IsobeBalloonController>(rabbitModel());
    controller->action(MotionController::BALLOON);
    frames(4);
    controller->action(MotionController::WAIT_SLEEP_S);
    // The flag follows the label that was asked for, not the one that plays, so the blink pauses
    // even though this form cannot show the sleep.
    EXPECT_TRUE(controller->slept());
    EXPECT_EQ(animator().currentLabel(), "wait_l");
    EXPECT_TRUE(animator().isPlaying());
    // Still 4, so the label already playing was neither restarted nor stopped.
    EXPECT_EQ(animator().currentFrame(), 4);
    // The skim rabbit's sleep labels exist on its first frame only.
    controller = std::make_shared<KashiwaController>(rabbitModel());
    controller->action(MotionController::WAIT_SLEEP_S);
    EXPECT_EQ(animator().currentLabel(), "wait_sleep_s");
    EXPECT_EQ(animator().currentFrame(), 0);
}

}  // namespace
}  // namespace rabbit
