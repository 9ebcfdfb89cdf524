/*
 * Reads a text script of input events and plays it into an EventLoop. parse turns each line into
 * steps whose frame is absolute or counted from a marker, and mark records the frame at which a
 * marker was reported. runFrame then sends the steps that are due, using the loop's own notices.
 * ran_ runs parallel to steps_, so a step is played at most once. Quit requests and screenshot
 * names are handed back to the caller, not acted on here.
 */
#include "platform/runtime/InputScript.h"

#include <utility>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"

namespace platform {

namespace {

// Larger frame numbers or coordinates are certainly mistakes.
constexpr std::uint64_t MAX_FRAME = 100000000;
constexpr double MAX_COORDINATE = 100000;

[[noreturn]] void fail(int line, const std::string& what) {
    throw std::invalid_argument("input script line " + std::to_string(line) + ": " + what);
}

// from_chars skips no spaces and takes no sign for an unsigned value, and the whole word must be
// used up, so "-1", "+5" and "12x" all fail. A number too large for 64 bits is caught through ec.
std::uint64_t wholeNumber(int line, std::string_view text, const char* what) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > MAX_FRAME)
        fail(line, std::string(what) + " must be a whole number from 0 to " + std::to_string(MAX_FRAME) + ", not \"" +
                       std::string(text) + "\"");
    return value;
}

double coordinate(int line, const std::string& text) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        // stod throws when there is no number or it is out of range. A word is not empty, so 0
        // used characters fails the test below.
        used = 0;
    }
    // stod stops at the first character it cannot use: "12px" uses 2 of 4 and is refused. The
    // range test is written in the negative so that "nan", which stod accepts, fails as well.
    if (used != text.size() || !(value >= -MAX_COORDINATE && value <= MAX_COORDINATE))
        fail(line, "a position must be a number of pixels, not \"" + text + "\"");
    return value;
}

