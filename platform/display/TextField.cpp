/*
 * Text is laid out and rasterised lazily. Setters only mark the cached layout and texture as stale
 * through changed(); the size and bounds queries redo the layout on demand, and render() redoes
 * the texture. The two are refreshed separately, so measuring a field does not draw its picture,
 * and several changes in a row cost one refresh.
 */
#include "platform/display/TextField.h"

#include <cmath>

#include "platform/display/Painter.h"
#include "platform/display/TextLayout.h"
#include "platform/display/Texture.h"

namespace platform {

namespace {

TextLayout::Options options(double w, double h, bool wrap, bool html, const std::string& autoSize) {
    TextLayout::Options o;
    o.width = w;
    o.height = h;
    o.wordWrap = wrap;
    o.html = html;
    // "bothDirections" turns on both flags; "none" or an unknown mode leaves both off, keeping the
    // given box.
    o.autoWidth = autoSize == TextField::AUTO_SIZE_HORIZONTAL || autoSize == TextField::AUTO_SIZE_BOTH;
    o.autoHeight = autoSize == TextField::AUTO_SIZE_VERTICAL || autoSize == TextField::AUTO_SIZE_BOTH;
    return o;
}

}  // namespace

TextField::TextField(double width, double height, std::string text, TextFormat format)
    : text_(std::move(text)), format_(std::move(format)), width_(width), height_(height) {}

void TextField::changed() {
    layoutValid_ = false;
    textureValid_ = false;
}

void TextField::setText(const std::string& text) {
    // Setting the same text keeps the caches, so callers may set it each frame without a new
    // layout or texture.
    if (text == text_) return;
    text_ = text;
    changed();
}
void TextField::setFormat(const TextFormat& format) {
    format_ = format;
    changed();
}
void TextField::setFont(const std::string& font) {
    format_.font = font;
    changed();
}
void TextField::setFontSize(double size) {
    format_.size = size;
    changed();
}
void TextField::setColor(unsigned rgb) {
    format_.color = rgb;
    changed();
}
void TextField::setAlign(const std::string& horizontal, const std::string& vertical) {
    format_.horizontalAlign = horizontal;
    format_.verticalAlign = vertical;
    changed();
}
void TextField::setIsHtmlText(bool v) {
    html_ = v;
    changed();
}
void TextField::setWordWrap(bool v) {
    wordWrap_ = v;
    changed();
}
void TextField::setAutoSize(const std::string& mode) {
    autoSize_ = mode;
    changed();
}

// Const because it only fills the mutable cache; read laidWidth_, laidHeight_ and textBounds_ only
// after calling it.
void TextField::layout() const {
    if (layoutValid_) return;
    TextLayout l(text_, format_, options(width_, height_, wordWrap_, html_, autoSize_));
    laidWidth_ = l.width();
    laidHeight_ = l.height();
    textBounds_ = l.textBounds();
    layoutValid_ = true;
}

double TextField::fieldWidth() const {
    layout();
    return laidWidth_;
}

double TextField::fieldHeight() const {
    layout();
    return laidHeight_;
}

void TextField::setWidth(double w) {
    // The box is kept unscaled: a width of 200 at scale 2 stores 100. A scale of 0 counts as 1 to
    // avoid dividing by zero.
    width_ = w / (scaleX() != 0 ? scaleX() : 1.0);
    changed();
}

void TextField::setHeight(double h) {
    height_ = h / (scaleY() != 0 ? scaleY() : 1.0);
    changed();
}

Rectangle TextField::textBounds() const {
    layout();
    return textBounds_;
}

BitmapData TextField::drawToBitmapData() const {
    // Builds its own layout from the current settings, so it neither needs nor changes the cached
    // one.
    return TextLayout(text_, format_, options(width_, height_, wordWrap_, html_, autoSize_)).draw();
}

Rectangle TextField::getBounds(const DisplayObject* targetSpace) const {
    return transformedBounds(Rectangle(0, 0, fieldWidth(), fieldHeight()), targetSpace);
}

DisplayObject* TextField::hitTest(const Point& localPoint, bool forTouch) {
    if (forTouch && (!visible() || !touchable())) return nullptr;
    if (mask() && !hitTestMask(localPoint)) return nullptr;
    // The whole laid-out box counts as hit, including the gaps between letters.
    return Rectangle(0, 0, fieldWidth(), fieldHeight()).contains(localPoint) ? this : nullptr;
}

void TextField::render(Painter& painter) {
    // Nothing to show: no transparent quad that would cost a draw call and split its neighbours'
    // batch (the labels of picture-only buttons).
    if (text_.empty()) return;
    if (!textureValid_) {
        BitmapData picture = drawToBitmapData();
        TextureOptions o;
        o.keepDataForRestore = true;
        texture_ = Texture::fromBitmapData(picture, o);
        textureValid_ = true;
    }
    // The quad takes the texture's size at the origin; position and scale come from the painter's
    // state.
    double w = texture_->width(), h = texture_->height();
    const Point positions[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    const Point uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // White and opaque, because the text colour is already in the picture.
    const unsigned colors[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    const double alphas[4] = {1, 1, 1, 1};
    painter.batchQuad(positions, uv, colors, alphas, texture_.get(), true);
}

void TextField::dispose() {
    if (texture_) texture_->dispose();
    texture_.reset();
    DisplayObject::dispose();
}

}  // namespace platform
