// generateEmbedTextTexture: a texture of a text set in the embedded font (left aligned, letter
// spacing 2.8), sized to the laid-out text plus 10 in each direction and at most 2048 × 2048; an
// empty text is drawn as "...". Width -1 lets the field size itself to its text. The caller owns
// the texture.
#pragma once

#include <memory>
#include <string>

#include "platform/gpu/BitmapData.h"

namespace platform {
class Texture;
}

namespace rabbit {

struct EmbedText {
    static constexpr const char* FONT = "RocknRollStd";
    static constexpr double LETTER_SPACING = 2.8;
    static constexpr double PADDING = 10;
    static constexpr int MAX_SIZE = 2048;
    static constexpr double SIZE_TO_TEXT = -1;
};

// The picture the texture is made of (premultiplied alpha).
platform::BitmapData generateEmbedTextBitmap(const std::string& text, bool wordWrap = true, double width = 550,
                                             unsigned color = 16777215, double fontSize = 32, bool multiline = false,
                                             bool htmlText = false);

std::shared_ptr<platform::Texture> generateEmbedTextTexture(const std::string& text, bool wordWrap = true,
                                                            double width = 550, unsigned color = 16777215,
                                                            double fontSize = 32, bool multiline = false,
                                                            bool htmlText = false);

}  // namespace rabbit
