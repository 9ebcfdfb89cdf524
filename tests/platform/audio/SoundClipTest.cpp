#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/SoundClip.h"
#include "platform/runtime/Error.h"
#include "support/SoundFixtures.h"

using namespace platform;
using testsupport::SoundFormat;

namespace {

// The encoder records its delay and padding in the file's LAME header and the decoder trims
// them, so the length comes out exact but for a frame or two of resampling rounding.
constexpr double LENGTH_TOLERANCE_FRAMES = 2;

struct Case {
    const char* label;
    SoundFormat format;
    int rate;
    int channels;
};

class DecodeTest : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeTest, ComesOutAtTheRightLengthAndLevelAsStereoAt44100) {
    const Case& c = GetParam();
    const double seconds = 0.5, amplitude = 0.5;
    auto bytes = testsupport::encodeSound(testsupport::sineWave(440, seconds, amplitude, c.rate, c.channels), c.rate,
                                          c.channels, c.format);
    auto clip = SoundClip::decode(bytes, "SE_TEST");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "SE_TEST");
    EXPECT_NEAR(static_cast<double>(clip->frames()), seconds * SoundClip::SAMPLE_RATE, LENGTH_TOLERANCE_FRAMES) << c.label;
    EXPECT_NEAR(clip->lengthMs(), 500, 1000 * LENGTH_TOLERANCE_FRAMES / SoundClip::SAMPLE_RATE);
    // A sine of amplitude a has an RMS of a / sqrt(2); lossy coding keeps it within a few percent.
    // Measure away from the edges, where encoders fade in and out.
    std::size_t from = clip->frames() / 5, to = clip->frames() * 4 / 5;
    double expected = amplitude / std::sqrt(2.0);
    EXPECT_NEAR(testsupport::rms(clip->samples(), 0, from, to), expected, expected * 0.05) << c.label;
    EXPECT_NEAR(testsupport::rms(clip->samples(), 1, from, to), expected, expected * 0.05) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeTest,
                         ::testing::Values(Case{"mp3 stereo 44100", SoundFormat::Mp3, 44100, 2},
                                           Case{"mp3 mono 22050", SoundFormat::Mp3, 22050, 1},
                                           Case{"ogg stereo 44100", SoundFormat::Ogg, 44100, 2},
                                           Case{"ogg mono 48000", SoundFormat::Ogg, 48000, 1}),
                         [](const auto& info) {
                             std::string s = info.param.label;
                             for (char& ch : s)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

TEST(SoundClipTest, CorruptOrUnknownDataFailsWithAnErrorNamingTheAsset) {
    auto good = testsupport::encodeSound(testsupport::sineWave(440, 0.2, 0.5), 44100, 2, SoundFormat::Mp3);
    std::vector<std::uint8_t> garbageMp3{0xFF, 0xFB};  // an MPEG sync word and nothing valid after it
    for (int i = 0; i < 4000; ++i) garbageMp3.push_back(static_cast<std::uint8_t>((i * 7919) & 0xFF));
    std::vector<std::uint8_t> brokenOgg{'O', 'g', 'g', 'S', 0, 2, 9, 9, 9};
    std::vector<std::uint8_t> wav = testsupport::encodeSound(testsupport::sineWave(440, 0.1, 0.5), 44100, 2,
                                                             SoundFormat::Wav);
    std::vector<std::vector<std::uint8_t>> inputs{{}, garbageMp3, brokenOgg, wav, {good.begin(), good.begin() + 3}};
    for (const auto& bytes : inputs) {
        try {
            SoundClip::decode(bytes, "SE_BROKEN");
            ADD_FAILURE() << "decoded " << bytes.size() << " bad bytes";
        } catch (const Error& e) {
            EXPECT_EQ(e.name(), "AudioError");
            EXPECT_NE(e.message().find("SE_BROKEN"), std::string::npos) << e.message();
        }
    }
}

TEST(SoundClipTest, ExtractCopiesFramesAndStopsAtTheEnd) {
    SoundClip clip({0.f, 1.f, 2.f, 3.f, 4.f, 5.f}, "three");
    float out[8] = {};
    EXPECT_EQ(clip.extract(out, 4, 1), 2u);
    EXPECT_EQ(out[0], 2.f);
    EXPECT_EQ(out[3], 5.f);
    EXPECT_EQ(clip.extract(out, 4, 3), 0u);
}

// A streamed clip gives the frames a whole decode gives, read on in pieces and after a jump back
// (a loop's restart) or forward, and holds only its compressed bytes.
TEST(SoundClipTest, AClipDecodedWholeHoldsItsSamplesAndNothingBeyondThem) {
    for (SoundFormat format : {SoundFormat::Mp3, SoundFormat::Ogg}) {
        SCOPED_TRACE(format == SoundFormat::Mp3 ? "mp3" : "ogg");
        // Long enough for the decoding to grow its buffer many times, short of streaming.
        auto bytes = testsupport::encodeSound(testsupport::sineWave(440, 1.3, 0.5), 44100, 2, format);
        auto clip = format == SoundFormat::Mp3 ? SoundClip::decodeMp3(bytes, "SE_TEST") : SoundClip::decodeOgg(bytes, "SE_TEST");
        EXPECT_EQ(clip->samples().capacity(), clip->samples().size());
        EXPECT_EQ(clip->bytesHeld(), clip->frames() * SoundClip::CHANNELS * sizeof(float));
    }
    // Samples made by code, with room to spare and an odd count that gets its missing sample.
    std::vector<float> made(3, 0.25f);
    made.reserve(1000);
    SoundClip clip(std::move(made), "SE_MADE");
    EXPECT_EQ(clip.frames(), 2u);
    EXPECT_EQ(clip.bytesHeld(), 4 * sizeof(float));
}

TEST(SoundClipTest, AStreamedClipReadsTheFramesOfAWholeDecodeAndHoldsOnlyItsBytes) {
    for (SoundFormat format : {SoundFormat::Mp3, SoundFormat::Ogg}) {
        SCOPED_TRACE(format == SoundFormat::Mp3 ? "mp3" : "ogg");
        auto bytes = testsupport::encodeSound(testsupport::sineWave(330, 2.0, 0.5), 44100, 2, format);
        auto whole = format == SoundFormat::Mp3 ? SoundClip::decodeMp3(bytes, "BGM_TEST") : SoundClip::decodeOgg(bytes, "BGM_TEST");
        auto streamed = SoundClip::stream(bytes, "BGM_TEST");
        ASSERT_TRUE(streamed->streamed());
        EXPECT_FALSE(whole->streamed());
        ASSERT_EQ(streamed->frames(), whole->frames());
        EXPECT_TRUE(streamed->samples().empty());
        EXPECT_LT(streamed->bytesHeld(), whole->bytesHeld() / 4);
        auto same = [&](std::size_t start, std::size_t count) {
            std::vector<float> got(count * 2), want(count * 2);
            const std::size_t n = streamed->extract(got.data(), count, start);
            EXPECT_EQ(n, whole->extract(want.data(), count, start)) << "at " << start;
            for (std::size_t i = 0; i < n * 2; ++i)
                if (std::abs(got[i] - want[i]) > 1e-5f) {
                    ADD_FAILURE() << "sample " << i << " of the piece at frame " << start << ": " << got[i] << " vs " << want[i];
                    return;
                }
        };
        for (std::size_t at = 0; at < whole->frames(); at += 1000) same(at, 1000);
        same(12345, 777);                 // back to a loop's start
        same(whole->frames() - 300, 1000);  // forward, past the end: only what is left
        std::vector<float> none(8);
        EXPECT_EQ(streamed->extract(none.data(), 4, whole->frames()), 0u);
    }
}

TEST(SoundClipTest, OnlySoundsOfMusicsLengthAreStreamed) {
    struct Case {
        double seconds;
        bool streamed;
    };
    for (const Case& c : {Case{1.0, false}, Case{SoundClip::STREAM_FROM_SECONDS + 0.5, true}}) {
        auto bytes = testsupport::encodeSound(testsupport::sineWave(440, c.seconds, 0.5, 22050, 1), 22050, 1, SoundFormat::Mp3);
        auto clip = SoundClip::decode(bytes, "SOUND");
        EXPECT_EQ(clip->streamed(), c.streamed) << c.seconds << " s";
        EXPECT_NEAR(clip->lengthMs(), c.seconds * 1000, 5);
    }
}

}  // namespace
