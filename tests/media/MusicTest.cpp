// Music and sound effects on the null audio device: sample-exact loops of the sample-fed
// controller (clips whose samples encode their own frame index), the channel controller's loop
// crossfade, the six volume factors, fades, activation and the sound effects.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/AssetProvider.h"
#include "core/ApplicationContext.h"
#include "core/Terminal.h"
#include "media/ManualSamplingMusicController.h"
#include "media/MusicPlayer.h"
#include "media/NormalMusicController.h"
#include "media/SoundPlayer.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/runtime/EventLoop.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/tween/FrameTweenClock.h"

namespace rabbit {
namespace {

constexpr float kStep = 1.0f / 16777216.0f;  // 2^-24: exact for every frame index of a few minutes

// Left = frame index × 2^-24, right = its negative.
std::shared_ptr<const platform::SoundClip> indexClip(std::size_t frames) {
    std::vector<float> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        s[i * 2] = static_cast<float>(i) * kStep;
        s[i * 2 + 1] = -static_cast<float>(i) * kStep;
    }
    return std::make_shared<platform::SoundClip>(std::move(s), "index");
}

std::shared_ptr<BGM> track(std::size_t frames, double marker = NAN, double span = NAN) {
    auto b = std::make_shared<BGM>();
    b->sound = indexClip(frames);
    b->marker = marker;
    b->span = span;
    return b;
}

float indexAt(double i) { return static_cast<float>(i) * kStep; }

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        Terminal::initialize({[] { return 640u; }, [] { return 1136u; }}, GetBuild::withAnswers("m", "1"), "Linux 6.1");
        auto d = std::make_unique<platform::NullAudioDevice>();
        device = d.get();
        previous = platform::AudioDevice::install(std::move(d));
    }
    void TearDown() override {
        // The run ends (its music stops) before its audio device goes.
        context.end();
        platform::AudioDevice::install(std::move(previous));
    }
    std::shared_ptr<platform::SoundChannel> channel() const { return MusicPlayer::volumes()->channel(); }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    // The run's state: the players' volumes and tracks, Terminal's device values.
    ApplicationContext context;
    platform::FrameTweenClock tweens{loop};
    platform::NullAudioDevice* device = nullptr;
    std::unique_ptr<platform::AudioDevice> previous;
};

TEST_F(MusicTest, TheSampleFedLoopJumpsOneBlockAfterTheMarkerWithA64FrameSeam) {
    // Marker 1 s (frame 44100), span -0.5 s (-22050 frames), blocks of 8192 frames.
    MusicPlayer::play(track(44100 * 3, 1.0, -0.5), "T");
    std::vector<float> out = device->pull(8192 * 9);
    auto left = [&](std::size_t f) { return out[f * 2]; };
    // Blocks 0..5 end at 49152, the first end at or past the marker: they play as they stand,
    // and so does the natural block after them (49152..57343) up to its last 64 frames.
    for (std::size_t f = 0; f < 57280; ++f) ASSERT_EQ(left(f), indexAt(f)) << f;
    // Its last 64 frames blend into the 64 frames before the jump target's continuation:
    // 49152 - 22050 = 27102 is where the scratch block starts; its last 64 frames are 35230...
    for (std::size_t i = 0; i < 64; ++i) {
        const float w = static_cast<float>(i) / 64.0f;
        const float expected = indexAt(57280 + i) * (1.0f - w) + indexAt(35230 + i) * w;
        ASSERT_FLOAT_EQ(left(57280 + i), expected) << i;
        ASSERT_FLOAT_EQ(out[(57280 + i) * 2 + 1], -expected) << i;
    }
    // Then the music goes on from the end of the scratch block, seamlessly.
    for (std::size_t j = 0; j < 8192 * 2; ++j) ASSERT_EQ(left(57344 + j), indexAt(35294 + j)) << j;
}

TEST_F(MusicTest, ATrackWithoutMarkerPlaysOnceAndEnds) {
    MusicPlayer::play(track(20000), "ONCE");
    std::vector<float> out = device->pull(40000);
    for (std::size_t f = 0; f < 20000; ++f) ASSERT_EQ(out[f * 2], indexAt(f));
    for (std::size_t f = 20000; f < 40000; ++f) ASSERT_EQ(out[f * 2], 0.0f);
    EXPECT_FALSE(channel()->isPlaying());
    EXPECT_TRUE(MusicPlayer::controller()->isPlaying());  // still counts as playing until replaced
}

