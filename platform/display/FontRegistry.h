// FontRegistry: the fonts text fields draw with: TrueType/OpenType files through FreeType (the
// default is a Japanese-capable Gothic font) and the built-in bitmap font "mini". Glyphs are
// rendered once per font, size and weight and kept.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class FontRegistry {
public:
    // One rendered glyph: coverage bitmap (one byte a pixel) and its placement from the pen
    // position on the baseline; advance in pixels (fractional).
    struct Glyph {
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;  // rows above the baseline
        double advance = 0;
        std::vector<std::uint8_t> coverage;
        bool missing = false;
    };
    struct Metrics {
        double ascent = 0;   // pixels above the baseline
        double descent = 0;  // pixels below it (positive)
        double lineHeight = 0;
    };

    static constexpr const char* MINI = "mini";
    static constexpr const char* DEFAULT_FONT = "IPAGothic";

    static FontRegistry& instance();

    // Makes a font file available under a name; throws an Error named "FontError" when the file
    // cannot be read as a font.
    void registerFont(const std::string& name, const std::string& path);
    bool hasFont(const std::string& name) const;
    // The font used for unknown names.
    const std::string& defaultFont() const { return defaultFont_; }
    void setDefaultFont(const std::string& name) { defaultFont_ = name; }

    // The font a name resolves to ("mini", a registered font, or the default).
    std::string resolve(const std::string& name);
    Metrics metrics(const std::string& font, double size);
    const Glyph& glyph(const std::string& font, double size, bool bold, char32_t codepoint);
    // Kerning between two characters in pixels (0 when the font has none).
    double kerning(const std::string& font, double size, char32_t left, char32_t right);

    ~FontRegistry();

private:
    FontRegistry();
    struct Face;
    Face* face(const std::string& name);
    const Glyph& miniGlyph(double size, char32_t codepoint);

    std::map<std::string, std::string> paths_;
    std::map<std::string, std::unique_ptr<Face>> faces_;
    std::map<std::string, bool> warned_;
    std::string defaultFont_ = DEFAULT_FONT;
    void* library_ = nullptr;
};

}  // namespace platform
