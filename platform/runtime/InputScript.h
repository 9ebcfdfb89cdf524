// InputScript: the input of a repeatable run: touches with positions, the back key, text typed
// into the focused field and the loss and return of the focus, each at a given frame, read from a small text format (docs/input-script.md).
// A frame is counted from the start of the run, or from a marker the program reports when it
// reaches a point of its own (the game names its scenes), so a script keeps working when the
// network makes a step take more or fewer frames. The owner calls runFrame() once per frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/RuntimeEvents.h"

namespace platform {

class EventLoop;

class InputScript {
public:
    enum class Kind { Touch, Back, FocusLost, FocusBack, Quit, Shot, Text };

    struct Step {
        int line = 0;              // where it stands in the text
        std::string marker;        // empty: counted from the start of the run
        std::uint64_t frame = 0;   // frames after the start or the marker
        Kind kind = Kind::Touch;
        RuntimeEvents::TouchData touch;  // for Kind::Touch (screen pixels)
        std::string shot;                // for Kind::Shot: a plain file name (letters, digits, "._-")
        std::string text;                // for Kind::Text: what is typed (printable, no blanks)
    };

    InputScript() = default;

    // Throws std::invalid_argument naming the line for anything it cannot read.
    static InputScript parse(std::string_view text);
    // parse() of the file; an unreadable file throws platform::Error named "IOError".
    static InputScript load(const std::filesystem::path& file);

    const std::vector<Step>& steps() const { return steps_; }

    // Throws std::invalid_argument naming the line of the first touch outside a screen of
    // `width` × `height` pixels: such a touch would reach nothing, and the run would wait in vain.
    void checkWithin(int width, int height) const;

    // The program reached the marker at `frame`; its steps fall due from there. The steps of a
    // plain name count from its first report; "NAME@N" names the N-th report of NAME (a scene
    // entered again, a window opened again).
    void mark(const std::string& marker, std::uint64_t frame);
    bool reached(const std::string& marker) const { return marks_.count(marker) != 0; }

    // Sends the steps due at `frame` (in the order of the text) to the loop; returns true when
    // one of them was a quit.
    bool runFrame(EventLoop& loop, std::uint64_t frame);
    // The screenshots asked for by the steps run so far, in order, once each: the program writes
    // each picture of the frame it was asked in, and knows where.
    std::vector<std::string> takeShots();
    // Whether every step has run.
    bool finished() const { return done_ == steps_.size(); }
    // The markers that steps still wait for and that never came, each once in the order of the
    // text with the line of its first step ("TitleScene (line 3)").
    std::vector<std::string> markersNeverReached() const;

private:
    std::optional<std::uint64_t> dueAt(const Step& step) const;

    std::vector<Step> steps_;
    std::vector<bool> ran_;
    std::size_t done_ = 0;
    std::map<std::string, std::uint64_t> marks_;
    std::map<std::string, int> reports_;
    std::vector<std::string> shots_;
};

}  // namespace platform