TEST_F(MusicTest, TheSixFactorsMultiplyIntoTheChannelVolume) {
    MusicPlayer::setMasterVolume(0.5);
    MusicPlayer::play(track(44100), "T");
    MusicPlayer::setVolume(0.5);  // the paused stage
    EXPECT_DOUBLE_EQ(channel()->transform().volume, 0.25);
    std::vector<float> out = device->pull(1000);
    EXPECT_FLOAT_EQ(out[999 * 2], indexAt(999) * 0.25f);
    MusicPlayer::setVolume(1);
    EXPECT_DOUBLE_EQ(channel()->transform().volume, 0.5);
    MusicPlayer::setBackgroundVolume(0);
    EXPECT_DOUBLE_EQ(channel()->transform().volume, 0);
    MusicPlayer::setBackgroundVolume(1);
    // The record outlives tracks: the master volume carries over to the next one.
    MusicPlayer::play(track(44100), "U");
    EXPECT_DOUBLE_EQ(channel()->transform().volume, 0.5);
}

TEST_F(MusicTest, TheSameTrackTwiceIsANoOpButAfterAFadeOutItStartsAgain) {
    MusicPlayer::play(track(44100 * 10), "BGM_TITLE", 2.0);
    auto first = MusicPlayer::controller();
    device->pull(8192);
    MusicPlayer::play(track(44100), "BGM_TITLE");
    EXPECT_EQ(MusicPlayer::controller(), first);

    MusicPlayer::fadeOut(1.5);
    loop.advance(1600);
    EXPECT_NEAR(MusicPlayer::volumes()->fadeOutVolume(), 0, 1e-9);
    EXPECT_FALSE(MusicPlayer::currentName());
    MusicPlayer::fadeOut(1);  // nothing left to fade: harmless

    MusicPlayer::play(track(44100 * 10), "BGM_TITLE", 0.5);
    EXPECT_NE(MusicPlayer::controller(), first);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_DOUBLE_EQ(MusicPlayer::volumes()->fadeOutVolume(), 1);
    std::vector<float> out = device->pull(10);
    EXPECT_EQ(out[0], indexAt(22050));  // from the offset, not where the old track stood
}

TEST_F(MusicTest, FadeOutFollowsAnExponentialEaseOut) {
    MusicPlayer::play(track(44100), "T");
    MusicPlayer::fadeOut(5);
    loop.advance(500);
    const double early = MusicPlayer::volumes()->fadeOutVolume();
    EXPECT_LT(early, 0.6);  // a tenth of the time in: linear would be at 0.9, this ease-out near 0.5
    EXPECT_GT(early, 0);
    MusicPlayer::stop();  // a running fade-out jumps to its end
    EXPECT_DOUBLE_EQ(MusicPlayer::volumes()->fadeOutVolume(), 0);
}

// A fade-out that reaches its end lets go of the track (a screen's group that left is freed with
// it), on both controllers; one cut short by a new track does not stop the new one.
TEST_F(MusicTest, AFadeOutThatEndsLetsGoOfItsTrackAndANewTrackPlaysOn) {
    for (bool sampleFed : {true, false}) {
        SCOPED_TRACE(sampleFed ? "sample-fed" : "channel");
        std::weak_ptr<const BGM> faded;
        std::weak_ptr<const platform::SoundClip> samples;
        {
            auto t = track(44100 * 10);
            faded = t;
            samples = t->sound;
            MusicPlayer::play(t, "T", 0, sampleFed);
        }
        auto first = MusicPlayer::controller();
        device->pull(8192);
        MusicPlayer::fadeOut(1);
        loop.advance(500);
        EXPECT_FALSE(faded.expired()) << "held while it fades";
        loop.advance(600);
        device->pull(16);  // the mixer lets go of a stopped channel when it next mixes
        EXPECT_TRUE(faded.expired()) << "let go once faded out";
        EXPECT_TRUE(samples.expired());
        EXPECT_FALSE(first->isPlaying());
        EXPECT_EQ(channel(), nullptr);

        // Cut short: the next track starts before the fade's end and plays on after it.
        MusicPlayer::play(track(44100 * 10), "U", 0, sampleFed);
        MusicPlayer::fadeOut(1);
        loop.advance(300);
        std::weak_ptr<const BGM> next;
        {
            auto t = track(44100 * 10);
            next = t;
            MusicPlayer::play(t, "V", 0, sampleFed);
        }
        loop.advance(2000);
        EXPECT_FALSE(next.expired());
        ASSERT_NE(channel(), nullptr);
        EXPECT_TRUE(MusicPlayer::controller()->isPlaying());
        MusicPlayer::stop();
    }
}

