/*
 * Turns description lines into pixels: each line is split into words, sorted into arguments, drawn
 * by cairo onto one ARGB surface, and the finished surface is copied out as straight RGBA bytes.
 * The drawing helpers share the cairo context and, above all, its current path: a shape is laid
 * down first and painted afterwards, because gradients are measured from the path and filling or
 * stroking consumes it. Later lines draw over earlier ones. Errors in a line surface as
 * std::invalid_argument, and the paint loop adds the line's place to the message.
 */
#include "tools/content/Painter.h"

#include "tools/content/AssetTree.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cctype>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace tools {

namespace {

// The font of every text: IPA Gothic stands in for the game's embedded font.
constexpr const char* FONT = "IPAGothic";
// A star of more points than this is a circle; a count far beyond it would draw for hours.
constexpr int MAX_STAR_POINTS = 360;

// Channels run from 0 to 1 with straight, not premultiplied, alpha, as cairo's rgba calls expect.
// In mixed, t = 0 gives this colour and t = 1 the other; t is not clamped.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
    Colour mixed(const Colour& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    // The target white carries this colour's own alpha, so lightening leaves the opacity alone;
    // darker does the same with black.
    Colour lighter(double t) const { return mixed({1, 1, 1, a}, t); }
    Colour darker(double t) const { return mixed({0, 0, 0, a}, t); }
};

// A fill: one colour, or a gradient between two (vertical, horizontal or radial from the centre
// of the shape's extents).
struct Paint {
    // A Solid paint is read through `from` alone, which is why some defaults below leave `to`
    // empty.
    Colour from, to;
    enum class Kind { Solid, Vertical, Horizontal, Radial } kind = Kind::Solid;
};

// Being a std::invalid_argument, it is caught in Painter::paint together with the errors of
// std::stoi, and gets the line's place put in front.
class Failure : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// "#ff800080" gives r = 1, g = 128/255 (about 0.5), b = 0 and the same 0.5 as alpha; without the
// last two digits alpha is 1.
Colour parseColour(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) throw Failure("a colour is #RRGGBB or #RRGGBBAA, not " + text);
    if (text[0] != '#') throw Failure("a colour starts with #: " + text);
    auto byte = [&](std::size_t at) {
        std::size_t used = 0;
        int v = std::stoi(text.substr(at, 2), &used, 16);
        // std::stoi stops quietly at the first character that is no hex digit: "1g" would yield 1
        // with one character used, so the count has to be checked.
        if (used != 2) throw Failure("not a colour: " + text);
        return v / 255.0;
    };
    Colour c{byte(1), byte(3), byte(5), 1};
    if (text.size() == 9) c.a = byte(7);
    return c;
}

// "#ff0000..#0000ff@h" is cut at '@' first, then at "..", giving red to blue from left to right.
// The suffix must come off before the colours are parsed, or the second one would have the wrong
// length.
Paint parsePaint(const std::string& text) {
    Paint p;
    std::string body = text;
    auto at = body.find('@');
    std::string how = at == std::string::npos ? "" : body.substr(at + 1);
    if (at != std::string::npos) body = body.substr(0, at);
    auto dots = body.find("..");
    if (dots == std::string::npos) {
        p.from = p.to = parseColour(body);
        return p;
    }
    p.from = parseColour(body.substr(0, dots));
    p.to = parseColour(body.substr(dots + 2));
    if (how.empty() || how == "v") p.kind = Paint::Kind::Vertical;
    else if (how == "h") p.kind = Paint::Kind::Horizontal;
    else if (how == "r") p.kind = Paint::Kind::Radial;
    else throw Failure("a gradient ends in @v, @h or @r, not @" + how);
    return p;
}

// Pictures are at most 8192 on a side: a place, length or width far beyond that is a slip of the
// description, and the drawing library would cut a circle that size into gigabytes of segments.
constexpr double MAX_DRAWING_NUMBER = 100000;

// Hides nothing of AssetTree::number but adds the size limit, so numbers of a drawing should be
// read through here.
double number(const std::string& text) {
    const double v = AssetTree::number(text);
    if (std::abs(v) > MAX_DRAWING_NUMBER) throw Failure("a number of a drawing lies within ±100000, not " + text);
    return v;
}

