// Timeline bundles (a zip of "timeline.json", its atlas images and sounds): the bundle is read or
// refused, and a timeline that loads plays every clip it holds: frame by frame, through every
// sequence and to frames outside it, on the player's clock, then disposed. Mode byte: even, the
// input is the whole zip; odd, the input is the text of "timeline.json", put in the zip of the test
// bundle in place of its own (keeping its atlas and sound), so that mutations reach the JSON.
#include "FixtureZip.h"
#include "FuzzInput.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/timeline/TimelineBundle.h"
#include "platform/timeline/TimelineClip.h"
#include "platform/timeline/TimelinePlayer.h"
#include "support/TimelineFixtures.h"

using fuzzing::FuzzInput;
using namespace platform;

namespace {

const fuzzing::FixtureZip& fixture() {
    static const fuzzing::FixtureZip zip(testsupport::rabbitTimelineZip(), TimelineBundle::DESCRIPTION_ENTRY);
    return zip;
}

constexpr int FRAMES_PER_CLIP = 16;

void play(const std::shared_ptr<const Timeline>& timeline, const std::string& symbol, TimelinePlayer& player) {
    auto clip = TimelineClip::create(timeline, symbol, &player, true);
    clip->play();
    for (int f = 0; f < FRAMES_PER_CLIP; ++f) clip->update();
    for (const TimelineSequence& s : timeline->symbol(symbol)->sequences) {
        clip->gotoAndPlay(s.name);
        clip->update();
        clip->gotoAndStop(s.name);
    }
    for (int frame : {-1, 0, 1, clip->totalFrames(), clip->totalFrames() + 1}) {
        clip->gotoAndPlay(frame);
        clip->update();
    }
    player.advanceTime(0.5);
    clip->dispose();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static EventLoop loop{EventLoop::ClockMode::Manual};
    (void)fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    const FuzzInput body = in.rest();
    Bytes zip;
    if (in.mode() % 2) {
        zip = fixture().with(body.bytes());
    } else {
        zip.assign(body.bytes().begin(), body.bytes().end());
    }
    std::shared_ptr<const Timeline> timeline;
    try {
        timeline = TimelineBundle::parse(zip, "FUZZ_TIMELINE");
    } catch (const Error&) {
        return 0;
    }
    NullAudioDevice audio;
    {
        TimelinePlayer player(&audio);
        for (const auto& [name, symbol] : timeline->symbols()) play(timeline, name, player);
    }
    EventLoop::current().drain();
    return 0;
}
