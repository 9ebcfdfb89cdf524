// SoundSynth: the sample content's sounds, synthesised from tracks of notes (docs/content.md): a
// few voices (sine, square, triangle, saw, bell, pluck, pad, bass, kick, hat, noise), notes in
// scientific pitch with lengths in beats, chords, rests and pitch sweeps, mixed to stereo.
#pragma once

#include <string>
#include <vector>

namespace tools {

class SoundSynth {
public:
    static constexpr int RATE = 44100;
    static constexpr int CHANNELS = 2;

    // One "track VOICE [key=value ...]: NOTES" or "sweep VOICE FROM_HZ TO_HZ SECONDS [...]" line.
    struct Line {
        std::string text;
        std::string where;
    };

    struct Result {
        std::vector<float> samples;  // interleaved stereo
        double seconds = 0;          // length of the notes, without the release tail
    };

    // Mixes the lines at `tempo` beats a minute. With `loopTail` > 0 every track is rendered
    // again from its start after its end for that many seconds, so that a player that jumps back
    // by the notes' length at the end hears no seam. Throws std::invalid_argument naming the
    // line's place for a line it does not understand.
    static Result render(const std::vector<Line>& lines, double tempo, double loopTail = 0);

    // The frequency of a note such as "A4" (440 Hz), "C#5" or "Eb3".
    static double frequencyOf(const std::string& note);
};

}  // namespace tools