// The words of a line: positional arguments, key=value options and bare flags.
struct Args {
    // Positional words keep their order; a quoted one has already lost its \x01 marker.
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;

    double num(std::size_t i) const {
        if (i >= positional.size()) throw Failure("too few numbers");
        return number(positional[i]);
    }
    // An absent key gives nullopt, while a bare flag gives an empty string, so callers can tell
    // the two apart.
    std::optional<std::string> opt(const std::string& key) const {
        auto it = options.find(key);
        if (it == options.end()) return std::nullopt;
        return it->second;
    }
    double optNum(const std::string& key, double fallback) const {
        auto v = opt(key);
        return v ? number(*v) : fallback;
    }
    // Presence is what counts, whatever the value: "bold=0" sets the flag as much as "bold" does.
    bool flag(const std::string& key) const { return options.count(key) != 0; }
    std::optional<Paint> paint(const std::string& key) const {
        auto v = opt(key);
        if (!v) return std::nullopt;
        return parsePaint(*v);
    }
};

// Starts at 1 because word 0 is the operation. `rect 10 20 100 50 r=8 erase` gives four
// positionals, the option r = "8" and erase as an empty option. When a key is repeated the last
// value wins.
Args argsOf(const std::vector<std::string>& words) {
    Args a;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        auto eq = w.find('=');
        bool quoted = !w.empty() && w[0] == '\x01';
        // Has to be tested before '=', or a quoted text such as "a=b" would be taken for an
        // option.
        if (quoted) a.positional.push_back(w.substr(1));
        else if (eq != std::string::npos && eq > 0) a.options[w.substr(0, eq)] = w.substr(eq + 1);
        else if (!w.empty() && (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-' || w[0] == '.' || w[0] == '#' ||
                                 w.find(',') != std::string::npos))
            a.positional.push_back(w);
        else
            a.options[w] = "";
    }
    return a;
}

std::pair<double, double> point(const std::string& text) {
    auto comma = text.find(',');
    if (comma == std::string::npos) throw Failure("a point is X,Y, not " + text);
    return {number(text.substr(0, comma)), number(text.substr(comma + 1))};
}

// Must be called once the path is complete and before it is consumed, since a gradient takes its
// extent from the current path. For a shape reaching from y = 20 to y = 60, a vertical gradient
// has `from` at 20 and `to` at 60. The extents leave out the line width, also when a stroke is
// being painted.
void setPaint(cairo_t* c, const Paint& p) {
    if (p.kind == Paint::Kind::Solid) {
        cairo_set_source_rgba(c, p.from.r, p.from.g, p.from.b, p.from.a);
        return;
    }
    double x1, y1, x2, y2;
    cairo_path_extents(c, &x1, &y1, &x2, &y2);
    cairo_pattern_t* g;
    if (p.kind == Paint::Kind::Vertical) g = cairo_pattern_create_linear(0, y1, 0, y2);
    else if (p.kind == Paint::Kind::Horizontal) g = cairo_pattern_create_linear(x1, 0, x2, 0);
    else {
        // The radius is half the longer side: in a 100 by 40 shape it is 50, so the outer colour
        // is reached at the left and right ends, but the gradient is only 20/50 of the way at the
        // top and bottom.
        double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(x2 - x1, y2 - y1) / 2);
    }
    cairo_pattern_add_color_stop_rgba(g, 0, p.from.r, p.from.g, p.from.b, p.from.a);
    cairo_pattern_add_color_stop_rgba(g, 1, p.to.r, p.to.g, p.to.b, p.to.a);
    cairo_set_source(c, g);
    // The context holds its own reference to the pattern, so this gives up just ours.
    cairo_pattern_destroy(g);
}

