// Monitor: the section monitor on which scenes mark their loading sections ("Boot", "Title",
// "StageSelect", "Game"). It records nothing; its one line of text is attached to no layer, so
// nothing of it is ever seen.
#pragma once

#include <memory>
#include <string>

#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

namespace rabbit {

class Monitor : public platform::Sprite {
public:
    static constexpr double LINE_HEIGHT = 20;
    static constexpr double FONT_SIZE = 12;
    static constexpr double TOP = 150;
    static constexpr double SCALE = 2;

    Monitor();

    // Marks the start of a named loading section.
    void begin(const std::string& section);
    // Marks the end of the current section.
    void end();

    const std::shared_ptr<platform::TextField>& line() const { return line_; }

private:
    std::shared_ptr<platform::TextField> line_;
};

}  // namespace rabbit
