/*
 * Steps clips through a 12-frame test timeline and checks which frame, sequence and parts they
 * show, then loads good and broken bundles. A clip moves either by hand through update(), as the
 * fixture's outer clip does, or on a clock through advanceTime(), as its nested clip does. Showing
 * a frame can raise a sequence end, start a sound, stop the clip, or add and remove nested clips.
 * Most bundle tests change a good source in memory, build a zip from it and expect parse() to
 * refuse it with an error naming the asset.
 */
#include <gtest/gtest.h>

#include "platform/audio/NullAudioDevice.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/DisplayTree.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/timeline/TimelineBundle.h"
#include "platform/timeline/TimelineClip.h"
#include "platform/timeline/TimelinePlayer.h"
#include "support/SoundFixtures.h"
#include "support/TestSupport.h"
#include "support/TimelineFixtures.h"
#include "tools/timelinebundle/TimelineBundleBuilder.h"

using namespace platform;

namespace {

// Parsed once on first use and then shared as read-only data, so the playing state has to live in
// each clip.
std::shared_ptr<const Timeline> rabbit() {
    static std::shared_ptr<const Timeline> t = TimelineBundle::parse(testsupport::rabbitTimelineZip(), "REEL_TEST");
    return t;
}

// The player is given the address of audio, and the clip that of the player, so this order must
// stay: destruction runs backwards and takes the clip first.
struct TimelineClipTest : ::testing::Test {
    EventLoop loop{EventLoop::ClockMode::Manual};
    NullAudioDevice audio;
    TimelinePlayer player{&audio};
    std::shared_ptr<TimelineClip> clip = TimelineClip::create(rabbit(), "", &player);
    std::vector<std::string> ends;

