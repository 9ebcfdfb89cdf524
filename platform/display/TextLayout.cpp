/*
 * Turns a string into placed glyphs and, on request, into pixels. The constructor runs parse and
 * then layout, in that order, because layout reads the styles and characters that parse collects.
 * Characters and placed glyphs refer to their style by its index in one shared list, which only
 * grows, so an index stays good for the life of the object. Layout measures with the font
 * registry, breaks lines and fixes the box size. Drawing changes nothing and uses the stored lines
 * alone, so it can be repeated.
 */
#include "platform/display/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/display/FontRegistry.h"

namespace platform {

namespace {

// Characters a line may not start with (closing marks, small kana, the long vowel mark).
const std::u32string NO_LINE_START =
    U"、。，．・：；？！ー」』）］｝〕〉》】…‥々ゝゞぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ,.!?:;)]}";

// A plain threshold: everything from U+2E80 up counts as wide, beyond CJK too. It only decides
// where a line may break; glyph widths come from the font.
bool isWide(char32_t c) { return c >= 0x2E80; }

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    // Bytes are replaced one for one, so offsets found in the lowered copy also fit the original
    // string.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The lead byte tells the length and each following byte carries six bits. U+3042, for example,
// takes the three-byte branch and becomes E3 81 82.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The value of an attribute in a tag's text, or "".
std::string attribute(const std::string& tag, const std::string& name) {
    // The search runs on a lowered copy while values are cut from the original, so a font face
    // keeps its capitals. The name passed in must therefore be lower case.
    std::string low = lower(tag);
    std::size_t p = 0;
    while ((p = low.find(name, p)) != std::string::npos) {
        std::size_t q = p + name.size();
        while (q < low.size() && low[q] == ' ') ++q;
        // A hit counts only when an equals sign follows and no letter or digit stands before it,
        // so "size" is not found inside "fontsize=3".
        if (q < low.size() && low[q] == '=' && (p == 0 || !std::isalnum(static_cast<unsigned char>(low[p - 1])))) {
            ++q;
            while (q < low.size() && low[q] == ' ') ++q;
            if (q >= low.size()) return "";
            char quote = tag[q];
            if (quote == '"' || quote == '\'') {
                std::size_t e = tag.find(quote, q + 1);
                // Without a closing quote the value runs to the end of the tag.
                return tag.substr(q + 1, e == std::string::npos ? std::string::npos : e - q - 1);
            }
            std::size_t e = q;
            while (e < tag.size() && tag[e] != ' ' && tag[e] != '>') ++e;
            return tag.substr(q, e - q);
        }
        // Resuming after the rejected hit keeps the search moving forward, so the loop ends.
        p = q;
    }
    return "";
}

}  // namespace

std::string encodeUtf8(const std::u32string& chars) {
    std::string out;
    for (char32_t c : chars) appendUtf8(out, c);
    return out;
}

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    // Each step consumes at least one byte and adds one code point, so the byte count is enough
    // room.
    out.reserve(s.size());
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            out += c;
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The whole sequence must lie inside the string before its following bytes are read.
        bool ok = i + extra < n;
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            // Each following byte appends six bits: E3 81 82 starts as 3, becomes 0xC1 and then
            // 0x3042.
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            // Only the lead byte is given up, so the bytes after it are looked at afresh: E3
            // followed by "A" gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out += cp;
        i += extra + 1;
    }
    return out;
}

TextLayout::TextLayout(const std::string& text, const TextFormat& format, const Options& options) {
    parse(text, options.html, format);
    layout(format, options);
}

