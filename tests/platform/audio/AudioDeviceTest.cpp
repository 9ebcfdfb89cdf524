#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <optional>
#include <thread>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/runtime/EventLoop.h"
#include "support/EnvGuard.h"
#include "support/LogRecorder.h"

using namespace platform;

namespace {

// A clip whose left samples count up (0.001 per frame) and whose right samples count down.
std::shared_ptr<const SoundClip> ramp(std::size_t frames) {
    std::vector<float> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        s[i * 2] = 0.001f * static_cast<float>(i % 1000);
        s[i * 2 + 1] = -0.001f * static_cast<float>(i % 1000);
    }
    return std::make_shared<const SoundClip>(std::move(s), "ramp");
}

struct NullDeviceTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    NullAudioDevice device;
};

TEST_F(NullDeviceTest, AClipComesOutSampleForSampleWithItsVolumeAndPan) {
    auto clip = ramp(3000);
    auto channel = device.play(clip, 0, 0, SoundTransform{0.5, 0.0});
    auto out = device.pull(1000);
    for (std::size_t i = 0; i < 1000; ++i) {
        ASSERT_FLOAT_EQ(out[i * 2], clip->samples()[i * 2] * 0.5f) << i;
        ASSERT_FLOAT_EQ(out[i * 2 + 1], clip->samples()[i * 2 + 1] * 0.5f) << i;
    }
    // A change of volume or pan is heard from the next frame on.
    channel->setTransform(SoundTransform{1.0, 1.0});  // right only
    out = device.pull(10);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], clip->samples()[1000 * 2 + 1]);
    EXPECT_NEAR(channel->position(), 1010 * 1000.0 / 44100, 1e-9);
}

TEST_F(NullDeviceTest, ARepeatReplaysFromTheStartPositionAndCompletesOnALaterTurn) {
    auto clip = ramp(4410);                     // 100 ms
    auto channel = device.play(clip, 50, 1);    // from 50 ms, one repeat: 2 × 2205 frames
    int completed = 0;
    channel->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completed; });
    auto out = device.pull(2205 + 2205 + 100);
    EXPECT_FLOAT_EQ(out[0], clip->samples()[2205 * 2]);
    EXPECT_FLOAT_EQ(out[2205 * 2], clip->samples()[2205 * 2]);  // the repeat starts at 50 ms again
    EXPECT_FLOAT_EQ(out[(2205 * 2 - 1) * 2], clip->samples()[4409 * 2]);
    EXPECT_EQ(out[4410 * 2 + 2], 0.0f);                         // silence after the end
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(completed, 0) << "the notice comes on a later turn";
    loop.drain();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(device.activeChannels(), 0u);
}

TEST_F(NullDeviceTest, StoppedChannelsFallSilentWithoutACompletionNotice) {
    auto a = device.play(ramp(44100));
    auto b = device.play(ramp(44100));
    int completed = 0;
    a->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completed; });
    device.pull(10);
    a->stop();
    auto out = device.pull(10);
    EXPECT_FLOAT_EQ(out[0], 0.001f * 10);  // only b
    device.stopAll();
    out = device.pull(10);
    EXPECT_EQ(std::accumulate(out.begin(), out.end(), 0.0f), 0.0f);
    loop.drain();
    EXPECT_EQ(completed, 0);
}

TEST_F(NullDeviceTest, ChannelsAddUpAndTheSumIsClipped) {
    std::vector<float> loud(400, 0.75f);
    auto clip = std::make_shared<const SoundClip>(loud, "loud");
    device.play(clip);
    device.play(clip);
    auto out = device.pull(100);
    EXPECT_EQ(out[0], 1.0f);
    device.play(std::make_shared<const SoundClip>(std::vector<float>(200, 0.25f), "soft"));
    device.play(std::make_shared<const SoundClip>(std::vector<float>(200, 0.125f), "softer"));
    EXPECT_FLOAT_EQ(device.pull(1)[0], 1.0f);  // 0.75 + 0.75 + 0.25 + 0.125, clipped
}

TEST_F(NullDeviceTest, ThePullStreamDeliversExactlyWhatItsCallbackWrote) {
    std::vector<std::size_t> requests;
    std::uint32_t counter = 0;
    auto stream = std::make_shared<PcmStream>([&](PcmStream::Writer& w) {
        requests.push_back(device.framesMixed());
        // Sample by sample, left then right, like the music player's block writer.
        for (int i = 0; i < 8192; ++i) {
            w.writeFloat(static_cast<float>(counter) / 65536.0f);
            w.writeFloat(-static_cast<float>(counter) / 65536.0f);
            ++counter;
        }
    });
    auto channel = device.playStream(stream);
    std::vector<float> all;
    for (int i = 0; i < 5; ++i) {  // pulls that do not line up with the 8192-frame blocks
        auto part = device.pull(5000);
        all.insert(all.end(), part.begin(), part.end());
    }
    ASSERT_EQ(all.size(), 25000u * 2);
    for (std::size_t i = 0; i < 25000; ++i) {
        ASSERT_EQ(all[i * 2], static_cast<float>(i) / 65536.0f) << i;
        ASSERT_EQ(all[i * 2 + 1], -static_cast<float>(i) / 65536.0f) << i;
    }
    // Asked for data only when what was written ran out: at frames 0, 8192, 16384 and 24576,
    // inside the pulls that start at 0, 5000, 15000 and 20000.
    EXPECT_EQ(requests, (std::vector<std::size_t>{0, 5000, 15000, 20000}));
    EXPECT_TRUE(channel->isPlaying());
}

