/*
 * Lays the text out in a TextField that is never shown, measures it, resizes the field to the
 * measured bounds plus padding and draws it to a bitmap, which generateEmbedTextTexture turns into
 * a texture. The measuring must come before the final size is set, because that size is derived
 * from it.
 */
#include "utils/generateEmbedTextTexture.h"

#include <algorithm>
#include <cmath>

#include "platform/display/TextField.h"
#include "platform/display/Texture.h"

namespace rabbit {

platform::BitmapData generateEmbedTextBitmap(const std::string& text, bool wordWrap, double width, unsigned color,
                                             double fontSize, bool multiline, bool htmlText) {
    // Texts set by the program keep their line breaks whether or not the field is multi-line.
    (void)multiline;
    platform::TextFormat format(EmbedText::FONT, fontSize, color, "left", "top");
    format.kerning = true;
    format.leading = 0;
    format.letterSpacing = EmbedText::LETTER_SPACING;
    format.leftMargin = 0;
    format.rightMargin = -fontSize / 2;
    bool sizeToText = width == EmbedText::SIZE_TO_TEXT;
    // With SIZE_TO_TEXT the width of 1 is only a start value, replaced by the horizontal
    // auto-sizing below. The height starts at the limit, which leaves the text the most room while
    // it is measured.
    platform::TextField field(sizeToText ? 1 : width, EmbedText::MAX_SIZE, "", format);
    field.setWordWrap(wordWrap);
    if (sizeToText) field.setAutoSize(platform::TextField::AUTO_SIZE_HORIZONTAL);
    field.setIsHtmlText(htmlText);
    field.setText(text.empty() ? "..." : text);
    platform::Rectangle laid = field.textBounds();
    // Switched off so that the padded size set below is the one drawn.
    field.setAutoSize(platform::TextField::AUTO_SIZE_NONE);
    // A measured width of 120.3 gives ceil(130.3) = 131; one of 2100 is cut to 2048.
    double w = std::min<double>(std::ceil(laid.width + EmbedText::PADDING), EmbedText::MAX_SIZE);
    double h = std::min<double>(std::ceil(laid.height + EmbedText::PADDING), EmbedText::MAX_SIZE);
    field.setWidth(w);
    field.setHeight(h);
    return field.drawToBitmapData();
}

std::shared_ptr<platform::Texture> generateEmbedTextTexture(const std::string& text, bool wordWrap, double width,
                                                            unsigned color, double fontSize, bool multiline,
                                                            bool htmlText) {
    platform::BitmapData picture = generateEmbedTextBitmap(text, wordWrap, width, color, fontSize, multiline, htmlText);
    platform::TextureOptions options;
    options.mipMapping = false;
    // The texture must be told the alpha form the picture really has, or its edges blend wrongly.
    options.premultipliedAlpha = picture.premultiplied();
    return platform::Texture::fromBitmapData(picture, options);
}

}  // namespace rabbit