void TextLayout::parse(const std::string& text, bool html, const TextFormat& format) {
    Style base{format.font, format.size, format.color, format.bold, format.underline};
    // Index 0 is the format's own style. Plain text uses nothing else, and markup falls back to it
    // when no tag is open.
    styles_.push_back(base);
    if (!html) {
        for (char32_t c : decodeUtf8(text)) chars_.push_back({c == U'\r' ? U'\n' : c, 0});
        return;
    }
    // Holds indices into styles_, innermost open tag last.
    std::vector<int> stack{0};
    std::string plain;
    // Text is gathered as bytes so that a multi-byte character is decoded whole. Characters take
    // the style on top of the stack at the moment of the flush, so it has to run before a tag
    // changes the stack. Raw line breaks are dropped here; in markup only br and a closing p start
    // a new line.
    auto flush = [&] {
        for (char32_t c : decodeUtf8(plain))
            if (c != U'\r' && c != U'\n') chars_.push_back({c, stack.back()});
        plain.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '<') {
            std::size_t e = text.find('>', i);
            if (e == std::string::npos) {
                // A "<" that is never closed is ordinary text, and so is everything after it,
                // entities included.
                plain += text.substr(i);
                break;
            }
            flush();
            std::string tag = text.substr(i + 1, e - i - 1);
            i = e + 1;
            bool closing = !tag.empty() && tag[0] == '/';
            // The name ends at the first blank or slash after an optional leading slash, so "br/",
            // "br /" and "BR" all give "br".
            std::string name = lower(tag.substr(closing ? 1 : 0, tag.find_first_of(" /", closing ? 1 : 0) - (closing ? 1 : 0)));
            if (name == "br") {
                chars_.push_back({U'\n', stack.back()});
                continue;
            }
            if (name == "p" && closing) {
                chars_.push_back({U'\n', stack.back()});
                continue;
            }
            // Other tags, an opening p among them, vanish without touching the stack, while the
            // text between them stays.
            if (name != "b" && name != "i" && name != "u" && name != "font") continue;
            if (closing) {
                // A closing tag ends the innermost open style without comparing names. The base
                // entry is never popped, so stack.back() is valid even after surplus closing tags.
                if (stack.size() > 1) stack.pop_back();
                continue;
            }
            // A copy, so nested tags add to what surrounds them. An i tag pushes an unchanged
            // copy, which gives its closing tag an entry to pop.
            Style s = styles_[static_cast<std::size_t>(stack.back())];
            if (name == "b") s.bold = true;
            if (name == "u") s.underline = true;
            if (name == "font") {
                std::string color = attribute(tag, "color"), size = attribute(tag, "size"), face = attribute(tag, "face");
                if (!color.empty()) s.color = static_cast<unsigned>(std::strtoul(color.c_str() + (color[0] == '#'), nullptr, 16));
                if (!size.empty()) {
                    double v = std::atof(size.c_str());
                    // A sign makes the size relative: from 12, "+2" gives 14 and "-3" gives 9,
                    // while "18" gives 18. An unsigned value that is zero or not a number keeps
                    // the current size.
                    s.size = (size[0] == '+' || size[0] == '-') ? s.size + v : (v > 0 ? v : s.size);
                }
                if (!face.empty()) s.font = face;
            }
            styles_.push_back(s);
            stack.push_back(static_cast<int>(styles_.size() - 1));
        } else if (c == '&') {
            std::size_t e = text.find(';', i);
            // A semicolon more than ten bytes away does not belong to this "&", so a lone
            // ampersand in running text is not taken for an entity.
            std::string ent = e == std::string::npos || e - i > 10 ? "" : text.substr(i + 1, e - i - 1);
            char32_t cp = 0;
            if (ent == "lt") cp = '<';
            else if (ent == "gt") cp = '>';
            else if (ent == "amp") cp = '&';
            else if (ent == "quot") cp = '"';
            else if (ent == "apos") cp = '\'';
            else if (ent == "nbsp") cp = 0xA0;
            else if (ent.size() > 1 && ent[0] == '#')
                cp = static_cast<char32_t>(ent[1] == 'x' || ent[1] == 'X' ? std::strtoul(ent.c_str() + 2, nullptr, 16)
                                                                          : std::strtoul(ent.c_str() + 1, nullptr, 10));
            // Zero stands for "not recognised": the "&" is then kept as text and scanning goes on
            // right behind it. A recognised character goes into the pending text and is not
            // scanned again, so "&lt;" cannot open a tag.
            if (cp) {
                appendUtf8(plain, cp);
                i = e + 1;
            } else {
                plain += c;
                ++i;
            }
        } else {
            plain += c;
            ++i;
        }
    }
    flush();
}

