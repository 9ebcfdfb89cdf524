/*
 * Fits text by trial: characters are appended one by one, and the field is measured again after
 * each append until it grows too wide. The text is first cut into whole UTF-8 sequences, so
 * dropping characters for the dots works on list entries and not on bytes.
 */
#include "utils/textOverflowEllipsisWidth.h"

#include <vector>

#include "platform/display/TextField.h"

namespace rabbit {

namespace {
// The text cut into its characters (UTF-8 sequences), so that a Japanese name is never split
// inside a character.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length: 0xE3 starts a three-byte sequence, while a stray
        // continuation byte counts as one so that the loop still advances.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}
}  // namespace

void textOverflowEllipsisWidth(platform::TextField& textField, const std::string& text, double width) {
    textField.setAutoSize(platform::TextField::AUTO_SIZE_BOTH);
    textField.setText("");
    std::vector<std::string> shown;
    for (const std::string& c : characters(text)) {
        shown.push_back(c);
        std::string current;
        for (auto& s : shown) current += s;
        textField.setText(current);
        if (textField.textBounds().width > width) {
            // With one character shown there are not two to drop, so the list empties and just the
            // dots remain.
            shown.resize(shown.size() >= 2 ? shown.size() - 2 : 0);
            current.clear();
            for (auto& s : shown) current += s;
            textField.setText(current + "..");
            break;
        }
    }
}

}  // namespace rabbit