TEST_F(MusicTest, ActivationFadesBackInOverOneSecondAndDeactivationFreezesTheFade) {
    MusicPlayer::play(track(44100 * 20), "T");
    auto controller = std::static_pointer_cast<ManualSamplingMusicController>(MusicPlayer::controller());
    device->pull(8192 * 2);
    const auto fedUpTo = controller->position();
    loop.notifyDeactivate();
    loop.notifyDeactivate();  // a second one without an activation is ignored
    EXPECT_TRUE(controller->isInactive());
    EXPECT_FALSE(channel()->isPlaying());
    device->pull(8192 * 3);
    EXPECT_EQ(controller->position(), fedUpTo);

    loop.notifyActivate();
    EXPECT_DOUBLE_EQ(MusicPlayer::volumes()->deactiveFadeVolume(), 0);
    loop.advance(500);
    const double half = MusicPlayer::volumes()->deactiveFadeVolume();
    EXPECT_NEAR(half, 0.5, 0.1);
    std::vector<float> out = device->pull(10);
    EXPECT_FLOAT_EQ(out[0], indexAt(fedUpTo) * static_cast<float>(channel()->transform().volume));

    loop.notifyDeactivate();
    loop.advance(500);
    EXPECT_DOUBLE_EQ(MusicPlayer::volumes()->deactiveFadeVolume(), half);
    loop.notifyActivate();
    EXPECT_DOUBLE_EQ(MusicPlayer::volumes()->deactiveFadeVolume(), 0);
    loop.advance(1100);
    EXPECT_DOUBLE_EQ(MusicPlayer::volumes()->deactiveFadeVolume(), 1);
}

TEST_F(MusicTest, TheChannelControllerCrossfadesIntoASecondChannelAtTheLoopPoint) {
    MusicPlayer::play(track(44100 * 3, 1.0, -0.5), "T", 0, false);
    auto controller = std::static_pointer_cast<NormalMusicController>(MusicPlayer::controller());
    auto old = channel();
    device->pull(44100 + 441);  // 1.01 s: past the marker
    loop.advance(100);          // the next check
    auto fresh = channel();
    ASSERT_NE(fresh, old);
    EXPECT_EQ(controller->fadingChannel(), old);
    EXPECT_NEAR(fresh->position(), 1010 - 500, 1e-6);  // the old position plus the span
    EXPECT_DOUBLE_EQ(MusicPlayer::volumes()->crossfadeVolume(), 0);
    EXPECT_DOUBLE_EQ(fresh->transform().volume, 0);

    loop.advance(125);
    EXPECT_NEAR(MusicPlayer::volumes()->crossfadeVolume(), 0.5, 0.1);
    EXPECT_NEAR(old->transform().volume, 0.5, 0.1);
    loop.advance(200);
    EXPECT_DOUBLE_EQ(MusicPlayer::volumes()->crossfadeVolume(), 1);
    EXPECT_FALSE(old->isPlaying());
    EXPECT_FALSE(controller->fadingChannel());
    EXPECT_TRUE(fresh->isPlaying());

    // Deactivated, the channel stops and the checks with it; activated, it resumes where it was.
    device->pull(4410);
    const double at = fresh->position();
    loop.notifyDeactivate();
    EXPECT_FALSE(fresh->isPlaying());
    loop.notifyActivate();
    EXPECT_NEAR(channel()->position(), at, 1e-6);
    MusicPlayer::stop();
    EXPECT_FALSE(channel());
}

TEST_F(MusicTest, SoundEffectsPlayByNameWithTheVolumeTheyStartedWith) {
    AssetProvider group;
    group.addSound("SE_SYS_TOUCH_1", indexClip(1000));
    SoundPlayer::setMasterVolume(0.5);
    EXPECT_EQ(platform::TimelinePlayer::instance().soundVolume(), 0.5);
    auto effect = SoundPlayer::play(group, "SE_SYS_TOUCH_1");
    ASSERT_TRUE(effect);
    SoundPlayer::setMasterVolume(1);
    EXPECT_DOUBLE_EQ(effect->transform().volume, 0.5);
    std::vector<float> out = device->pull(1000);
    EXPECT_FLOAT_EQ(out[999 * 2], indexAt(999) * 0.5f);
    EXPECT_FALSE(SoundPlayer::play(group, "SE_NONE"));

    // Music from a group by name; an absent name changes nothing.
    group.addBGM("BGM_TITLE", track(1000));
    MusicPlayer::play(group, "BGM_TITLE");
    EXPECT_EQ(MusicPlayer::currentName(), "BGM_TITLE");
    MusicPlayer::play(group, "BGM_NONE");
    EXPECT_EQ(MusicPlayer::currentName(), "BGM_TITLE");
}

}  // namespace
}  // namespace rabbit