void TextLayout::layout(const TextFormat& format, const Options& options) {
    FontRegistry& fonts = FontRegistry::instance();
    bool autoWidth = options.autoWidth;
    // The room for glyphs: a 100 point box without margins leaves 96, since the gutter is taken
    // off on both sides.
    double avail = options.width - 2 * GUTTER - format.leftMargin - format.rightMargin;
    bool wrap = options.wordWrap && !autoWidth && avail > 0;

    Line line;
    std::size_t lastBreak = 0;  // index into line.glyphs after which a break is allowed (0: none)
    double pen = 0;
    auto metricsOf = [&](int style) {
        const Style& s = styles_[static_cast<std::size_t>(style)];
        return fonts.metrics(s.font, s.size);
    };
    // Line height is the tallest among the styles used on the line, plus leading. A line without
    // glyphs takes the format's own metrics, so blank lines keep their height.
    auto finishLine = [&](Line& l) {
        double ascent = 0, descent = 0, height = 0;
        if (l.glyphs.empty()) {
            auto m = fonts.metrics(format.font, format.size);
            ascent = m.ascent;
            descent = m.descent;
            height = m.lineHeight;
        }
        for (auto& g : l.glyphs) {
            auto m = metricsOf(g.style);
            ascent = std::max(ascent, m.ascent);
            descent = std::max(descent, m.descent);
            height = std::max(height, m.lineHeight);
        }
        l.ascent = ascent;
        l.descent = descent;
        l.height = height + format.leading;
        lines_.push_back(l);
    };
    auto advanceOf = [&](const Placed& p) {
        const Style& s = styles_[static_cast<std::size_t>(p.style)];
        return fonts.glyph(s.font, s.size, s.bold, p.cp).advance;
    };
    // The width ends at the last glyph's advance, without letter spacing after it. With trailing
    // blanks it ends where the first of them starts, so they don't disturb centred or
    // right-aligned lines.
    auto widthOf = [&](const Line& l) {
        if (l.glyphs.empty()) return 0.0;
        const Placed& last = l.glyphs.back();
        double w = last.x + advanceOf(last);
        // Trailing blanks do not count.
        for (std::size_t i = l.glyphs.size(); i-- > 0 && (l.glyphs[i].cp == ' ' || l.glyphs[i].cp == 0x3000);)
            w = l.glyphs[i].x;
        return std::max(0.0, w);
    };

    char32_t previous = 0;
    for (std::size_t i = 0; i < chars_.size(); ++i) {
        const Char& ch = chars_[i];
        // An empty line is finished too, and the last line is finished after the loop. Empty text
        // therefore gives one line, and "a" followed by a break gives two.
        if (ch.cp == U'\n') {
            line.width = widthOf(line);
            finishLine(line);
            line = Line();
            pen = 0;
            lastBreak = 0;
            previous = 0;
            continue;
        }
        const Style& s = styles_[static_cast<std::size_t>(ch.style)];
        const FontRegistry::Glyph& g = fonts.glyph(s.font, s.size, s.bold, ch.cp);
        if (format.kerning && previous) pen += fonts.kerning(s.font, s.size, previous, ch.cp);
        // Blanks never cause a wrap and may hang over the edge. An empty line takes any glyph,
        // however wide, so every character finds a place.
        if (wrap && !line.glyphs.empty() && pen + g.advance > avail && ch.cp != ' ') {
            // Without an allowed break the line is cut right before the current character. The cut
            // then moves back while the next line would start with a forbidden mark, but leaves at
            // least one glyph. With room for two wide characters, "あい。" has its cut moved from 2
            // to 1, so "い。" goes down together.
            std::size_t cut = lastBreak;
            if (cut == 0) cut = line.glyphs.size();
            // Closing marks stay on the line they close.
            while (cut > 1 && cut <= line.glyphs.size() &&
                   NO_LINE_START.find(cut < line.glyphs.size() ? line.glyphs[cut].cp : ch.cp) != std::u32string::npos)
                --cut;
            Line next;
            std::vector<Placed> rest(line.glyphs.begin() + static_cast<std::ptrdiff_t>(cut), line.glyphs.end());
            line.glyphs.resize(cut);
            line.width = widthOf(line);
            finishLine(line);
            // Blanks at the start of the new line are dropped.
            std::size_t skip = 0;
            while (skip < rest.size() && rest[skip].cp == ' ') ++skip;
            // Carried glyphs keep their spacing and move so that the first starts at zero. With
            // positions 0 and 20 and the pen at 40, carrying the second glyph shifts by 20 and
            // leaves the pen at 20.
            double shift = skip < rest.size() ? rest[skip].x : pen;
            for (std::size_t k = skip; k < rest.size(); ++k) {
                rest[k].x -= shift;
                next.glyphs.push_back(rest[k]);
            }
            pen -= shift;
            if (next.glyphs.empty()) pen = 0;
            line = next;
            // The old value counted glyphs of the finished line and means nothing in the new one.
            lastBreak = 0;
        }
        line.glyphs.push_back({ch.cp, ch.style, pen});
        pen += g.advance + format.letterSpacing;
        previous = ch.cp;
        // A break may follow a blank, and come before or after a wide (CJK) character.
        std::size_t n = line.glyphs.size();
        // The count after the glyph is the cut position: in "ab cd" the blank sets 3, so an
        // overflow at "d" carries "c" down with it.
        if (ch.cp == ' ' || isWide(ch.cp)) lastBreak = n;
        if (i + 1 < chars_.size() && isWide(chars_[i + 1].cp)) lastBreak = n;
    }
    line.width = widthOf(line);
    finishLine(line);

    double textWidth = 0, textHeight = 0;
    for (auto& l : lines_) {
        textWidth = std::max(textWidth, l.width);
        textHeight += l.height;
    }
    // Leading belongs between lines, so the last line's share is taken off: three lines of 20 with
    // leading 4 give 68.
    if (!lines_.empty()) textHeight -= format.leading;
    // Adds back exactly what was subtracted for the available width. Vertically only the gutter
    // counts.
    width_ = autoWidth ? textWidth + 2 * GUTTER + format.leftMargin + format.rightMargin : options.width;
    height_ = options.autoHeight ? textHeight + 2 * GUTTER : options.height;

    // With autoHeight the three alignments all give the gutter, because the box fits the text
    // exactly.
    double top = GUTTER;
    if (format.verticalAlign == "center")
        top = (height_ - textHeight) / 2;
    else if (format.verticalAlign == "bottom")
        top = height_ - GUTTER - textHeight;
    // Starts at the right edge and drops to the leftmost line start, which becomes the left side
    // of the text bounds.
    double y = top, left = width_;
    for (auto& l : lines_) {
        double inner = width_ - 2 * GUTTER - format.leftMargin - format.rightMargin;
        double x = GUTTER + format.leftMargin;
        if (format.horizontalAlign == "center")
            x += (inner - l.width) / 2;
        else if (format.horizontalAlign == "right")
            x += inner - l.width;
        l.x = x;
        l.baseline = y + l.ascent;
        y += l.height;
        left = std::min(left, x);
    }
    textBounds_ = Rectangle(lines_.empty() ? 0 : left, top, textWidth, textHeight);
}

