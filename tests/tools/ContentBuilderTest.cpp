// The content tool's reading of descriptions: errors that name the place, families gathered from
// several descriptions, pictures drawn with straight alpha, notes at their pitch.
#include <gtest/gtest.h>

#include <cmath>

#include "support/TestSupport.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/Painter.h"
#include "tools/content/SoundSynth.h"

namespace {

using tools::ContentBuilder;

const char* kTree = "JSON STAGE_TREE text: {\"tree\": {}, \"area\": {}}\n";

// Writes the named files to a temporary folder, builds them and returns the message of the
// refusal, or "" when the build succeeds. Any exception other than invalid_argument passes through
// and fails the test, so a refusal of the wrong type is not taken for a good one.
std::string buildError(const std::vector<std::pair<std::string, std::string>>& files) {
    testsupport::TempDir dir;
    for (const auto& [name, text] : files) testsupport::writeFile(dir / name, text);
    try {
        ContentBuilder::build(dir.path());
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

// Runs one broken description set after another and looks for fragments of the message: mostly the
// file and line, and the reason. Matching fragments leaves the rest of the wording free to change.
TEST(ContentBuilderTest, MalformedDescriptionsFailNamingThePlace) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> expected;  // parts of the message
    };
    const std::vector<Case> cases{
        {"a family member nobody gives", {{"a.txt", std::string(kTree) + "family BOOT: STAGE_TREE LOCALE\n"}}, {"a.txt:2", "no description gives LOCALE"}},
        {"an id given twice", {{"a.txt", kTree}, {"b.txt", "\n" + std::string(kTree)}}, {"b.txt:2", "STAGE_TREE is given already at a.txt:1"}},
        {"no stage tree", {{"a.txt", "XML X text: <x/>\n"}}, {"no description gives STAGE_TREE"}},
        {"an unknown drawing", {{"a.txt", std::string(kTree) + "PNG_TEXTURE P size=4x4\n  fill #ffffff\n  squiggle 1 2\n"}}, {"a.txt:4", "unknown drawing squiggle"}},
        {"a bad colour", {{"a.txt", std::string(kTree) + "PNG_TEXTURE P size=4x4\n  rect 0 0 4 4 fill=#12\n"}}, {"a.txt:3", "colour"}},
        {"a bad size", {{"a.txt", std::string(kTree) + "PNG_TEXTURE P size=4by4\n"}}, {"a.txt:2", "a size is WxH"}},
        {"a document that does not parse", {{"a.txt", std::string(kTree) + "XML X text: <x>\n"}}, {"a.txt:2", "not XML"}},
        {"a file outside the folder", {{"a.txt", std::string(kTree) + "XML X file=../secret.xml\n"}}, {"a.txt:2", "file= names a file of the descriptions folder"}},
        {"a kind the tool does not make", {{"a.txt", std::string(kTree) + "PACKED_TEXTURE P\n"}}, {"a.txt:2", "makes no PACKED_TEXTURE"}},
        {"same= of an asset not given", {{"a.txt", std::string(kTree) + "MODEL3D M same=OTHER\n"}}, {"a.txt:2", "same= names an asset given before it"}},
        {"an unknown key", {{"a.txt", std::string(kTree) + "SE S sparkle=1\n  track bell: C5\n"}}, {"a.txt:2", "unknown key sparkle"}},
        {"a sound with a bad note", {{"a.txt", std::string(kTree) + "SE S\n  track bell: H5\n"}}, {"a.txt:3", "not a note: H5"}},
        // Numbers that overflow or ask for a sound or picture without end are refused before any
        // work, not converted out of range, allocated or looped over.
        {"a side beyond an int", {{"a.txt", std::string(kTree) + "PNG_TEXTURE P size=99999999999x4\n"}}, {"a.txt:2", "more than 8192"}},
        {"a side beyond any texture", {{"a.txt", std::string(kTree) + "PNG_TEXTURE P size=4x9000\n"}}, {"a.txt:2", "9000 pixels"}},
        {"a negative side", {{"a.txt", std::string(kTree) + "PNG_TEXTURE P size=-4x4\n"}}, {"a.txt:2", "a size is WxH"}},
        {"a star of countless points", {{"a.txt", std::string(kTree) + "PNG_TEXTURE P size=4x4\n  star 2 2 2 points=4000\n"}}, {"a.txt:3", "points from 2 to 360"}},
        {"a circle far beyond any picture", {{"a.txt", std::string(kTree) + "PNG_TEXTURE P size=4x4\n  circle 2 2 2111111111111111111110 stroke=#ff0000 line=3\n"}}, {"a.txt:3", "within ±100000"}},
        {"a star of no whole count", {{"a.txt", std::string(kTree) + "PNG_TEXTURE P size=4x4\n  star 2 2 2 points=nan\n"}}, {"a.txt:3", "not a finite number"}},
        {"an infinite inner radius", {{"a.txt", std::string(kTree) + "PNG_TEXTURE P size=4x4\n  star 2 2 2 inner=inf\n"}}, {"a.txt:3", "not a finite number: inf"}},
        {"an octave beyond an int", {{"a.txt", std::string(kTree) + "SE S\n  track bell: C1e300\n"}}, {"a.txt:3", "octaves are whole numbers"}},
        {"a note of countless beats", {{"a.txt", std::string(kTree) + "SE S\n  track bell: C4/1e300\n"}}, {"a.txt:3", "more than 600 seconds"}},
        {"a tempo of almost nothing", {{"a.txt", std::string(kTree) + "SE S tempo=1e-300\n  track bell: C4\n"}}, {"a.txt:3", "more than 600 seconds"}},
        {"an infinite tempo", {{"a.txt", std::string(kTree) + "SE S tempo=inf\n  track bell: C4\n"}}, {"a.txt:2", "tempo"}},
        {"a sweep without end", {{"a.txt", std::string(kTree) + "SE S\n  sweep sine 200 400 1e300\n"}}, {"a.txt:3", "at most 600 seconds"}},
        {"a looping track of almost no length", {{"a.txt", std::string(kTree) + "BGM M loop\n  track sine: C4/1e-9\n"}}, {"a.txt:3", "a looping track lasts at least 0.05"}},
        {"a sheet without pictures", {{"a.txt", std::string(kTree) + "PNG_SPRITE_SHEET S\n"}}, {"a.txt:2", "at least one picture"}},
        {"one picture name on two sheets of a family",
         {{"a.txt", std::string(kTree) + "family SYSTEM: S1 S2\nPNG_SPRITE_SHEET S1\n  picture MARK0000 4x4\nPNG_SPRITE_SHEET S2\n  picture MARK0000 8x8\n"}},
         {"a.txt:5", "S2 and S1 of the family SYSTEM both hold MARK0000"}},
    };
    for (const auto& c : cases) {
        std::string message = buildError(c.files);
        // An accepted description ends the whole test here, since there is no message to search; a
        // wrong fragment is merely noted and the remaining cases still run.
        ASSERT_FALSE(message.empty()) << c.what << " was accepted";
        for (const auto& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << c.what << ": " << message;
    }
}

// b.txt is written first, yet its member is expected last: the order comes from the file names,
// not from the order of writing. Y is also named by its family before the line that gives it, so
// members may be given later than the family line.
TEST(ContentBuilderTest, FamiliesGatherTheirMembersFromEveryDescriptionInFileOrder) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "b.txt", "family SYSTEM: Y\nXML Y text: <y/>\n");
    testsupport::writeFile(dir / "a.txt", std::string(kTree) + "family SYSTEM: STAGE_TREE X\nXML X text: <x/>\n");
    auto tree = ContentBuilder::build(dir.path());
    // Both descriptions name SYSTEM and must end in one family; the check also guards the index
    // below.
    ASSERT_EQ(tree.families.size(), 1u);
    EXPECT_EQ(tree.families[0].second, (std::vector<std::string>{"STAGE_TREE", "X", "Y"}));
    // Each description's files go below a folder of its own name.
    EXPECT_EQ(tree.entry("Y").file, "b/Y.xml");
    // The remote and local addresses differ in scheme but share the path made of the description's
    // name and the asset's file: b.txt and Y give b/Y.xml, a.txt and X give a/X.xml.
    EXPECT_EQ(*tree.entry("Y").remote, "netwk:/b/Y.xml");
    EXPECT_EQ(tree.entry("X").local, "cache:/a/X.xml");
}

