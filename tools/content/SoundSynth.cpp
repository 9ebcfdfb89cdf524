/*
 * Turns text lines into stereo samples in two passes. The first parses the lines into a plan of
 * notes with start and length in seconds and pitches in Hz; the second computes each planned note
 * frame by frame with sample and adds it to one buffer through mix. The plan must be complete
 * before mixing, because the longest track or sweep sets the size of the buffer. Parsing errors
 * are caught per line in render, which puts the line's place in front. At the end the whole mix is
 * scaled down if it is too loud.
 */
#include "tools/content/SoundSynth.h"

#include "tools/content/AssetTree.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tools {

namespace {

constexpr double TAU = 2 * std::numbers::pi;
// Release after a note's end, so notes do not click off.
constexpr double RELEASE = 0.06;
// The mix is scaled down to this peak when it would be louder.
constexpr double PEAK = 0.85;
// The longest sound a description makes: the game's longest track is a few minutes; a length
// beyond this would ask for gigabytes of samples.
constexpr double MAX_SECONDS = 600;
// The shortest track that loops: the loop replays the track once per its length over the tail,
// so a track of almost no length would be copied without end.
constexpr double MIN_LOOP_SECONDS = 0.05;
// Octaves a note may name: C0 is 16 Hz, C10 beyond hearing.
constexpr double MAX_OCTAVE = 10;

// One word of a track: a single pitch, a chord with several entries in hz, or a rest. The length
// stays in beats until render multiplies it by the seconds per beat.
struct Note {
    std::vector<double> hz;  // empty: a rest
    double beats = 1;
};

struct Voice {
    std::string name;
    double gain = 0.5;
    double pan = 0;  // -1 left .. 1 right
    // The rate in exp(-t * decay), per second: 6 leaves about 5 % of the level after half a
    // second. sine, square, triangle, saw and pad do not read it.
    double decay = 0;  // 0: the voice's own
};

std::vector<std::string> splitWords(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

double parseNumber(const std::string& s) { return AssetTree::number(s); }

// The amplitude of a voice `t` seconds into a note of `length` seconds at `hz`, `cycles` periods
// into its wave (hz × t for a steady note; integrated over a glide).
double sample(const Voice& v, double hz, double cycles, double t, double length, std::mt19937& rng) {
    const double phase = TAU * cycles;
    double env = 1;
    // A short attack on every voice against clicks; the release fades after the note's end.
    env *= std::min(1.0, t / 0.004);
    // The fade is linear: for a note of 0.5 s, t = 0.53 gives 1 - 0.03 / 0.06 = 0.5, and from 0.56
    // s on the result is held at 0 instead of turning negative.
    if (t > length) env *= std::max(0.0, 1 - (t - length) / RELEASE);
    std::uniform_real_distribution<double> noise(-1, 1);
    const std::string& n = v.name;
    double decay = v.decay;
    if (n == "sine") return env * std::sin(phase);
    // Only the first four odd harmonics of a square wave, so the highest partial is 7 × hz, 3080
    // Hz for A4. The sharp edges of an ideal square would alias far more.
    if (n == "square") return env * 0.5 * (std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 + std::sin(7 * phase) / 7);
    // asin(sin(x)) is already a triangle between -π/2 and π/2; the factor 2/π brings it to -1 ..
    // 1.
    if (n == "triangle") return env * (2 / std::numbers::pi) * std::asin(std::sin(phase));
    if (n == "saw") return env * 0.6 * (std::sin(phase) - std::sin(2 * phase) / 2 + std::sin(3 * phase) / 3 - std::sin(4 * phase) / 4);
    if (n == "bell") {
        // Two-operator FM with a decaying index: bright at the strike, pure as it rings.
        double d = std::exp(-t * (decay ? decay : 3.5));
        // d sets both the loudness and the depth of the modulation. At the default rate it is
        // about 0.5 after 0.2 s, so the depth has dropped from 2.2 to about 1.1 by then.
        return env * d * std::sin(phase + 2.2 * d * std::sin(3.5 * phase));
    }
    if (n == "pluck") {
        double d = std::exp(-t * (decay ? decay : 6));
        // With the outer d the second harmonic fades as d² and the third as d³, so the tone loses
        // its brightness faster than its loudness.
        return env * d * (std::sin(phase) + 0.4 * std::sin(2 * phase) * d + 0.2 * std::sin(3 * phase) * d * d);
    }
    if (n == "pad") {
        double swell = std::min(1.0, t / 0.25);
        // The slightly detuned partial beats slowly against the base tone: at 440 Hz it lies at
        // 441.76 Hz, about 1.8 beats a second. The quarter-second swell comes on top of the short
        // common attack.
        return env * swell * 0.6 * (std::sin(phase) + 0.5 * std::sin(phase * 1.004) + 0.3 * std::sin(2 * phase * 0.998));
    }
    if (n == "bass") {
        double d = std::exp(-t * (decay ? decay : 2.5));
        // Only 0.3 of the level decays, so a held note settles at 0.7 of its strength until the
        // release.
        return env * (0.7 + 0.3 * d) * (std::sin(phase) + 0.25 * std::sin(2 * phase));
    }
    if (n == "kick") {
        // The factor on hz falls from 4 at the strike to about 1.15 after 0.1 s, which makes the
        // thump. The phase is computed from f and t here, so cycles plays no part.
        double f = hz * (1 + 3 * std::exp(-t * 30));
        return env * std::exp(-t * (decay ? decay : 9)) * std::sin(TAU * f * t);
    }
    // hat and noise ignore the pitch, yet their notes still have to name one, since "-" is a rest
    // and plans nothing.
    if (n == "hat") return env * std::exp(-t * (decay ? decay : 40)) * noise(rng) * 0.6;
    if (n == "noise") return env * std::exp(-t * (decay ? decay : 4)) * noise(rng);
    throw std::invalid_argument("unknown voice " + n);
}

// Reads a voice name at `from` and the key=value words after it. A track passes its own words with
// from = 1; a sweep passes a list built for this, because its three numbers stand between name and
// options.
Voice voiceOf(const std::vector<std::string>& words, std::size_t from) {
    Voice v;
    v.name = words.at(from);
    for (std::size_t i = from + 1; i < words.size(); ++i) {
        auto eq = words[i].find('=');
        if (eq == std::string::npos) continue;
        std::string k = words[i].substr(0, eq), val = words[i].substr(eq + 1);
        if (k == "gain") v.gain = parseNumber(val);
        else if (k == "pan") v.pan = std::clamp(parseNumber(val), -1.0, 1.0);
        else if (k == "decay") v.decay = parseNumber(val);
        else throw std::invalid_argument("unknown key " + k);
    }
    return v;
}

// Each blank-separated word is pitches joined by '+', then optionally '/' and a length in beats.
// "C4+E4+G4/2" gives three frequencies over 2 beats, "-/0.5" a rest of half a beat, and "A4" lasts
// the default single beat.
std::vector<Note> notesOf(const std::string& text) {
    std::vector<Note> out;
    for (const auto& w : splitWords(text)) {
        Note n;
        std::string pitch = w;
        if (auto slash = w.find('/'); slash != std::string::npos) {
            n.beats = parseNumber(w.substr(slash + 1));
            pitch = w.substr(0, slash);
        }
        if (n.beats <= 0) throw std::invalid_argument("a note lasts more than 0 beats: " + w);
        if (pitch != "-") {
            std::stringstream in(pitch);
            for (std::string one; std::getline(in, one, '+');) n.hz.push_back(SoundSynth::frequencyOf(one));
        }
        out.push_back(n);
    }
    return out;
}

// Adds to the buffer instead of storing, so that overlapping notes and tracks sum up. Pan only
// lowers the far side: 0 leaves both channels at full level, 0.5 gives left 0.5 and right 1.
void mix(std::vector<float>& out, std::size_t frame, double value, double pan) {
    std::size_t at = frame * SoundSynth::CHANNELS;
    if (at + 1 >= out.size()) return;
    out[at] += static_cast<float>(value * std::min(1.0, 1 - pan));
    out[at + 1] += static_cast<float>(value * std::min(1.0, 1 + pan));
}

}  // namespace

// Counts semitones from A4 and takes 440 × 2^(n/12). "C#5" is -9 + 1 + 12 = 4, about 554.4 Hz;
// "Eb3" is -5 - 1 - 12 = -18, about 155.6 Hz.
double SoundSynth::frequencyOf(const std::string& note) {
    // Distances from A within the same octave number. The number changes at C and not at A, so C
    // lies 9 below A and B 2 above it.
    static const std::map<char, int> steps{{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
    if (note.size() < 2 || !steps.count(note[0])) throw std::invalid_argument("not a note: " + note);
    int semis = steps.at(note[0]);
    std::size_t i = 1;
    if (note[i] == '#') ++semis, ++i;
    else if (note[i] == 'b') --semis, ++i;
    const double octaveNumber = parseNumber(note.substr(i));
    if (octaveNumber < 0 || octaveNumber > MAX_OCTAVE || octaveNumber != std::floor(octaveNumber))
        throw std::invalid_argument("not a note: " + note + " (octaves are whole numbers from 0 to 10)");
    const int octave = static_cast<int>(octaveNumber);
    semis += (octave - 4) * 12;
    return 440.0 * std::pow(2.0, semis / 12.0);
}

SoundSynth::Result SoundSynth::render(const std::vector<Line>& lines, double tempo, double loopTail) {
    // Written as a negated condition so that NaN, which fails every comparison, is rejected too;
    // the limit checks on t, loopTail and p.length below work the same way.
    if (!(tempo > 0 && std::isfinite(tempo))) throw std::invalid_argument("[content] the tempo must be above 0");
    if (!(loopTail >= 0 && loopTail <= MAX_SECONDS)) throw std::invalid_argument("[content] the loop's tail is out of range");
    const double beat = 60 / tempo;
    // One entry of the plan, in seconds from the start of the sound. For a sweep, hz holds just
    // the starting frequency and toHz the one it ends on.
    struct Planned {
        Voice voice;
        double start, length;
        std::vector<double> hz;
        bool sweep = false;
        double toHz = 0;
    };
    std::vector<Planned> plan;
    double total = 0;
    for (const auto& line : lines) {
        try {
            auto colon = line.text.find(':');
            // Without a colon the count is npos and the whole line is split, which is what a sweep
            // line needs.
            auto words = splitWords(line.text.substr(0, colon));
            if (words.size() < 2) throw std::invalid_argument("a line is \"track VOICE: NOTES\" or \"sweep VOICE FROM TO SECONDS\"");
            if (words[0] == "track") {
                if (colon == std::string::npos) throw std::invalid_argument("a track needs ':' before its notes");
                Voice v = voiceOf(words, 1);
                // Each track counts its time from 0, so the tracks of a description sound
                // together, not one after another.
                double t = 0;
                std::vector<Planned> track;
                for (const auto& n : notesOf(line.text.substr(colon + 1))) {
                    // A rest adds no entry; it only moves t forward.
                    if (!n.hz.empty()) track.push_back({v, t, n.beats * beat, n.hz});
                    t += n.beats * beat;
                    if (!(t <= MAX_SECONDS))
                        throw std::invalid_argument("the track lasts more than " + std::to_string(static_cast<int>(MAX_SECONDS)) + " seconds");
                }
                if (loopTail > 0 && t > 0 && t < MIN_LOOP_SECONDS)
                    throw std::invalid_argument("a looping track lasts at least " + std::to_string(MIN_LOOP_SECONDS).substr(0, 4) +
                                                " seconds, this one " + std::to_string(t));
                // Loops replay the track's start after its end.
                if (loopTail > 0 && t > 0)
                    for (double offset = t; offset < t + loopTail; offset += t)
                        for (std::size_t i = 0, n = track.size(); i < n; ++i)
                            if (track[i].start + offset < t + loopTail) {
                                // With a track of 4 s and a tail of 1 s, a note at 0.5 s is
                                // planned again at 4.5 s, while one at 1 s is not, as 5 is not
                                // below 5.
                                Planned p = track[i];
                                p.start += offset;
                                track.push_back(p);
                            }
                plan.insert(plan.end(), track.begin(), track.end());
                total = std::max(total, t);
            } else if (words[0] == "sweep") {
                if (words.size() < 5) throw std::invalid_argument("sweep VOICE FROM_HZ TO_HZ SECONDS");
                std::vector<std::string> voiceWords{words[1]};
                // Options follow the three numbers: "sweep sine 800 200 0.5 gain=0.3" hands
                // voiceOf the words "sine" and "gain=0.3".
                voiceWords.insert(voiceWords.end(), words.begin() + 5, words.end());
                Planned p{voiceOf(voiceWords, 0), 0, parseNumber(words[4]), {parseNumber(words[2])}, true, parseNumber(words[3])};
                if (!(p.length > 0 && p.length <= MAX_SECONDS))
                    throw std::invalid_argument("a sweep lasts more than 0 and at most " + std::to_string(static_cast<int>(MAX_SECONDS)) + " seconds");
                plan.push_back(p);
                total = std::max(total, p.length);
            } else {
                throw std::invalid_argument("unknown sound line " + words[0]);
            }
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument("[content] " + line.where + ": " + e.what());
        } catch (const std::out_of_range&) {
            throw std::invalid_argument("[content] " + line.where + ": a voice is missing");
        }
    }
    // Also reached when the tracks hold nothing but rests.
    if (plan.empty()) throw std::invalid_argument("[content] a sound needs at least one note");
    // Leaves room for the looped tail and the last release: 2 s of notes without a tail take 2.08
    // s, about 91728 frames.
    double length = total + std::max(loopTail, 0.0) + RELEASE + 0.02;
    auto frames = static_cast<std::size_t>(std::ceil(length * RATE));
    Result out;
    out.seconds = total;
    out.samples.assign(frames * CHANNELS, 0.f);
    // The fixed seed makes the noise voices repeat exactly from run to run, so unchanged
    // descriptions give the same samples.
    std::mt19937 rng(7);
    for (const auto& p : plan) {
        auto first = static_cast<std::size_t>(p.start * RATE);
        // Runs past the note's length by the release, during which sample fades it to 0.
        auto count = static_cast<std::size_t>((p.length + RELEASE) * RATE);
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < frames; ++i) {
            double t = static_cast<double>(i) / RATE;
            double value = 0;
            if (p.sweep) {
                // The phase is integrated so the pitch glides without jumps.
                double hz = p.hz[0] + (p.toHz - p.hz[0]) * std::min(1.0, t / p.length);
                // Counted in periods, not radians; sample multiplies by TAU. At 441 Hz each frame
                // adds 0.01 of a period.
                phase += hz / RATE;
                value = sample(p.voice, hz, phase, t, p.length, rng);
            } else {
                for (double hz : p.hz) value += sample(p.voice, hz, hz * t, t, p.length, rng);
                // Keeps a chord about as loud as a single note: four pitches are divided by 2, not
                // by 4, as their waves seldom peak together.
                value /= std::sqrt(static_cast<double>(p.hz.size()));
            }
            mix(out.samples, first + i, value * p.voice.gain, p.voice.pan);
        }
    }
    float peak = 0;
    for (float s : out.samples) peak = std::max(peak, std::abs(s));
    // One factor for both channels keeps the stereo balance: a peak of 1.7 halves every sample.
    // Quieter mixes are left as they are, not raised.
    if (peak > PEAK)
        for (float& s : out.samples) s = static_cast<float>(s * PEAK / peak);
    return out;
}

}  // namespace tools