BitmapData TextLayout::draw(int maxSide) const {
    // One point becomes one pixel. The small tolerance keeps rounding noise from adding a pixel:
    // 100.0000001 stays 100. maxSide must be at least 1, as std::clamp needs its bounds in order.
    int w = std::clamp(static_cast<int>(std::ceil(width_ - 1e-6)), 1, maxSide);
    int h = std::clamp(static_cast<int>(std::ceil(height_ - 1e-6)), 1, maxSide);
    BitmapData out(w, h, 0);
    out.premultiply();
    FontRegistry& fonts = FontRegistry::instance();
    auto& px = out.pixels();
    // Source-over with premultiplied values, clipped to the picture. The colour's top byte is
    // ignored; coverage alone acts as alpha. Red at coverage 128 on an empty pixel gives red and
    // alpha 128, and a second time 128 + 63 = 191.
    auto blend = [&](int x, int y, unsigned color, unsigned coverage) {
        if (x < 0 || y < 0 || x >= w || y >= h || coverage == 0) return;
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
        unsigned sr = ((color >> 16) & 0xFF) * coverage / 255, sg = ((color >> 8) & 0xFF) * coverage / 255,
                 sb = (color & 0xFF) * coverage / 255, inv = 255 - coverage;
        p[0] = static_cast<std::uint8_t>(sr + p[0] * inv / 255);
        p[1] = static_cast<std::uint8_t>(sg + p[1] * inv / 255);
        p[2] = static_cast<std::uint8_t>(sb + p[2] * inv / 255);
        p[3] = static_cast<std::uint8_t>(coverage + p[3] * inv / 255);
    };
    for (const Line& l : lines_) {
        for (const Placed& g : l.glyphs) {
            const Style& s = styles_[static_cast<std::size_t>(g.style)];
            const FontRegistry::Glyph& gl = fonts.glyph(s.font, s.size, s.bold, g.cp);
            // Glyph pictures sit on whole pixels: the pen and baseline are rounded first, then the
            // glyph's own offsets are applied. The top offset is subtracted because y grows
            // downwards.
            int ox = static_cast<int>(std::lround(l.x + g.x)) + gl.left;
            int oy = static_cast<int>(std::lround(l.baseline)) - gl.top;
            for (int yy = 0; yy < gl.height; ++yy)
                for (int xx = 0; xx < gl.width; ++xx)
                    blend(ox + xx, oy + yy, s.color, gl.coverage[static_cast<std::size_t>(yy * gl.width + xx)]);
            if (s.underline) {
                // One pixel row, a twelfth of the font size below the baseline but at least one
                // point: size 24 puts it 2 below.
                int uy = static_cast<int>(std::lround(l.baseline + std::max(1.0, s.size / 12)));
                int x0 = static_cast<int>(std::lround(l.x + g.x));
                // The extra half point pushes the end to the right, so rounding does not open a
                // gap before an adjoining glyph. Painting a shared pixel twice at full coverage
                // changes nothing.
                int x1 = static_cast<int>(std::lround(l.x + g.x + gl.advance + 0.5));
                for (int x = x0; x < x1; ++x) blend(x, uy, s.color, 255);
            }
        }
    }
    return out;
}

}  // namespace platform