TEST_F(NullDeviceTest, AShortAnswerEndsTheStreamAfterWhatItGot) {
    int calls = 0;
    auto stream = std::make_shared<PcmStream>([&](PcmStream::Writer& w) {
        ++calls;
        int n = calls == 1 ? 4096 : 100;  // the second answer is too short to go on
        for (int i = 0; i < n; ++i) w.writeFrame(0.5f, 0.25f);
    });
    auto channel = device.playStream(stream);
    bool completed = false;
    channel->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { completed = true; });
    auto out = device.pull(5000);
    EXPECT_EQ(out[(4196 - 1) * 2], 0.5f);
    EXPECT_EQ(out[4196 * 2], 0.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(channel->isPlaying());
    loop.drain();
    EXPECT_TRUE(completed);
}

TEST(NullDeviceClockedTest, FollowsTheLoopClockSoSoundsEndOnTime) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    NullAudioDevice device(NullAudioDevice::Mode::Clocked, &loop);
    auto channel = device.play(ramp(4410));  // 100 ms
    bool completed = false;
    channel->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { completed = true; });
    loop.advance(90);
    EXPECT_TRUE(channel->isPlaying());
    EXPECT_NEAR(channel->position(), 90, 0.05);
    loop.advance(20);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_TRUE(completed);
}

TEST(AudioDeviceOpenTest, FallsBackToTheNullDeviceWhenNoOutputOpens) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    std::unique_ptr<AudioDevice> device;
    testsupport::LogRecorder log;
    {
        testsupport::EnvGuard env;
        env.set("SDL_AUDIODRIVER", "no-such-driver");
        device = AudioDevice::open(loop);
    }
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->hasOutput());
    EXPECT_EQ(device->backendName(), "null");
    // Said once, as a warning: the game goes on silent.
    EXPECT_EQ(log.count("no audio output"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
    // Playing on it is harmless, and the clock still moves its channels on.
    auto channel = device->play(ramp(441));
    loop.advance(20);
    EXPECT_FALSE(channel->isPlaying());
}

// On a machine without a sound card the ALSA probe fails; the sound library's own account of it
// never reaches the console.
TEST(SdlAudioDeviceTest, TheSoundLibraryPrintsNothingWhileSdlProbesForAnOutput) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    testsupport::EnvGuard env;
    env.set("SDL_AUDIODRIVER", "alsa");
    env.set("ALSA_CONFIG_PATH", "/nonexistent/alsa.conf");  // a probe that fails on any machine
    std::string why;
    ::testing::internal::CaptureStderr();
    auto device = SdlAudioDevice::open(loop, &why);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_EQ(printed, "");
}

TEST(SdlAudioDeviceTest, OpensOnTheDummyDriverAndMixesAheadOnTheApplicationThread) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    testsupport::EnvGuard env;
    env.set("SDL_AUDIODRIVER", "dummy");
    std::string why;
    auto device = SdlAudioDevice::open(loop, &why);
    ASSERT_TRUE(device) << why;
    EXPECT_TRUE(device->hasOutput());
    EXPECT_EQ(device->backendName(), "dummy");
    int requests = 0;
    auto stream = std::make_shared<PcmStream>([&](PcmStream::Writer& w) {
        ++requests;
        for (int i = 0; i < 8192; ++i) w.writeFrame(0.1f, 0.1f);
    });
    auto thread = std::this_thread::get_id();
    std::thread::id askedOn;
    auto stream2 = std::make_shared<PcmStream>([&](PcmStream::Writer& w) {
        askedOn = std::this_thread::get_id();
        for (int i = 0; i < 8192; ++i) w.writeFrame(0.1f, 0.1f);
    });
    device->playStream(stream);
    device->playStream(stream2);
    // The dummy driver consumes in real time; as it does, the loop's turns top the buffer up and
    // the streams are asked for data here, on the application thread.
    EXPECT_TRUE(loop.runUntil([&] { return requests >= 1; }));
    EXPECT_EQ(askedOn, thread);
    EXPECT_GT(device->bufferedFrames(), 0u);
}

}  // namespace