    void SetUp() override {
        // Records the sequence name with the frame shown at that moment. An end raised before the
        // frame had changed would read "jump@8" instead of "jump@9".
        clip->addEventListener(TimelineClip::SEQUENCE_END, [this](Event& e) {
            ends.push_back(*e.dataAs<std::string>() + "@" + std::to_string(clip->currentFrame()));
        });
    }
    // The frame is read after each update(), so the starting frame is not in the list: from frame
    // 5, steps(3) gives 6, 7, 8.
    std::vector<int> steps(int n) {
        std::vector<int> frames;
        for (int i = 0; i < n; ++i) {
            clip->update();
            frames.push_back(clip->currentFrame());
        }
        return frames;
    }
};

TEST_F(TimelineClipTest, ASequencePlaysWithinItselfAndRaisesItsEndOnItsLastFrame) {
    EXPECT_EQ(clip->totalFrames(), 12);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_FALSE(clip->isPlaying()) << "a clip starts stopped";
    EXPECT_EQ(steps(1), std::vector<int>{1});

    clip->gotoAndPlay("jump");
    EXPECT_EQ(clip->currentFrame(), 5);
    EXPECT_EQ(clip->currentSequence(), "jump");
    EXPECT_EQ(steps(3), (std::vector<int>{6, 7, 8}));
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(steps(1), std::vector<int>{9});
    EXPECT_EQ(ends, std::vector<std::string>{"jump@9"}) << "raised by the step that shows the last frame";
    EXPECT_EQ(steps(2), (std::vector<int>{5, 6})) << "then it starts again at its first frame";

    // Switching sequences; a jump that lands on a last frame raises the end at once.
    clip->gotoAndStop("idle");
    EXPECT_EQ(clip->currentSequence(), "idle");
    EXPECT_EQ(steps(2), (std::vector<int>{1, 1}));
    ends.clear();
    // Frame 4 is the last of "idle", so reaching it by number raises the end even though the clip
    // is stopped.
    clip->gotoAndStop(4);
    EXPECT_EQ(ends, std::vector<std::string>{"idle@4"});
    EXPECT_EQ(clip->getSequenceByName("tail")->first, 11);
    EXPECT_EQ(clip->sequences().size(), 4u);

    // A frame number plays on through the whole timeline; the last frame's action stops it.
    clip->gotoAndPlay(8);
    EXPECT_EQ(steps(5), (std::vector<int>{9, 10, 11, 12, 12}));
    EXPECT_FALSE(clip->isPlaying());
    // An unknown name is an error, unlike a frame number that is too large.
    EXPECT_THROW(clip->gotoAndPlay("nope"), Error);
    clip->gotoAndStop(99);
    EXPECT_EQ(clip->currentFrame(), 12) << "a frame past the end stands for the last";
}

TEST_F(TimelineClipTest, AOneFrameSequenceDoesNotRunOnIntoTheNextSequence) {
    // The end is raised while jumping, before a holder that listens only afterwards is ready;
    // stepping keeps the clip on the one frame and raises the end again.
    clip->gotoAndPlay("blink");
    EXPECT_EQ(ends, std::vector<std::string>{"blink@10"});
    ends.clear();
    EXPECT_EQ(steps(3), (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(ends, (std::vector<std::string>{"blink@10", "blink@10", "blink@10"}));
    EXPECT_EQ(clip->currentSequence(), "blink");
}

TEST_F(TimelineClipTest, AListenerThatJumpsOrStopsWinsOverTheRestOfTheStep) {
    clip->addEventListener(TimelineClip::SEQUENCE_END, [this](Event& e) {
        if (*e.dataAs<std::string>() == "jump") clip->gotoAndPlay("idle");
    });
    // Four steps go 6, 7, 8, 9, and the end raised on 9 calls gotoAndPlay() from inside update().
    // The rest of that step must not overwrite the listener's choice; the next step then goes from
    // 1 to 2.
    clip->gotoAndPlay("jump");
    steps(4);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_EQ(clip->currentSequence(), "idle");
    EXPECT_EQ(steps(1), std::vector<int>{2});
}

TEST_F(TimelineClipTest, NestedClipsRunOnThePlayersClockWhileTheOuterClipIsSteppedByHand) {
    // This plain pointer does not keep the nested clip alive, so it has to be fetched again after
    // a jump that removes the part.
    TimelineClip* hands = clip->getChildClip("hands");
    ASSERT_NE(hands, nullptr);
    EXPECT_TRUE(hands->isPlaying());
    EXPECT_TRUE(hands->onPlayerClock());
    EXPECT_FALSE(clip->onPlayerClock());
    EXPECT_EQ(hands->parentClip(), clip.get());
    // Three sixtieths of a second are three frames, from 1 to 4.
    player.advanceTime(3.0 / 60);
    EXPECT_EQ(hands->currentFrame(), 4);
    EXPECT_EQ(clip->currentFrame(), 1) << "the outer clip is off the clock";
    // Puts the nested clip into a sequence of its own, so that a restart caused by the outer
    // clip's jump and step would show.
    hands->gotoAndStop("down");
    hands->gotoAndPlay("up");
    clip->gotoAndPlay("idle");
    clip->update();
    EXPECT_EQ(clip->getChildClip("hands"), hands) << "the same part carries on across frames";
    EXPECT_EQ(hands->currentSequence(), "up");
    player.advanceTime(1.0 / 60);
    EXPECT_EQ(hands->currentFrame(), 5);

    // Frames 5.. have no hands: the nested clip goes; it comes back new at frame 1.
    std::weak_ptr<DisplayObject> old = hands->shared_from_this();
    int added = 0;
    TimelineClip* addedClip = nullptr;
    // The listener sits on the outer clip while e.target() is the object that was added, so the
    // cast picks out nested clips. The frame is checked inside the listener because that is the
    // moment a handler would first use the clip.
    clip->addEventListener(DisplayEvents::ADDED, [&](Event& e) {
        if (auto* c = dynamic_cast<TimelineClip*>(e.target())) {
            ++added;
            addedClip = c;
            EXPECT_EQ(c->currentFrame(), 1) << "a nested clip is laid out before it is announced";
        }
    });
    clip->gotoAndStop("jump");
    EXPECT_EQ(clip->getChildClip("hands"), nullptr);
    EXPECT_TRUE(old.expired() || old.lock()->isDisposed());
    // Zero also shows that the outer clip, stepped by hand, is not counted.
    EXPECT_EQ(player.clipCount(), 0u);
    clip->gotoAndStop(1);
    EXPECT_EQ(added, 1);
    ASSERT_NE(clip->getChildClip("hands"), nullptr);
    EXPECT_EQ(addedClip, clip->getChildClip("hands"));
    EXPECT_EQ(clip->getChildClip("hands")->currentFrame(), 1);

    // In a display tree, clips on the clock move with the tree's frames; the outer clip does not.
    auto root = std::make_shared<Sprite>();
    // The tree has no GPU context and is only advanced, not rendered. The player is not advanced
    // from here on, so the two frames from 1 to 3 come from the tree's time.
    DisplayTree tree(nullptr, root, Rectangle(0, 0, 100, 100));
    tree.start();
    root->addChild(clip);
    tree.advanceTime(2.0 / 60);
    EXPECT_EQ(clip->getChildClip("hands")->currentFrame(), 3);
    EXPECT_EQ(clip->currentFrame(), 1);
    // Reaches the nested clips as well as the outer one, so two more sixtieths leave "hands" on
    // frame 3.
    clip->stopAll();
    tree.advanceTime(2.0 / 60);
    EXPECT_EQ(clip->getChildClip("hands")->currentFrame(), 3);
}

TEST_F(TimelineClipTest, AClipOnTheClockStepsAtItsFrameRateAndOneSixtiethIsOneFrame) {
    // The last argument puts this outer clip itself on the clock. Three separate sixtieths must
    // add up to three whole frames, 5 to 8, with none lost to rounding.
    auto timed = TimelineClip::create(rabbit(), "", &player, true);
    timed->gotoAndPlay("jump");
    for (int i = 0; i < 3; ++i) timed->advanceTime(1.0 / 60);
    EXPECT_EQ(timed->currentFrame(), 8);
    // Half a frame of time shows no change but is kept, so the next half completes the step to 9.
    player.advanceTime(0.5 / 60);
    EXPECT_EQ(timed->currentFrame(), 8);
    player.advanceTime(0.5 / 60);
    EXPECT_EQ(timed->currentFrame(), 9);
    // At 30 frames a second one frame lasts 2/60 s, so this advance moves the clip once, from 5 to
    // 6.
    auto slow = TimelineClip::create(rabbit(), "", &player, true, 30);
    slow->gotoAndPlay("jump");
    player.advanceTime(2.0 / 60);
    EXPECT_EQ(slow->currentFrame(), 6);
}

TEST_F(TimelineClipTest, PartsHaveBoundsVisibilityAndTweenedPlaces) {
    Rectangle body = clip->getPartBounds("body");
    EXPECT_EQ(body, (Rectangle{-10, -5, 20, 10}));
    EXPECT_EQ(clip->getPartBounds("hit_head"), (Rectangle{5, -20, 30, 30}));
    EXPECT_TRUE(clip->getPartBounds("nothing").isEmpty());
    // Parts are display children in layer order, named by instance.
    ASSERT_EQ(clip->numChildren(), 3);
    EXPECT_EQ(clip->getChildAt(0)->name(), "body");
    EXPECT_EQ(clip->getChildAt(1).get(), clip->getChildClip("hands"));
    EXPECT_EQ(clip->getChildByName("hit_head").get(), clip->part("hit_head")->object.get());
    clip->gotoAndStop(7);  // half way through the tween from x 0 to 40
    // The body's left edge starts at -10 and the tween has moved it by 20, so it stands at 10.
    // "hands" is not on this frame, which leaves two children.
    EXPECT_EQ(clip->getPartBounds("body"), (Rectangle{10, -5, 20, 10}));
    EXPECT_EQ(clip->numChildren(), 2);
    clip->gotoAndStop(1);
    TimelineClip::Part* hit = clip->part("hit_head");
    ASSERT_NE(hit, nullptr);
    // Visibility set from outside must last: frame 3 belongs to the same keyframe, so laying it
    // out must not show the part again.
    hit->object->setVisible(false);
    clip->gotoAndStop(3);
    EXPECT_FALSE(clip->part("hit_head")->object->visible()) << "hidden for the rest of its keyframe";
    // The whole clip: body, hit area and the hands nested at (10, -5).
    EXPECT_EQ(clip->getBounds(clip.get()), (Rectangle{-10, -20, 45, 30}));
    // Doubles the 4 × 4 hand about its own origin, so its corner stays at (10, -5).
    clip->getChildClip("hands")->setScale(2);
    EXPECT_EQ(clip->getPartBounds("hands"), (Rectangle{10, -5, 8, 8}));
    // A hidden clip still has bounds, and here its own scale counts: 45 × 0.5 = 22.5. The enlarged
    // hands reach only to 18, so they do not widen it.
    clip->setVisible(false);
    clip->setScale(0.5);
    EXPECT_EQ(clip->getBounds(nullptr).width, 45 * 0.5);
}

TEST_F(TimelineClipTest, FrameSoundsReachTheAudioDeviceAndStopOnRequest) {
    // The jump itself shows frame 5, which is silent; the sound starts with the step to frame 6.
    clip->gotoAndPlay("jump");
    EXPECT_EQ(audio.activeChannels(), 0u);
    clip->update();  // frame 6 plays SE_POP
    ASSERT_EQ(audio.activeChannels(), 1u);
    auto out = audio.pull(2000);
    double level = testsupport::rms(out, 0, 500, 2000);
    // A sine of amplitude 0.5 has an RMS level of 0.5 / √2, about 0.354. The first 500 samples are
    // left out of the measurement.
    EXPECT_NEAR(level, 0.5 / std::sqrt(2.0), 0.05);
    // The same sound goes on playing, so the second pull should hold about half the level, near
    // 0.177.
    player.setSoundVolume(0.5);
    out = audio.pull(2000);
    EXPECT_NEAR(testsupport::rms(out, 0, 0, 2000), level / 2, 0.03) << "a volume change reaches playing sounds";
    // The level is compared with exactly zero, since a stopped sound adds nothing to the mix.
    player.stopAllSounds();
    out = audio.pull(100);
    EXPECT_EQ(testsupport::rms(out, 0, 0, 100), 0.0);
    EXPECT_EQ(player.playingSounds(), 0u);
}

TEST_F(TimelineClipTest, DisposeLeavesTheClockFreesNestedClipsAndSilencesNotices) {
    auto timed = TimelineClip::create(rabbit(), "", &player, true);
    std::weak_ptr<DisplayObject> hands = timed->getChildClip("hands")->shared_from_this();
    EXPECT_EQ(player.clipCount(), 3u);  // the outer clips' nested hands and the timed clip
    int notices = 0;
    timed->addEventListener(TimelineClip::SEQUENCE_END, [&](Event&) { ++notices; });
    // Playing "blink" raises its end at once, and that is the one notice counted. After dispose(),
    // neither a whole second on the clock nor a direct update() may add another.
    timed->gotoAndPlay("blink");
    timed->dispose();
    EXPECT_TRUE(timed->isDisposed());
    EXPECT_TRUE(hands.expired() || hands.lock()->isDisposed());
    player.advanceTime(1);
    timed->update();
    EXPECT_EQ(notices, 1);
    // The one left is the fixture clip's own "hands".
    EXPECT_EQ(player.clipCount(), 1u);
}

// Returns the message so that the caller can look for more detail in it. Only Error is caught, so
// an exception of another type escapes and fails the test. When nothing is thrown, the empty
// result makes a later find() fail as well.
std::string bundleError(const Bytes& zip, const std::string& asset) {
    try {
        TimelineBundle::parse(zip, asset);
    } catch (const Error& e) {
        EXPECT_NE(e.message().find(asset), std::string::npos) << e.message();
        return e.message();
    }
    ADD_FAILURE() << "a bad bundle loaded";
    return {};
}

TEST(TimelineBundleTest, BadBundlesGiveClearErrorsNamingTheAsset) {
    Bytes good = testsupport::rabbitTimelineZip();
    // A zip keeps its directory at the end, so its first 100 bytes alone cannot be opened.
    bundleError(Bytes(good.begin(), good.begin() + 100), "REEL_CUT");
    bundleError(toBytes("not a zip"), "REEL_TEXT");
    // Each variant starts from a fresh source, so changes do not pile up. The builder runs outside
    // the try block of bundleError() and has to let the fault through, leaving parse() to find it.
    auto variant = [](const std::function<void(tools::TimelineSource&)>& change) {
        tools::TimelineSource s = testsupport::rabbitTimelineSource();
        change(s);
        return tools::TimelineBundleBuilder::buildZip(s);
    };
    std::string missing = bundleError(variant([](auto& s) { s.pictures.erase(s.pictures.begin()); }), "REEL_NOPIC");
    EXPECT_NE(missing.find("'body'"), std::string::npos) << missing;
    EXPECT_NE(missing.find("frame 1"), std::string::npos) << missing;
    // "root" shows "hands", so pointing "hands" back at "root" closes a circle that could be
    // nested without end. The picture is erased so that the keyframe names one thing only and the
    // circle is what gets reported.
    EXPECT_NE(bundleError(variant([](auto& s) { s.clips["hands"]["layers"][0]["keyframes"][0]["clip"] = "root";
                                                s.clips["hands"]["layers"][0]["keyframes"][0].erase("picture"); }),
                          "REEL_LOOP").find("contains itself"),
              std::string::npos);
    bundleError(variant([](auto& s) { s.sounds.clear(); }), "REEL_NOSOUND");
    // Frame 40 lies past the 12 frames of the timeline.
    bundleError(variant([](auto& s) { s.clips["root"]["sequences"][0]["last"] = 40; }), "REEL_RANGE");
    bundleError(variant([](auto& s) { s.clips["root"]["frames"] = "many"; }), "REEL_TYPE");
    bundleError(variant([](auto& s) { s.main = "stage"; }), "REEL_MAIN");
    bundleError(variant([](auto& s) { s.sounds[0].data = toBytes("garbage sound"); }), "REEL_BADSOUND");
    // "fly" is none of the four sequences, so the action must be refused on loading and not first
    // when frame 12 is reached.
    bundleError(variant([](auto& s) { s.clips["root"]["actions"][0] = {{"frame", 12}, {"action", "gotoAndPlay"}, {"sequence", "fly"}}; }),
                "REEL_ACTION");
    // Moves the second keyframe to frame 3, where the first one still holds.
    bundleError(variant([](auto& s) { s.clips["root"]["layers"][0]["keyframes"][1]["frame"] = 3; }), "REEL_OVERLAP");
    bundleError(variant([](auto& s) { s.clips["root"]["layers"][2]["keyframes"][0]["clip"] = "hands"; }), "REEL_BOTH");
}

// Frame numbers beyond an int were cut into one (4294967308 read as 12), and a keyframe's frame
// plus its duration could overflow.
TEST(TimelineBundleTest, FrameNumbersBeyondAnIntAreRefused) {
    // Cut to 32 bits, 4294967297 becomes 1 and -4294967284 becomes 12, both usable frame numbers,
    // so the range has to be checked before the value is narrowed. 2147483647 is the largest int:
    // adding it to a start frame of 1 already overflows.
    const std::pair<const char*, std::function<void(tools::TimelineSource&)>> cases[] = {
        {"REEL_OVERFLOW", [](auto& s) { s.clips["root"]["layers"][0]["keyframes"][0]["duration"] = 2147483647; }},
        {"REEL_LATE", [](auto& s) { s.clips["root"]["layers"][0]["keyframes"][0]["frame"] = 2147483647; }},
        {"REEL_WIDE", [](auto& s) { s.clips["root"]["frames"] = 4294967308LL; }},
        {"REEL_WIDE_LAST", [](auto& s) { s.clips["root"]["sequences"][0]["last"] = 4294967297LL; }},
        {"REEL_NEGATIVE", [](auto& s) { s.clips["root"]["actions"][0]["frame"] = -4294967284LL; }},
    };
    for (const auto& [asset, change] : cases) {
        tools::TimelineSource s = testsupport::rabbitTimelineSource();
        change(s);
        bundleError(tools::TimelineBundleBuilder::buildZip(s), asset);
    }
}

TEST(TimelineBundleTest, LoadingSettlesOnALaterTurn) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    // Neither call throws, even for junk: success and failure both arrive through the returned
    // promise, once the loop has run.
    auto good = TimelineBundle::load(testsupport::rabbitTimelineZip(), "REEL_TEST");
    auto bad = TimelineBundle::load(toBytes("junk"), "REEL_JUNK");
    EXPECT_TRUE(good.isPending());
    loop.drain();
    ASSERT_TRUE(good.isFulfilled());
    EXPECT_EQ(good.value()->main().frameCount, 12);
    EXPECT_EQ(good.value()->atlases().size(), 1u);
    EXPECT_EQ(good.value()->picture("hand")->region.width, 4);
    ASSERT_TRUE(bad.isRejected());
    EXPECT_NE(bad.error().message().find("REEL_JUNK"), std::string::npos);
}

}  // namespace

namespace {

TEST(TimelineBundleToolTest, TheJsonSourcePacksPicturesIntoAnAtlas) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "face.png", BitmapData(8, 6, 0xFF112233).encodePng());
    // fromJson() looks for "face.png" in the directory passed as its second argument. "hit" has a
    // size and a colour but no file, so it becomes a filled 30 × 20 rectangle.
    auto source = tools::TimelineSource::fromJson(nlohmann::json::parse(R"({
      "pictures": [{"name": "face", "file": "face.png", "pivotX": 4}, {"name": "hit", "width": 30, "height": 20, "color": "#400000FF"}],
      "clips": {"root": {"frames": 2, "layers": [{"keyframes": [{"frame": 1, "picture": "face"}, {"frame": 2, "picture": "hit"}]}]}}
    })"), dir.path());
    auto timeline = TimelineBundle::parse(tools::TimelineBundleBuilder::buildZip(source), "REEL_TOOL");
    const TimelinePicture* face = timeline->picture("face");
    const TimelinePicture* hit = timeline->picture("hit");
    ASSERT_TRUE(face && hit);
    // The pivot is the picture's origin, so pivotX 4 puts the left edge at -4; pivotY is left out
    // and counts as 0.
    EXPECT_EQ(face->localBounds(), (Rectangle{-4, 0, 8, 6}));
    const BitmapData& atlas = timeline->atlases()[0];
    EXPECT_EQ(atlas.getPixel32(static_cast<int>(face->region.x), static_cast<int>(face->region.y)), 0xFF112233u);
    // The last pixel of the 30 × 20 area is at (29, 19). It shows that the fill reaches the far
    // corner and that full blue survives beside an alpha of 0x40.
    EXPECT_EQ(atlas.getPixel32(static_cast<int>(hit->region.x + 29), static_cast<int>(hit->region.y + 19)), 0x400000FFu);
    // A picture with neither a file nor a size is refused while the source is read, before
    // anything is packed.
    EXPECT_THROW(tools::TimelineSource::fromJson(nlohmann::json::parse(R"({"pictures": [{"name": "x"}], "clips": {}})"), dir.path()),
                 std::runtime_error);
}

}  // namespace
