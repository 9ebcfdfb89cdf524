/*
 * Drives four kinds of button with simulated touches and checks what a press changes: the scale,
 * the place among siblings, the triggered event with its data, and the sound. Touches go in
 * through the stage, which also records the sounds played. Triggered events bubble from a button
 * to its parent, so a listener on the parent shows whether one was stopped on the way. The scroll
 * and complete events work as a pair that suspends triggering and resumes it. The later tests use
 * buttons built on textures and reach them by broadcast as well as by tap.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/runtime/EventLoop.h"
#include "platform/tween/FrameTweenClock.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/ButtonSoundSetting.h"
#include "ui/controll/ClipButton.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SButton.h"
#include "ui/controll/SpriteButton.h"

using namespace rabbit;

namespace {

// What the buttons fire and what the stage plays are gathered in two lists. A test that runs
// several cases has to empty both between them.
struct ButtonTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TouchStage stage;
    std::shared_ptr<platform::Sprite> parent = stage.root->addChild(std::make_shared<platform::Sprite>());
    std::vector<std::string> fired;

    // A 100 × 50 face at (200, 300), with a sibling drawn over it.
    std::shared_ptr<SpriteButton> spriteButton(const std::string& data = "DATA") {
        auto b = std::make_shared<SpriteButton>(std::make_shared<platform::Quad>(100, 50));
        b->setPosition(200, 300);
        b->data = data;
        parent->addChild(b);
        // Added after the button, so the button is not in front at first and moving it there makes
        // a difference.
        parent->addChild(std::make_shared<platform::Quad>(5, 5));
        b->addEventListener(platform::DisplayEvents::TRIGGERED, [this](platform::Event& e) {
            // A question mark stands for an event without string data, so a lost payload shows up
            // as a wrong entry and not as a null access.
            fired.push_back(e.dataAs<std::string>() ? *e.dataAs<std::string>() : "?");
        });
        return b;
    }
};

TEST_F(ButtonTest, ASpriteButtonGrowsWhilePressedComesToTheFrontAndFiresWithItsDataAndSound) {
    auto b = spriteButton();
    bool bubbled = false;
    parent->addEventListener(platform::DisplayEvents::TRIGGERED, [&](platform::Event&) { bubbled = true; });
    // The middle of the face: 200 + 50 and 300 + 25.
    stage.begin(250, 325);
    EXPECT_TRUE(b->isPressed());
    EXPECT_DOUBLE_EQ(b->scaleX(), SpriteButton::PRESS_SCALE);
    EXPECT_DOUBLE_EQ(b->scaleY(), SpriteButton::PRESS_SCALE);
    // Checked while the touch is still down, because the move to the front belongs to the press
    // and not to its end.
    EXPECT_EQ(parent->getChildIndex(b.get()), parent->numChildren() - 1) << "drawn over its siblings";
    stage.end(250, 325);
    EXPECT_EQ(fired, std::vector<std::string>{"DATA"});
    EXPECT_TRUE(bubbled);
    EXPECT_DOUBLE_EQ(b->scaleX(), 1);
    EXPECT_EQ(stage.sounds, std::vector<std::string>{"SE_SYS_TOUCH_1"});
}

TEST_F(ButtonTest, DisableForefrontKeepsThePlaceAndADesignScaleComesBackAsOne) {
    auto b = spriteButton();
    b->disableForefront = true;
    b->setScale(0.5);
    const int index = parent->getChildIndex(b.get());
    // At half scale the face covers 200 to 250 by 300 to 325, so the usual point (250, 325) would
    // sit on its very corner. This one lies well inside.
    stage.begin(220, 310);
    EXPECT_EQ(parent->getChildIndex(b.get()), index);
    stage.end(220, 310);
    EXPECT_DOUBLE_EQ(b->scaleX(), 1) << "the scale is absolute, not a factor of the design scale";
}

TEST_F(ButtonTest, PressesThatDoNotEndOnAnUsableButtonDoNotFire) {
    struct Case {
        const char* what;
        std::function<void(SpriteButton&, testsupport::TouchStage&, platform::Sprite&)> run;
    };
    // In each case the touch ends on or beside the spot where a plain tap would fire, so it is the
    // slide, the hidden or untouchable ancestor or the disabling that has to stop it. Coming back
    // onto the face doesn't revive a press that has slid off.
    const Case cases[] = {
        {"slid off the face and back", [](SpriteButton&, testsupport::TouchStage& s, platform::Sprite&) {
             s.begin(250, 325);
             s.move(500, 700);
             s.move(250, 325);
             s.end(250, 325);
         }},
        {"ended while an ancestor is hidden", [](SpriteButton&, testsupport::TouchStage& s, platform::Sprite& p) {
             s.begin(250, 325);
             p.setVisible(false);
             s.end(250, 325);
         }},
        {"ended while an ancestor is untouchable", [](SpriteButton&, testsupport::TouchStage& s, platform::Sprite& p) {
             s.begin(250, 325);
             p.setTouchable(false);
             s.end(250, 325);
         }},
        {"disabled", [](SpriteButton& b, testsupport::TouchStage& s, platform::Sprite&) {
             b.setEnabled(false);
             s.begin(250, 325);
             s.end(250, 325);
         }},
        {"disabled during the press", [](SpriteButton& b, testsupport::TouchStage& s, platform::Sprite&) {
             s.begin(250, 325);
             b.setEnabled(false);
             // The small move delivers a touch to the stage after the disabling and before the
             // end, so the press must not survive either of them.
             s.move(251, 325);
             s.end(251, 325);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases share one parent, and some of them hide it or make it untouchable. Without this
        // reset the later cases would pass for the wrong reason.
        parent->removeChildren(0, -1, true);
        parent->setVisible(true);
        parent->setTouchable(true);
        fired.clear();
        stage.sounds.clear();
        auto b = spriteButton();
        c.run(*b, stage, *parent);
        EXPECT_TRUE(fired.empty());
        EXPECT_TRUE(stage.sounds.empty());
        EXPECT_FALSE(b->isPressed());
    }
}

TEST_F(ButtonTest, ADisabledButtonIsHalfTransparentUntilEnabledAgain) {
    auto b = spriteButton();
    b->setEnabled(false);
    EXPECT_DOUBLE_EQ(b->alpha(), SpriteButton::ALPHA_WHEN_DISABLED);
    // Disabling also takes the button out of touch handling, and enabling has to undo both, as the
    // tap below proves.
    EXPECT_FALSE(b->touchable());
    b->setEnabled(true);
    EXPECT_DOUBLE_EQ(b->alpha(), 1);
    stage.tap(250, 325);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ButtonTest, SoundSettingsChooseTheTapSound) {
    struct Case {
        const char* what;
        std::vector<SoundIdOrSetting> settings;
        std::vector<std::string> heard;
    };
    // Settings are applied in order, and each replaces the sound before it unless it is null.
    // Silence followed by the default thus plays the default again. The cast makes a null setting
    // pointer, which is a different input from the empty value in the row above it.
    const Case cases[] = {
        {"default", {}, {"SE_SYS_TOUCH_1"}},
        {"no sound", {&ButtonSoundSetting::NO_SOUND}, {}},
        {"null keeps the current sound", {&ButtonSoundSetting::NO_SOUND, SoundIdOrSetting{}}, {}},
        {"a null setting keeps it too", {std::string("SE_SYS_CANCEL"), static_cast<const ButtonSoundSetting*>(nullptr)},
         {"SE_SYS_CANCEL"}},
        {"an id", {std::string("SE_SYS_SELECT_NO")}, {"SE_SYS_SELECT_NO"}},
        {"default again", {&ButtonSoundSetting::NO_SOUND, &ButtonSoundSetting::DEFAULT}, {"SE_SYS_TOUCH_1"}},
        {"from its text", {ButtonSoundSetting::fromString("noSound")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        parent->removeChildren(0, -1, true);
        fired.clear();
        stage.sounds.clear();
        auto b = spriteButton();
        for (const auto& s : c.settings) b->setSoundSetting(s);
        stage.tap(250, 325);
        EXPECT_EQ(fired.size(), 1u) << "it fires, silent or not";
        EXPECT_EQ(stage.sounds, c.heard);
    }
    EXPECT_EQ(ButtonSoundSetting::fromString("default"), &ButtonSoundSetting::DEFAULT);
    // An unknown name gives null. Passed on to a button, that keeps the current sound, as the
    // table shows.
    EXPECT_EQ(ButtonSoundSetting::fromString("loud"), nullptr);
}

TEST_F(ButtonTest, PlaySEOffSilencesTheButton) {
    auto b = spriteButton();
    // This switch silences the sound alone; the event still fires.
    b->setPlaySE(false);
    stage.tap(250, 325);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_TRUE(stage.sounds.empty());
}

TEST_F(ButtonTest, AScrollCancelsTheTriggeredEventUntilComplete) {
    auto b = spriteButton();
    bool bubbled = false;
    parent->addEventListener(platform::DisplayEvents::TRIGGERED, [&](platform::Event&) { bubbled = true; });
    // Stands in for a scrolling container that has begun to move. Until the complete event, a tap
    // on the button must neither reach the parent nor play a sound.
    b->dispatchEventWith(SpriteButton::SCROLL);
    stage.tap(250, 325);
    EXPECT_FALSE(bubbled) << "stopped before the ancestors";
    EXPECT_TRUE(stage.sounds.empty());
    b->dispatchEventWith(SpriteButton::COMPLETE);
    stage.tap(250, 325);
    EXPECT_TRUE(bubbled);
}

// The face belongs to the caller as well, so disposing the button just detaches it. The touch
// listener has to go too, or a disposed button would still react.
TEST_F(ButtonTest, DisposeLetsTheFaceGoWithoutDisposingIt) {
    auto face = std::make_shared<platform::Quad>(10, 10);
    auto b = std::make_shared<SpriteButton>(face);
    b->dispose();
    EXPECT_EQ(face->parent(), nullptr);
    EXPECT_FALSE(face->isDisposed());
    EXPECT_FALSE(b->hasEventListener(platform::DisplayEvents::TOUCH));
}

// The image is 80 by 40 with its pivot in the middle, so a button that takes over this pivot
// stands centred on its position.
struct TextureButtonTest : ButtonTest {
    std::shared_ptr<platform::Image> image() {
        auto i = std::make_shared<platform::Image>(platform::Texture::fromColor(80, 40));
        i->setPivot(40, 20);
        return i;
    }
};

TEST_F(TextureButtonTest, AnImageButtonTakesTheImagesPivotPressesAt12AndPlaysItsSound) {
    auto b = std::make_shared<ImageButton>(image());
    b->setPosition(300, 300);
    parent->addChild(b);
    EXPECT_DOUBLE_EQ(b->pivotX(), 40);
    EXPECT_DOUBLE_EQ(b->pivotY(), 20);
    EXPECT_DOUBLE_EQ(b->scaleWhenDown, 1.2);
    int triggered = 0;
    b->addEventListener(platform::DisplayEvents::TRIGGERED, [&](platform::Event&) { ++triggered; });
    // The button's own position is a hit because the pivot centres the face, which covers 260 to
    // 340 by 280 to 320.
    stage.tap(300, 300);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(stage.sounds, std::vector<std::string>{"SE_SYS_TOUCH_1"});
}

TEST_F(TextureButtonTest, ABroadcastTriggeredIsDroppedWhileHiddenUntouchableOrCancelled) {
    auto b = std::make_shared<ImageButton>(image());
    parent->addChild(b);
    int triggered = 0;
    b->addEventListener(platform::DisplayEvents::TRIGGERED, [&](platform::Event&) { ++triggered; });
    // A broadcast skips the touch handling, so the button itself has to check that it is visible,
    // touchable and not suspended by a scroll.
    b->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    EXPECT_EQ(triggered, 1) << "the back key acts as a tap";
    parent->setVisible(false);
    b->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    // Each obstacle is lifted before the next one is set, so that each of the three broadcasts is
    // stopped by a single cause. The count staying at 1 covers them all.
    parent->setVisible(true);
    b->setTouchable(false);
    b->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    b->setTouchable(true);
    b->dispatchEventWith(SpriteButton::SCROLL);
    b->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(stage.sounds.size(), 1u);
    b->dispatchEventWith(SpriteButton::COMPLETE);
    // With the scroll over, the event gets through again, while the missing id leaves the number
    // of sounds at 1.
    b->soundId.reset();
    b->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    EXPECT_EQ(triggered, 2);
    EXPECT_EQ(stage.sounds.size(), 1u) << "no sound id, no sound";
}

TEST_F(TextureButtonTest, AClipButtonShowsItsFrameWithTheClipsPivot) {
    auto clip = std::make_shared<platform::MovieClip>(std::vector<std::shared_ptr<platform::Texture>>{
        platform::Texture::fromColor(10, 10), platform::Texture::fromColor(30, 20)});
    clip->setPivot(15, 10);
    ClipButton b(clip, 1);
    // Frame 1 is the second texture, 30 by 20, and the pivot (15, 10) is its middle.
    EXPECT_EQ(b.body()->texture(), clip->getFrameTexture(1));
    EXPECT_DOUBLE_EQ(b.pivotX(), 15);
    // Frames count from 0, so with two of them index 2 is the first one out of range and is
    // refused.
    EXPECT_THROW(ClipButton(clip, 2), platform::Error);
}

TEST_F(TextureButtonTest, AnSButtonsLabelGrowsWhileDownAndUnknownStatesAreRefused) {
    auto label = std::make_shared<platform::Quad>(20, 10);
    SButton b(image(), label);
    EXPECT_EQ(b.getLabelSprite(), label);
    EXPECT_FALSE(label->touchable());
    EXPECT_DOUBLE_EQ(label->x(), 40);
    // The image's pivot is at y = 20, and 20 - 8 gives 12. The label's x of 40 is the pivot's own.
    EXPECT_DOUBLE_EQ(label->y(), 12) << "8 units above the registration point";
    b.setState(platform::Button::DOWN);
    EXPECT_DOUBLE_EQ(label->scaleX(), 1.2);
    b.setState(platform::Button::UP);
    EXPECT_DOUBLE_EQ(label->scaleX(), 1);
    try {
        // States are plain strings, so a misspelt one gets past the compiler and must be refused
        // at run time. The explicit catch is there because the message is checked too, not just
        // the type.
        b.setState("pressed");
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), "Invalid button state: pressed");
    }
}

}  // namespace