bool isPlainMarkerName(std::string_view name) {
    // The cast matters: passing a negative char to isalpha is undefined.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// A name, or a name and the count of its report ("RabbitGameScene@2": the second time).
bool isMarkerName(std::string_view name) {
    const auto at = name.find('@');
    if (at == std::string_view::npos) return isPlainMarkerName(name);
    const std::string_view count = name.substr(at + 1);
    // A leading zero is refused because mark() builds its keys with to_string: "Menu@02" could not
    // match the key "Menu@2".
    if (!isPlainMarkerName(name.substr(0, at)) || count.empty() || count.size() > 6 || count[0] == '0') return false;
    return std::all_of(count.begin(), count.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

InputScript InputScript::parse(std::string_view text) {
    InputScript script;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // A # starts a comment anywhere, even within a word, so "10 type a#b" types only "a".
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        // Splitting on white space also drops the carriage return of a Windows line ending.
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w.size() < 2) fail(lineNo, "a step needs a frame and an event");

        Step step;
        // Kept for messages given after parsing, by checkWithin and markersNeverReached.
        step.line = lineNo;
        const std::string& when = w[0];
        // "Menu@2+30" means 30 frames after the second report of Menu. A word such as "+5" leaves
        // the marker empty and is refused, since an empty marker stands for an absolute frame.
        if (auto plus = when.find('+'); plus != std::string::npos) {
            step.marker = when.substr(0, plus);
            if (!isMarkerName(step.marker)) fail(lineNo, "\"" + step.marker + "\" is not a marker name");
            step.frame = wholeNumber(lineNo, std::string_view(when).substr(plus + 1), "the frame after the marker");
        } else {
            step.frame = wholeNumber(lineNo, when, "the frame");
        }

        const std::string& event = w[1];
        // The limits count the frame and the event name too, hence the 2 taken off in the message:
        // expect(4, 5) reports "2 to 3 values".
        auto expect = [&](std::size_t least, std::size_t most) {
            if (w.size() < least || w.size() > most)
                fail(lineNo, "\"" + event + "\" takes " +
                                 (least == most ? std::to_string(least - 2) : std::to_string(least - 2) + " to " + std::to_string(most - 2)) +
                                 " values");
        };
        using Phase = RuntimeEvents::TouchPhase;
        // Fills in the step but does not store it; that happens once at the end of the loop body.
        // The finger defaults to 0, and the limit in wholeNumber keeps the cast within an int.
        auto touch = [&](Phase phase) {
            expect(4, 5);
            step.kind = Kind::Touch;
            step.touch.phase = phase;
            step.touch.x = coordinate(lineNo, w[2]);
            step.touch.y = coordinate(lineNo, w[3]);
            step.touch.id = w.size() == 5 ? static_cast<int>(wholeNumber(lineNo, w[4], "the finger")) : 0;
        };
        if (event == "down") {
            touch(Phase::Began);
        } else if (event == "move") {
            touch(Phase::Moved);
        } else if (event == "up") {
            touch(Phase::Ended);
        } else if (event == "tap") {
            touch(Phase::Began);
            // A tap becomes two steps: "10 tap 5 5" presses on frame 10 and releases on 11. The
            // press is stored here, the release by the common push below. If both are overdue they
            // run in one frame, still in this order.
            script.steps_.push_back(step);
            step.touch.phase = Phase::Ended;
            ++step.frame;  // released on the next frame
        } else if (event == "back") {
            expect(2, 2);
            step.kind = Kind::Back;
        } else if (event == "focus-lost") {
            expect(2, 2);
            step.kind = Kind::FocusLost;
        } else if (event == "focus-back") {
            expect(2, 2);
            step.kind = Kind::FocusBack;
        } else if (event == "quit") {
            expect(2, 2);
            step.kind = Kind::Quit;
        } else if (event == "shot") {
            expect(3, 3);
            step.kind = Kind::Shot;
            // Letters, digits, dot, underscore and hyphen only, so no path separator fits.
            // Refusing a leading dot also rules out "..".
            step.shot = w[2];
            // A name, never a path: the script does not choose where files go.
            const bool plain = !step.shot.empty() && step.shot.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") == std::string::npos &&
                step.shot.front() != '.';
            if (!plain) fail(lineNo, "a screenshot is named by a plain file name, not \"" + step.shot + "\"");
        } else if (event == "type") {
            expect(3, 3);
            step.kind = Kind::Text;
            // One word only, so typed text holds no spaces. Bytes from 0x80 up pass the check,
            // which lets UTF-8 through.
            step.text = w[2];
            // What a keyboard would commit: printable characters; a control character could
            // only be a mistake of the script.
            for (unsigned char c : step.text)
                if (c < 0x20 || c == 0x7F) fail(lineNo, "typed text holds a control character");
        } else {
            fail(lineNo, "unknown event \"" + event + "\"");
        }
        script.steps_.push_back(step);
    }
    // Sized once all steps are known, since a tap adds two for one line.
    script.ran_.assign(script.steps_.size(), false);
    return script;
}

InputScript InputScript::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // An unreadable file raises an IOError, while a mistake in the script's text raises
    // std::invalid_argument from fail().
    if (!in) throw Error::named("IOError", "[InputScript] cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

void InputScript::checkWithin(int width, int height) const {
    for (const Step& step : steps_) {
        if (step.kind != Kind::Touch) continue;
        const auto& t = step.touch;
        // The far edges are outside: on a screen 800 wide, 799.5 passes and 800 does not.
        if (t.x < 0 || t.y < 0 || t.x >= width || t.y >= height) {
            std::ostringstream where;
            where << "the position " << t.x << " " << t.y << " is outside the screen of " << width << "x" << height
                  << " pixels";
            fail(step.line, where.str());
        }
    }
}

std::vector<std::string> InputScript::markersNeverReached() const {
    std::vector<std::string> out;
    std::set<std::string> named;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        // The insert comes last, so only a step still waiting claims its marker. Each marker is
        // thus listed once, with the line of its first waiting step.
        if (ran_[i] || step.marker.empty() || reached(step.marker) || !named.insert(step.marker).second) continue;
        out.push_back(step.marker + " (line " + std::to_string(step.line) + ")");
    }
    return out;
}

// Empties the list as it returns it, so each name is handed out once.
std::vector<std::string> InputScript::takeShots() { return std::exchange(shots_, {}); }

void InputScript::mark(const std::string& marker, std::uint64_t frame) {
    const int count = ++reports_[marker];
    // The bare name keeps its first report. After reports at frames 10 and 50, "Menu" and "Menu@1"
    // are 10 and "Menu@2" is 50.
    if (count == 1) marks_.emplace(marker, frame);
    marks_.emplace(marker + "@" + std::to_string(count), frame);
}

// Nothing means the marker has not been reached yet. With a marker reached at frame 120, a step at
// +30 is due at 150.
std::optional<std::uint64_t> InputScript::dueAt(const Step& step) const {
    if (step.marker.empty()) return step.frame;
    auto it = marks_.find(step.marker);
    if (it == marks_.end()) return std::nullopt;
    return it->second + step.frame;
}

bool InputScript::runFrame(EventLoop& loop, std::uint64_t frame) {
    bool quit = false;
    // Steps due together run in script order, whatever their frames.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (ran_[i]) continue;
        // Looked up afresh for each step, so a marker reported while an earlier step is handled
        // can release a later one in this same call.
        auto due = dueAt(steps_[i]);
        // A step whose frame has passed (a marker reached late) runs now rather than never.
        if (!due || *due > frame) continue;
        // Set before the event is sent, so the step already counts as run while listeners handle
        // it.
        ran_[i] = true;
        ++done_;
        switch (steps_[i].kind) {
            case Kind::Touch: loop.notifyTouch(steps_[i].touch); break;
            case Kind::Back: loop.notifyBackKey(); break;
            case Kind::FocusLost: loop.notifyDeactivate(); break;
            case Kind::FocusBack: loop.notifyActivate(); break;
            // Only noted, so the other steps due by this frame still run before the caller learns
            // of it.
            case Kind::Quit: quit = true; break;
            case Kind::Shot: shots_.push_back(steps_[i].shot); break;
            // As a keyboard's committed text arrives: to whichever field has the focus.
            case Kind::Text:
                loop.dispatchEventWith(RuntimeEvents::TEXT_INPUT, RuntimeEvents::TextInputData{steps_[i].text});
                break;
        }
    }
    return quit;
}

}  // namespace platform
