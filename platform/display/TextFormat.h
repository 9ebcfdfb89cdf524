// TextFormat: how a text field draws its text.
#pragma once

#include <string>

namespace platform {

struct TextFormat {
    // A registered font name (see FontRegistry); unknown names use the default font. "mini" is
    // the small built-in bitmap font (ASCII only, crisp at size 12).
    std::string font = "IPAGothic";
    double size = 12;
    unsigned color = 0x000000;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // "left", "center", "right"; "top", "center", "bottom".
    std::string horizontalAlign = "center";
    std::string verticalAlign = "center";
    bool kerning = true;
    // Extra space between lines and after every character, in points.
    double leading = 0;
    double letterSpacing = 0;
    // Space kept free at the left and right edges of the field (negative widens the line).
    double leftMargin = 0;
    double rightMargin = 0;

    TextFormat() = default;
    TextFormat(std::string f, double s, unsigned c = 0x000000, std::string h = "center", std::string v = "center")
        : font(std::move(f)), size(s), color(c), horizontalAlign(std::move(h)), verticalAlign(std::move(v)) {}
};

}  // namespace platform
