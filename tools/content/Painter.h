// Painter: draws one picture of the sample content with cairo from drawing lines of the content
// descriptions (docs/content.md): flat shapes, gradients, text in IPAGothic, and a few compound
// shapes (buttons, panels, stars, rabbit heads, arrows, waves) so that a picture stays a few lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class Painter {
public:
    // One drawing line and where it came from, for errors.
    struct Line {
        std::string text;
        std::string where;
    };

    struct Picture {
        int width = 0;
        int height = 0;
        // Straight (not premultiplied) RGBA, rows top first.
        std::vector<std::uint8_t> rgba;
    };

    // Draws the lines in order on a transparent picture. A line it does not understand throws
    // std::invalid_argument naming the line's place.
    static Picture paint(int width, int height, const std::vector<Line>& lines);

    // Frees the font caches cairo and fontconfig keep for the whole process; the tool calls it
    // once, after its last picture.
    static void releaseFonts();

    // Splits a drawing line into words; "double quoted" words keep their blanks.
    static std::vector<std::string> tokens(const std::string& line);
};

}  // namespace tools
