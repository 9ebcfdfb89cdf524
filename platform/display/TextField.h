// TextField: a box of text drawn with a font (FreeType or the "mini" bitmap font): size,
// colour, alignment, wrapping, auto-size and simple markup. The text is drawn into a texture
// when it changes and shown as one quad, so it batches like an image.
#pragma once

#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/display/TextFormat.h"
#include "platform/gpu/BitmapData.h"

namespace platform {

class Texture;

class TextField : public DisplayObject {
public:
    // "none", "horizontal", "vertical", "bothDirections".
    static constexpr const char* AUTO_SIZE_NONE = "none";
    static constexpr const char* AUTO_SIZE_HORIZONTAL = "horizontal";
    static constexpr const char* AUTO_SIZE_VERTICAL = "vertical";
    static constexpr const char* AUTO_SIZE_BOTH = "bothDirections";

    TextField(double width, double height, std::string text = "", TextFormat format = {});

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const TextFormat& format() const { return format_; }
    void setFormat(const TextFormat& format);
    // Shortcuts into the format.
    void setFont(const std::string& font);
    void setFontSize(double size);
    void setColor(unsigned rgb);
    void setAlign(const std::string& horizontal, const std::string& vertical);
    bool isHtmlText() const { return html_; }
    void setIsHtmlText(bool v);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    const std::string& autoSize() const { return autoSize_; }
    void setAutoSize(const std::string& mode);
    // Kept for callers that ask: every field draws as one batchable quad here.
    bool batchable() const { return batchable_; }
    void setBatchable(bool v) { batchable_ = v; }

    // The box size in the field's own coordinates (after auto-size).
    double fieldWidth() const;
    double fieldHeight() const;
    // Width and height set the box (scaled by the field's scale), not the scale.
    void setWidth(double w) override;
    void setHeight(double h) override;
    // Where the text lies in the field's coordinates.
    Rectangle textBounds() const;
    // The picture the field shows (premultiplied), of the box's size in pixels.
    BitmapData drawToBitmapData() const;

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const Point& localPoint, bool forTouch = true) override;
    void render(Painter& painter) override;
    void dispose() override;

private:
    void layout() const;
    void changed();

    std::string text_;
    TextFormat format_;
    double width_;
    double height_;
    bool html_ = false;
    bool wordWrap_ = true;
    bool batchable_ = false;
    std::string autoSize_ = AUTO_SIZE_NONE;

    mutable bool layoutValid_ = false;
    mutable double laidWidth_ = 0;
    mutable double laidHeight_ = 0;
    mutable Rectangle textBounds_;
    std::shared_ptr<Texture> texture_;
    bool textureValid_ = false;
};

}  // namespace platform
