// TextLayout: lays a text out in a box (wrapping, alignment, simple markup) and draws it into a
// picture. Markup understands <b>, <i>, <u>, <font color="#RRGGBB" size="N" face="name">, <br>,
// <p>, and the entities &lt; &gt; &amp; &quot; &apos; &nbsp; &#N; &#xN;.
#pragma once

#include <string>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/display/TextFormat.h"
#include "platform/gpu/BitmapData.h"

namespace platform {

class TextLayout {
public:
    // The free border inside a field, in points, as text fields have.
    static constexpr double GUTTER = 2.0;

    struct Options {
        double width = 0;
        double height = 0;
        bool wordWrap = true;
        bool html = false;
        // Grow the box to the text across and/or down (no wrapping across).
        bool autoWidth = false;
        bool autoHeight = false;
    };

    TextLayout(const std::string& text, const TextFormat& format, const Options& options);

    // The box after auto-sizing.
    double width() const { return width_; }
    double height() const { return height_; }
    // Where the laid-out text lies in the box.
    const Rectangle& textBounds() const { return textBounds_; }
    int numLines() const { return static_cast<int>(lines_.size()); }
    // The text drawn into a picture of the box's size (premultiplied), rounded up to pixels
    // and at most maxSide pixels a side.
    BitmapData draw(int maxSide = 4096) const;

private:
    struct Style {
        std::string font;
        double size;
        unsigned color;
        bool bold;
        bool underline;
    };
    struct Char {
        char32_t cp;
        int style;
    };
    struct Placed {
        char32_t cp;
        int style;
        double x;  // pen position from the line's start
    };
    struct Line {
        std::vector<Placed> glyphs;
        double width = 0;
        double ascent = 0;
        double descent = 0;
        double height = 0;
        double x = 0;
        double baseline = 0;
    };

    void parse(const std::string& text, bool html, const TextFormat& format);
    void layout(const TextFormat& format, const Options& options);

    std::vector<Style> styles_;
    std::vector<Char> chars_;
    std::vector<Line> lines_;
    double width_ = 0;
    double height_ = 0;
    Rectangle textBounds_;
};

// UTF-8 to code points (invalid bytes become U+FFFD).
std::u32string decodeUtf8(const std::string& s);
// Code points to UTF-8.
std::string encodeUtf8(const std::u32string& chars);

}  // namespace platform