// Nesting follows the depth of indentation: C hangs under B, while D returns to B's level and is
// A's second child. The note at the margin makes no block, so E is the second one. D is expected
// at f.txt:4, its line in the whole text and not its place within the block.
TEST(ContentBuilderTest, LinesIndentedBelowALineBelongToIt) {
    auto blocks = ContentBuilder::blocksOf("A\n  B\n    C\n  D\n# note\nE\n", "f.txt");
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_EQ(blocks[0].children.size(), 2u);
    EXPECT_EQ(blocks[0].children[0].children.at(0).text, "C");
    EXPECT_EQ(blocks[0].children[1].where, "f.txt:4");
    EXPECT_EQ(blocks[1].text, "E");
}

TEST(ContentBuilderTest, PicturesComeOutWithStraightAlpha) {
    // Cairo keeps premultiplied pixels; a half-transparent red must stay full red at half alpha.
    auto p = tools::Painter::paint(8, 4, {{"rect 0 0 4 4 fill=#ff000080", "t:1"}});
    // 8 × 4 pixels of four bytes each make 128 bytes, row after row without padding; the offsets
    // below count on that.
    ASSERT_EQ(p.rgba.size(), 8u * 4 * 4);
    // Pixel (1, 1), inside the 4 × 4 square: (1 * 8 + 1) * 4 = byte 36, with red first and alpha
    // fourth.
    const std::uint8_t* inside = &p.rgba[(1 * 8 + 1) * 4];
    // Premultiplied red would be about 128 here; 255 shows that the colour was divided by its
    // alpha again.
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    // Alpha 80 in hexadecimal is 128; one step either way is allowed for rounding.
    EXPECT_NEAR(inside[3], 128, 1);
    // Outside every shape the picture stays transparent.
    EXPECT_EQ(p.rgba[(3 * 8 + 6) * 4 + 3], 0);
    // A picture without width is refused, not returned empty.
    EXPECT_THROW(tools::Painter::paint(0, 4, {}), std::invalid_argument);
}

