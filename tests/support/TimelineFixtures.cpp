/*
 * Describes a small timeline in memory (pictures, one sound and two clips) and has the bundle
 * builder zip it. The parts are tied together by name: `main` picks a clip, and keyframes and
 * sound cues refer to the clips, pictures and sounds listed in the same source. Renaming one
 * therefore means changing its uses too.
 */
#include "support/TimelineFixtures.h"

#include "support/SoundFixtures.h"
#include "tools/timelinebundle/TimelineBundleBuilder.h"

namespace testsupport {

tools::TimelineSource rabbitTimelineSource() {
    tools::TimelineSource s;
    s.frameRate = 60;
    s.main = "root";
    s.pictures = {{"body", platform::BitmapData(20, 10, 0xFFFF0000), 10, 5},
                  {"hand", platform::BitmapData(4, 4, 0xFF00FF00), 0, 0},
                  {"hit", platform::BitmapData(30, 30, 0x400000FF), 0, 0}};
    // The tone is 4410 frames, or 8820 interleaved samples; the rate and channel count passed here
    // must match the defaults sineWave used.
    s.sounds = {{"SE_POP", encodeSound(sineWave(440, 0.1, 0.5), 44100, 2, SoundFormat::Mp3), "mp3"}};
    // A keyframe covers `duration` frames from `frame` on, so the body's three keyframes fill
    // 1..4, 5..8 and 9..12 without a gap. The hands end after frame 4, so "jump" and the later
    // sequences run without them.
    s.clips = nlohmann::json::parse(R"({
      "root": {
        "frames": 12,
        "sequences": [{"name": "idle", "first": 1, "last": 4}, {"name": "jump", "first": 5, "last": 9},
                      {"name": "blink", "first": 10, "last": 10}, {"name": "tail", "first": 11, "last": 12}],
        "layers": [
          {"keyframes": [{"frame": 1, "duration": 4, "instance": "body", "picture": "body"},
                         {"frame": 5, "duration": 4, "instance": "body", "picture": "body", "tween": true},
                         {"frame": 9, "duration": 4, "instance": "body", "picture": "body", "x": 40}]},
          {"keyframes": [{"frame": 1, "duration": 4, "instance": "hands", "clip": "hands", "x": 10, "y": -5}]},
          {"keyframes": [{"frame": 1, "duration": 12, "instance": "hit_head", "picture": "hit", "x": 5, "y": -20}]}
        ],
        "sounds": [{"frame": 6, "sound": "SE_POP"}],
        "actions": [{"frame": 12, "action": "stop"}]
      },
      "hands": {
        "frames": 6,
        "sequences": [{"name": "down", "first": 1, "last": 3}, {"name": "up", "first": 4, "last": 6}],
        "layers": [{"keyframes": [{"frame": 1, "duration": 6, "instance": "hand", "picture": "hand"}]}]
      }
    })");
    return s;
}

// The source is made and zipped again on each call.
platform::Bytes rabbitTimelineZip() { return tools::TimelineBundleBuilder::buildZip(rabbitTimelineSource()); }

}  // namespace testsupport
