/*
 * Turns a font name, size and character into a coverage bitmap, metrics or kerning, with FreeType
 * doing the work when a font file is usable and a small bitmap font standing in when not. The
 * public lookups first pass the name through resolve(), then ask face() for the opened font, and
 * fall back to the bitmap font when it returns null. Paths are recorded early, but files are
 * opened for drawing on first use. Rendered glyphs are cached and handed out by reference, so
 * registering a name again ends the life of references taken from its old face.
 */
#include "platform/display/FontRegistry.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <stb_easy_font.h>

#include <cmath>
#include <filesystem>
#include <tuple>

#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"

namespace platform {

namespace {

// Where Debian's IPA Gothic fonts live (fonts-ipafont-gothic).
const char* const BUILT_IN_FONTS[][2] = {
    {"IPAGothic", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"},
    {"IPAPGothic", "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"},
};
// The bitmap font's design: glyphs 7 pixels above the baseline, 2 below, lines 12 apart.
constexpr double MINI_NATIVE_SIZE = 12.0;
constexpr double MINI_ASCENT = 7.0;
constexpr double MINI_DESCENT = 3.0;

using GlyphKey = std::tuple<double, bool, char32_t>;

}  // namespace

// An opened font together with the glyphs rendered from it, so dropping the face drops its cache
// too.
struct FontRegistry::Face {
    FT_Face face = nullptr;
    double currentSize = -1;
    std::map<GlyphKey, Glyph> glyphs;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
    // FreeType keeps one current size per face, so this must run before metrics, glyphs or kerning
    // are read. Sizes go in as 64ths of a point, and at 72 dpi a point is a pixel: 12.5 becomes
    // 800.
    void setSize(double size) {
        if (size == currentSize) return;
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
        currentSize = size;
    }
};

FontRegistry& FontRegistry::instance() {
    static FontRegistry registry;
    return registry;
}

FontRegistry::FontRegistry() {
    FT_Library lib = nullptr;
    // On failure library_ stays null: registerFont() then throws, and face() returns null, which
    // leaves the bitmap font for all drawing.
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
    for (auto& f : BUILT_IN_FONTS)
        if (std::filesystem::exists(f[1])) paths_[f[0]] = f[1];
}

FontRegistry::~FontRegistry() {
    // FT_Done_FreeType also destroys the faces still open in the library, so ours must be closed
    // first or their destructors would release them a second time.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void FontRegistry::registerFont(const std::string& name, const std::string& path) {
    if (!library_) throw Error::named("FontError", "[FontRegistry] FreeType is not available");
    FT_Face f = nullptr;
    // A trial opening, so that a bad file is reported here and leaves any earlier registration of
    // the name untouched.
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &f) != 0)
        throw Error::named("FontError", "[FontRegistry] cannot read font '" + name + "' from " + path);
    FT_Done_Face(f);
    paths_[name] = path;
    // Without this, face() would go on returning the font opened from the previous path.
    faces_.erase(name);
}

bool FontRegistry::hasFont(const std::string& name) const { return name == MINI || paths_.count(name) > 0; }

// Tries the name itself, then the default font, then the bitmap font. It looks only at registered
// paths, so callers must still handle a null from face().
std::string FontRegistry::resolve(const std::string& name) {
    if (name == MINI || paths_.count(name)) return name;
    if (paths_.count(defaultFont_)) {
        if (!warned_[name]) {
            warned_[name] = true;
            // The design names fonts a desktop lacks; the stand-in is expected, not a fault.
            Log::debug("[FontRegistry] font '" + name + "' not registered, using '" + defaultFont_ + "'");
        }
        return defaultFont_;
    }
    if (!warned_[""]) {
        warned_[""] = true;
        Log::warning(std::string("[FontRegistry] no font file found, using the bitmap font '") + MINI + "'");
    }
    return MINI;
}

FontRegistry::Face* FontRegistry::face(const std::string& name) {
    auto it = faces_.find(name);
    if (it != faces_.end()) return it->second.get();
    auto p = paths_.find(name);
    if (p == paths_.end() || !library_) return nullptr;
    auto f = std::make_unique<Face>();
    if (FT_New_Face(static_cast<FT_Library>(library_), p->second.c_str(), 0, &f->face) != 0) {
        // Forgetting the path stops further attempts to open it. The current call draws with the
        // bitmap font, while later ones resolve the name again and may get the default.
        paths_.erase(p);
        return nullptr;
    }
    return (faces_[name] = std::move(f)).get();
}

FontRegistry::Metrics FontRegistry::metrics(const std::string& font, double size) {
    std::string name = resolve(font);
    Face* f = name == MINI ? nullptr : face(name);
    if (!f) {
        // At size 24 the scale is 2, giving ascent 14, descent 6 and line height 24.
        double s = size / MINI_NATIVE_SIZE;
        return {MINI_ASCENT * s, MINI_DESCENT * s, MINI_NATIVE_SIZE * s};
    }
    f->setSize(size);
    const FT_Size_Metrics& m = f->face->size->metrics;
    Metrics out;
    out.ascent = m.ascender / 64.0;
    // FreeType gives the descender as a negative number of 64ths; the sign is turned to match
    // Metrics.
    out.descent = -m.descender / 64.0;
    // Some fonts state a height smaller than their ascent plus descent, which would make
    // neighbouring lines overlap.
    out.lineHeight = std::max(m.height / 64.0, out.ascent + out.descent);
    return out;
}