// Checks the pitch table by frequency, then compares one melody rendered with and without a
// repeated start.
TEST(ContentBuilderTest, NotesSoundAtTheirPitchAndLoopsCarryTheirStart) {
    struct Case {
        const char* note;
        double hz;
    };
    // A4 is the reference at 440 Hz and an octave doubles it. C4 lies nine semitones lower: 440 /
    // 2^(9/12) = 261.626. A#4 and Bb4 are two spellings of one pitch and must agree.
    for (const Case& c : {Case{"A4", 440}, Case{"A5", 880}, Case{"C4", 261.626}, Case{"A#4", 466.164}, Case{"Bb4", 466.164}, Case{"E2", 82.407}})
        EXPECT_NEAR(tools::SoundSynth::frequencyOf(c.note), c.hz, 0.01) << c.note;
    // Two beats at 120 a minute: one second of notes, then the loop's two seconds of its start.
    auto plain = tools::SoundSynth::render({{"track sine: A4/2", "t:1"}}, 120);
    auto looped = tools::SoundSynth::render({{"track sine: A4/2", "t:1"}}, 120, 2.0);
    EXPECT_DOUBLE_EQ(plain.seconds, 1.0);
    // The reported length stays that of the melody; the two seconds added after it are in the
    // samples but not in this figure, which marks where the loop comes round.
    EXPECT_DOUBLE_EQ(looped.seconds, 1.0);
    // Index of the left sample at 1.5 seconds, as two channels are interleaved. That is half a
    // second past the melody's end, well inside the repeated start.
    const std::size_t frame = static_cast<std::size_t>(1.5 * tools::SoundSynth::RATE) * 2;
    // Without the loop the buffer may end before this point; that counts as silence just like a
    // zero sample.
    EXPECT_LT(std::abs(plain.samples.size() > frame ? plain.samples[frame] : 0.f), 1e-6f);
    // Must hold before the loop below reads 200 samples from this index.
    ASSERT_GT(looped.samples.size(), frame + 200);
    // The loudest of a stretch is taken because a single sample of a sine may lie near a zero
    // crossing.
    float loudest = 0;
    for (std::size_t i = frame; i < frame + 200; ++i) loudest = std::max(loudest, std::abs(looped.samples[i]));
    EXPECT_GT(loudest, 0.1f);
}

}  // namespace