// Fills and strokes the current path by the line's fill=, stroke= and line= (a shape with
// neither is filled white).
// `erase` takes away what lies beneath instead, as far as the paint is opaque (holes, cut-outs).
void finish(cairo_t* c, const Args& a) {
    auto fill = a.paint("fill");
    auto stroke = a.paint("stroke");
    if (!fill && !stroke) fill = Paint{{1, 1, 1, 1}, {1, 1, 1, 1}};
    // Applies to the fill and the stroke alike. With the default opaque white fill, a bare `erase`
    // cuts the shape out completely; a half-transparent paint removes half. The restore in
    // Painter::paint brings the operator back for the next line.
    cairo_set_operator(c, a.flag("erase") ? CAIRO_OPERATOR_DEST_OUT : CAIRO_OPERATOR_OVER);
    if (fill) {
        setPaint(c, *fill);
        // A plain fill clears the path, and the stroke below still needs it, both to measure its
        // gradient and to draw.
        stroke ? cairo_fill_preserve(c) : cairo_fill(c);
    }
    if (stroke) {
        cairo_set_line_width(c, a.optNum("line", 2));
        cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        setPaint(c, *stroke);
        cairo_stroke(c);
    }
}

// The radius is held between 0 and half the shorter side: a 100 by 40 box with r = 50 gets 20,
// which makes a pill. The four arcs run clockwise from the top right corner, and cairo joins each
// to the next with a straight line, which forms the sides.
void roundedRect(cairo_t* c, double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    cairo_new_sub_path(c);
    cairo_arc(c, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(c, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(c, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(c, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(c);
}

// Scales a unit circle, then restores before anything is painted: the path keeps its place, and a
// later stroke has an even width instead of one stretched with the axes. A radius of 0 makes the
// matrix singular, which puts the context in an error state that Painter::paint reports for the
// line.
void ellipsePath(cairo_t* c, double cx, double cy, double rx, double ry) {
    cairo_save(c);
    cairo_translate(c, cx, cy);
    cairo_scale(c, rx, ry);
    cairo_new_sub_path(c);
    cairo_arc(c, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(c);
}

// Consumes the current path, so a new shape can be started right after it.
void fillWith(cairo_t* c, const Colour& col) {
    cairo_set_source_rgba(c, col.r, col.g, col.b, col.a);
    cairo_fill(c);
}

// Text at an anchor: align left, center or right of x; valign top, middle or baseline of y.
void drawText(cairo_t* c, double x, double y, const std::string& text, const Args& a) {
    double size = a.optNum("size", 24);
    cairo_select_font_face(c, FONT, CAIRO_FONT_SLANT_NORMAL, a.flag("bold") ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, size);
    cairo_text_extents_t ext;
    cairo_text_extents(c, text.c_str(), &ext);
    cairo_font_extents_t fext;
    cairo_font_extents(c, &fext);
    std::string align = a.opt("align").value_or("center");
    std::string valign = a.opt("valign").value_or("middle");
    // Subtracting the bearing puts the visible ink at x, not the pen position. With a bearing of
    // 2, a width of 40 and x = 100, centring gives 78, and the ink runs from 80 to 120.
    double px = x - ext.x_bearing;
    if (align == "center") px = x - ext.x_bearing - ext.width / 2;
    else if (align == "right") px = x - ext.x_bearing - ext.width;
    else if (align != "left") throw Failure("align is left, center or right");
    double py = y;
    // Uses the font's ascent and descent, not this text's height, so labels of one size share a
    // baseline whatever letters they hold. Ascent 20 and descent 5 put the baseline 7.5 below y.
    if (valign == "middle") py = y + (fext.ascent - fext.descent) / 2;
    else if (valign == "top") py = y + fext.ascent;
    else if (valign != "baseline") throw Failure("valign is top, middle or baseline");
    cairo_move_to(c, px, py);
    cairo_text_path(c, text.c_str());
    // The outline goes down before the fill, which then covers its inner half. At size 24 the
    // default width is 4, and 2 pixels remain visible around the letters. The preserve keeps the
    // glyph path for the fill.
    if (auto outline = a.paint("outline")) {
        cairo_set_line_width(c, a.optNum("outlinewidth", size / 6));
        cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
        setPaint(c, *outline);
        cairo_stroke_preserve(c);
    }
    setPaint(c, a.paint("fill").value_or(Paint{{1, 1, 1, 1}, {1, 1, 1, 1}}));
    cairo_fill(c);
}

// A soft shadow: a few widening, fading copies of the rounded rectangle.
void softShadow(cairo_t* c, double x, double y, double w, double h, double r, double strength) {
    // Each layer has a quarter of the strength, so they add up where all four overlap: 0.35 gives
    // about 0.31 in the middle. The shift of 4 pushes the shadow down: the widest copy starts
    // level with the top and ends 8 below the bottom.
    for (int i = 4; i >= 1; --i) {
        roundedRect(c, x - i, y - i + 4, w + 2 * i, h + 2 * i, r + i);
        fillWith(c, {0, 0, 0, strength / 4});
    }
}

// A candy button: shadow, a body that darkens downwards, a rim, a gloss on its upper half and a
// centred label with a dark outline.
void drawButton(cairo_t* c, const Args& a) {
    double x = a.num(0), y = a.num(1), w = a.num(2), h = a.num(3);
    // Only the first colour of a gradient is used; the shading of the body and the rim are derived
    // from it.
    Colour base = a.paint("fill").value_or(Paint{parseColour("#4caf50"), {}}).from;
    double r = a.optNum("r", h / 2);
    softShadow(c, x, y, w, h, r, 0.35);
    roundedRect(c, x, y, w, h, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    Colour top = base.lighter(0.25), bottom = base.darker(0.2);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(c, g);
    cairo_fill_preserve(c);
    cairo_pattern_destroy(g);
    Colour rim = base.darker(0.35);
    cairo_set_source_rgba(c, rim.r, rim.g, rim.b, rim.a);
    cairo_set_line_width(c, std::max(2.0, h / 18));
    cairo_stroke(c);
    // The gloss keeps clear of the rim. For h = 60 the inset is 5, and the gloss runs from 5 to 27
    // below the top; roundedRect trims the radius again for this flatter box.
    double inset = std::max(3.0, h / 12);
    roundedRect(c, x + inset, y + inset, w - 2 * inset, h * 0.45 - inset, std::max(0.0, r - inset));
    fillWith(c, {1, 1, 1, 0.28});
    if (a.positional.size() > 4) {
        // The label is drawn with the button's own options, so `align` or `size` on the line reach
        // the text. The fill is dropped, or the letters would take the body's colour; drawText
        // then falls back to white.
        Args t = a;
        t.options.erase("fill");
        t.options["outline"] = a.opt("outline").value_or("#00000066");
        if (!t.opt("size")) t.options["size"] = std::to_string(h * 0.45);
        t.options["bold"] = "";
        drawText(c, x + w / 2, y + h / 2, a.positional[4], t);
    }
}

// A window panel: shadow, body, a light inner rim and a border.
void drawPanel(cairo_t* c, const Args& a) {
    double x = a.num(0), y = a.num(1), w = a.num(2), h = a.num(3);
    double r = a.optNum("r", 24);
    Paint body = a.paint("fill").value_or(parsePaint("#fffaf0..#f3e6cf"));
    Colour border = parseColour(a.opt("border").value_or("#c8a676"));
    softShadow(c, x, y, w, h, r, 0.3);
    roundedRect(c, x, y, w, h, r);
    // The shadow has consumed its own paths, so the gradient is measured over the panel body
    // alone.
    setPaint(c, body);
    cairo_fill_preserve(c);
    cairo_set_source_rgba(c, border.r, border.g, border.b, border.a);
    cairo_set_line_width(c, a.optNum("line", 6));
    cairo_stroke(c);
    // Radius and box shrink by the same 8, which keeps the corners concentric. With the default
    // border, 3 pixels of it lie inside the edge, and the rim covers 7 to 9, so a strip of body
    // shows between them.
    roundedRect(c, x + 8, y + 8, w - 16, h - 16, std::max(0.0, r - 8));
    cairo_set_source_rgba(c, 1, 1, 1, 0.6);
    cairo_set_line_width(c, 2);
    cairo_stroke(c);
}

// Walks 2 * points corners clockwise, switching between the outer radius and r * inner, starting
// at the top. Five points give steps of 36 degrees; r = 50 with inner 0.48 puts the notches at 24.
// `points` must be positive, as it is a divisor; the `star` branch of drawLine checks that.
void starPath(cairo_t* c, double cx, double cy, double r, double inner, int points, double rotate) {
    for (int i = 0; i < points * 2; ++i) {
        double rr = i % 2 ? r * inner : r;
        double ang = -std::numbers::pi / 2 + rotate * std::numbers::pi / 180 + i * std::numbers::pi / points;
        double px = cx + rr * std::cos(ang), py = cy + rr * std::sin(ang);
        i ? cairo_line_to(c, px, py) : cairo_move_to(c, px, py);
    }
    cairo_close_path(c);
}

// A rabbit's head seen from the front: two long ears with pink insides, a round head, eyes,
// cheeks and a nose. SIZE is the head's diameter; the ears rise above it.
void drawRabbit(cairo_t* c, const Args& a) {
    // s is the head's radius, and the other measures are fractions of it. For SIZE 100 the ears
    // reach about 90 above the centre, so the picture needs that much room.
    double cx = a.num(0), cy = a.num(1), s = a.num(2) / 2;
    Colour fur = a.paint("fill").value_or(Paint{parseColour("#ffffff"), {}}).from;
    Colour inner = parseColour(a.opt("ear").value_or("#ffb6c8"));
    Colour eye = parseColour(a.opt("eye").value_or("#3a2a2a"));
    Colour line = parseColour(a.opt("stroke").value_or("#00000000"));
    // Paints the current path and uses it up. The default line colour is fully transparent, which
    // means no outline at all.
    auto outlined = [&](const Colour& col) {
        cairo_set_source_rgba(c, col.r, col.g, col.b, col.a);
        if (line.a > 0) {
            cairo_fill_preserve(c);
            cairo_set_source_rgba(c, line.r, line.g, line.b, line.a);
            cairo_set_line_width(c, std::max(1.5, s / 14));
            cairo_stroke(c);
        } else {
            cairo_fill(c);
        }
    };
    // The ears come before the head so that it covers their lower ends. `side` mirrors both the
    // offset and the tilt, so each ear leans outwards.
    for (int side : {-1, 1}) {
        cairo_save(c);
        cairo_translate(c, cx + side * s * 0.42, cy - s * 0.95);
        cairo_rotate(c, side * 0.16);
        ellipsePath(c, 0, 0, s * 0.28, s * 0.85);
        outlined(fur);
        ellipsePath(c, 0, s * 0.05, s * 0.14, s * 0.62);
        fillWith(c, inner);
        cairo_restore(c);
    }
    ellipsePath(c, cx, cy, s, s * 0.9);
    outlined(fur);
    for (int side : {-1, 1}) {
        ellipsePath(c, cx + side * s * 0.38, cy - s * 0.05, s * 0.11, s * 0.15);
        fillWith(c, eye);
        // The glint is shifted to the right in both eyes, not mirrored, so the light seems to come
        // from one side.
        ellipsePath(c, cx + side * s * 0.38 + s * 0.04, cy - s * 0.11, s * 0.04, s * 0.05);
        fillWith(c, {1, 1, 1, 0.9});
        ellipsePath(c, cx + side * s * 0.6, cy + s * 0.28, s * 0.16, s * 0.09);
        fillWith(c, {inner.r, inner.g, inner.b, 0.7});
    }
    ellipsePath(c, cx, cy + s * 0.2, s * 0.09, s * 0.07);
    fillWith(c, {0.9, 0.45, 0.55, 1});
}

// The outline is laid out pointing left and turned from there. Positive angles turn clockwise on
// the picture because y grows downwards, so a quarter turn points it up.
void drawArrow(cairo_t* c, const Args& a) {
    double cx = a.num(0), cy = a.num(1), s = a.num(2) / 2;
    std::string dir = a.opt("dir").value_or("left");
    double angle = dir == "left" ? 0 : dir == "right" ? std::numbers::pi : dir == "up" ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    cairo_save(c);
    cairo_translate(c, cx, cy);
    cairo_rotate(c, angle);
    cairo_move_to(c, -s, 0);
    cairo_line_to(c, -s * 0.1, -s * 0.8);
    cairo_line_to(c, -s * 0.1, -s * 0.35);
    cairo_line_to(c, s, -s * 0.35);
    cairo_line_to(c, s, s * 0.35);
    cairo_line_to(c, -s * 0.1, s * 0.35);
    cairo_line_to(c, -s * 0.1, s * 0.8);
    cairo_close_path(c);
    // Restored before painting, so a gradient follows the picture's axes and not the arrow's: a
    // vertical one runs from top to bottom whatever the direction.
    cairo_restore(c);
    finish(c, a);
}

// Fills from the wave down to the bottom of the picture. Phase counts whole waves, so 0.25 shifts
// by a quarter. With amp 10, len 200 and phase 0, the curve at x = 50 is 10 below y, as y grows
// downwards.
void drawWave(cairo_t* c, const Args& a, int width, int height) {
    double y = a.num(0), amp = a.num(1), len = a.num(2);
    double phase = a.optNum("phase", 0);
    cairo_move_to(c, 0, height);
    for (int x = 0; x <= width; x += 2)
        cairo_line_to(c, x, y + amp * std::sin(2 * std::numbers::pi * (x / len + phase)));
    cairo_line_to(c, width, height);
    cairo_close_path(c);
    finish(c, a);
}

// Picks the drawing by the line's first word. Simple shapes leave a path and hand it to finish;
// button, panel, rabbit and text do their own painting. Where a shape needs other defaults, a copy
// of the arguments is changed, so finish itself needs no special cases.
void drawLine(cairo_t* c, const std::string& op, const Args& a, int width, int height) {
    if (op == "fill") {
        cairo_rectangle(c, 0, 0, width, height);
        if (a.positional.empty() && !a.opt("fill")) throw Failure("fill takes a paint");
        Args f = a;
        // A paint given as a positional word takes precedence over a fill= on the same line.
        if (!a.positional.empty()) f.options["fill"] = a.positional[0];
        finish(c, f);
    } else if (op == "rect") {
        roundedRect(c, a.num(0), a.num(1), a.num(2), a.num(3), a.optNum("r", 0));
        finish(c, a);
    } else if (op == "circle") {
        ellipsePath(c, a.num(0), a.num(1), a.num(2), a.num(2));
        finish(c, a);
    } else if (op == "ellipse") {
        ellipsePath(c, a.num(0), a.num(1), a.num(2), a.num(3));
        finish(c, a);
    } else if (op == "poly" || op == "line") {
        if (a.positional.size() < 2) throw Failure(op + " takes at least two points");
        for (std::size_t i = 0; i < a.positional.size(); ++i) {
            auto [px, py] = point(a.positional[i]);
            i ? cairo_line_to(c, px, py) : cairo_move_to(c, px, py);
        }
        if (op == "poly") {
            cairo_close_path(c);
            finish(c, a);
        } else {
            // Without a stroke, finish would fill the open path in white instead of drawing a
            // line, so one is supplied here; arc and cross do the same.
            Args s = a;
            if (!s.opt("stroke")) s.options["stroke"] = "#ffffff";
            finish(c, s);
        }
    } else if (op == "arc") {
        cairo_new_sub_path(c);
        // Angles are in degrees, clockwise from the right. cairo raises an end angle smaller than
        // the start by full turns, so 270 to 0 draws the top right quarter.
        cairo_arc(c, a.num(0), a.num(1), a.num(2), a.num(3) * std::numbers::pi / 180, a.num(4) * std::numbers::pi / 180);
        Args s = a;
        if (!s.opt("stroke")) s.options["stroke"] = "#ffffff";
        finish(c, s);
    } else if (op == "text") {
        if (a.positional.size() < 3) throw Failure("text takes X Y \"TEXT\"");
        drawText(c, a.num(0), a.num(1), a.positional[2], a);
    } else if (op == "star") {
        // Read as a double so that 5.5 can be refused instead of being cut to 5, and so that the
        // range is checked before the cast to int.
        const double points = a.optNum("points", 5);
        if (points < 2 || points > MAX_STAR_POINTS || points != std::floor(points))
            throw Failure("a star has a whole number of points from 2 to " + std::to_string(MAX_STAR_POINTS));
        starPath(c, a.num(0), a.num(1), a.num(2), a.optNum("inner", 0.48), static_cast<int>(points), a.optNum("rotate", 0));
        finish(c, a);
    } else if (op == "cross") {
        double cx = a.num(0), cy = a.num(1), s = a.num(2) / 2;
        cairo_move_to(c, cx - s, cy - s);
        cairo_line_to(c, cx + s, cy + s);
        cairo_move_to(c, cx + s, cy - s);
        cairo_line_to(c, cx - s, cy + s);
        Args st = a;
        if (!st.opt("stroke")) st.options["stroke"] = "#ffffff";
        if (!st.opt("line")) st.options["line"] = std::to_string(s / 2.5);
        finish(c, st);
    } else if (op == "button") {
        drawButton(c, a);
    } else if (op == "panel") {
        drawPanel(c, a);
    } else if (op == "rabbit") {
        drawRabbit(c, a);
    } else if (op == "arrow") {
        drawArrow(c, a);
    } else if (op == "wave") {
        drawWave(c, a, width, height);
    } else {
        throw Failure("unknown drawing " + op);
    }
}

}  // namespace

// `text 10 20 "Hello there"` gives four words, the last with its marker and its space kept. A
// quote opens a quoted word only at the start of a word; there is no escape for a quote inside
// one. An empty pair of quotes still yields a word, so an empty text counts as an argument.
std::vector<std::string> Painter::tokens(const std::string& line) {
    // A quoted word is marked with a leading \x01 so that it always counts as positional.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            auto end = line.find('"', i + 1);
            if (end == std::string::npos) throw std::invalid_argument("a quote is not closed");
            out.push_back("\x01" + line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            auto end = line.find_first_of(" \t", i);
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

// cairo lets go of its cached fonts first, because they refer to fontconfig data that FcFini
// frees. No cairo object may still be alive when this is called, so it must not run during paint.
void Painter::releaseFonts() {
    cairo_debug_reset_static_data();
    FcFini();
}

// With no lines the result is fully transparent, as a new image surface starts cleared. Lines
// without words are skipped.
Painter::Picture Painter::paint(int width, int height, const std::vector<Line>& lines) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        throw std::invalid_argument("[content] a picture is 1 to 4096 pixels a side, not " + std::to_string(width) + "x" +
                                    std::to_string(height));
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    cairo_t* c = cr.get();
    cairo_set_antialias(c, CAIRO_ANTIALIAS_BEST);
    for (const auto& line : lines) {
        try {
            auto words = tokens(line.text);
            if (words.empty()) continue;
            // Save and restore keep a line's operator, line width and source from leaking into the
            // next. The path is not part of the saved state, so it has to be cleared separately.
            cairo_save(c);
            cairo_new_path(c);
            drawLine(c, words[0], argsOf(words), width, height);
            cairo_restore(c);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument("[content] " + line.where + ": " + e.what());
        }
        // A cairo error sticks to the context and turns later calls into no-ops, so checking after
        // each line names the one that caused it.
        if (cairo_status(c) != CAIRO_STATUS_SUCCESS)
            throw std::invalid_argument("[content] " + line.where + ": cairo: " + cairo_status_to_string(cairo_status(c)));
    }
    // Pending drawing has to be completed before the pixels are read directly.
    cairo_surface_flush(surface.get());
    Picture out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Rows are found by cairo's stride, which need not be equal to width * 4; the output is packed
    // without gaps.
    int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // Cairo keeps premultiplied native-endian ARGB; PNGs want straight RGBA.
            std::uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Alpha 0 is left out to avoid dividing by zero, and 255 needs no change. Half of
            // alpha is added to round to the nearest: red 64 at alpha 128 becomes (64 * 255 + 64)
            // / 128 = 128.
            if (a && a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            o[0] = static_cast<std::uint8_t>(r);
            o[1] = static_cast<std::uint8_t>(g);
            o[2] = static_cast<std::uint8_t>(b);
            o[3] = static_cast<std::uint8_t>(a);
        }
    }
    return out;
}

}  // namespace tools