const FontRegistry::Glyph& FontRegistry::miniGlyph(double size, char32_t cp) {
    static std::map<std::pair<double, char32_t>, Glyph> cache;
    // Replaced before the key is made, so all characters outside printable ASCII share the one '?'
    // entry of their size.
    if (cp < 32 || cp > 126) cp = '?';
    auto key = std::make_pair(size, cp);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    char text[2] = {static_cast<char>(cp), 0};
    static char buffer[4096];
    unsigned char color[4] = {255, 255, 255, 255};
    int quads = stb_easy_font_print(0, 0, text, color, buffer, sizeof buffer);
    double s = size / MINI_NATIVE_SIZE;
    Glyph g;
    g.advance = stb_easy_font_width(text) * s;
    if (cp == ' ') g.advance = 4 * s;
    // Rectangles in a cell of 8 × 10 design pixels, top at the cap line (y 0).
    g.width = std::max(1, static_cast<int>(std::ceil(8 * s)));
    g.height = std::max(1, static_cast<int>(std::ceil(10 * s)));
    g.left = 0;
    g.top = static_cast<int>(std::lround(MINI_ASCENT * s));
    g.coverage.assign(static_cast<std::size_t>(g.width * g.height), 0);
    const float* v = reinterpret_cast<const float*>(buffer);
    for (int q = 0; q < quads; ++q) {
        // A quad is four vertices of 16 bytes (x, y, z and a packed colour), hence 16 floats.
        // Floats 0 and 1 are the first corner, 8 and 9 the opposite one.
        const float* a = v + q * 16;
        int x0 = static_cast<int>(std::lround(a[0] * s)), y0 = static_cast<int>(std::lround(a[1] * s));
        int x1 = static_cast<int>(std::lround(a[8] * s)), y1 = static_cast<int>(std::lround(a[9] * s));
        // Each rectangle covers at least one pixel, so thin strokes survive small sizes. At size 6
        // an edge pair 1 and 2 rounds to 1 and 1, and is widened to 1..2.
        for (int y = std::max(0, y0); y < std::min(g.height, std::max(y1, y0 + 1)); ++y)
            for (int x = std::max(0, x0); x < std::min(g.width, std::max(x1, x0 + 1)); ++x)
                g.coverage[static_cast<std::size_t>(y * g.width + x)] = 255;
    }
    // Map nodes do not move when others are added, so the returned reference stays good as the
    // cache grows.
    return cache[key] = std::move(g);
}

const FontRegistry::Glyph& FontRegistry::glyph(const std::string& font, double size, bool bold, char32_t cp) {
    std::string name = resolve(font);
    Face* f = name == MINI ? nullptr : face(name);
    // The bitmap font has a single weight, so bold is dropped here.
    if (!f) return miniGlyph(size, cp);
    GlyphKey key{size, bold, cp};
    auto it = f->glyphs.find(key);
    if (it != f->glyphs.end()) return it->second;
    f->setSize(size);
    Glyph g;
    FT_UInt index = FT_Get_Char_Index(f->face, cp);
    // Index 0 is the font's own "no such character" glyph; it is still rendered, and the flag lets
    // callers tell.
    g.missing = index == 0;
    // If loading fails, the empty glyph with zero advance is cached all the same and not tried
    // again.
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT) == 0) {
        FT_GlyphSlot slot = f->face->glyph;
        // Thickening must come before rendering, and it widens the advance too, which is why that
        // is read afterwards.
        if (bold) FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            g.width = static_cast<int>(bm.width);
            g.height = static_cast<int>(bm.rows);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
            // FreeType's rows may be padded to a pitch larger than the width; copying by pixel
            // packs them tightly.
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    g.coverage[static_cast<std::size_t>(y * g.width + x)] = bm.buffer[y * bm.pitch + x];
        }
        g.advance = slot->advance.x / 64.0;
    }
    return f->glyphs[key] = std::move(g);
}

double FontRegistry::kerning(const std::string& font, double size, char32_t left, char32_t right) {
    std::string name = resolve(font);
    Face* f = name == MINI ? nullptr : face(name);
    if (!f || !FT_HAS_KERNING(f->face)) return 0;
    f->setSize(size);
    // Starts at zero, so a failed lookup yields no kerning. The result is in 64ths: -96 means -1.5
    // pixels.
    FT_Vector k{};
    FT_Get_Kerning(f->face, FT_Get_Char_Index(f->face, left), FT_Get_Char_Index(f->face, right), FT_KERNING_DEFAULT, &k);
    return k.x / 64.0;
}

}  // namespace platform
