// Input scripts (the --script file of a repeatable run): the text is read or refused naming its
// line; a script that was read is checked against a screen, marked and run frame by frame on a
// loop of its own, and its steps all come due once every marker they wait for has come.
#include <stdexcept>
#include <string>

#include "FuzzInput.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/InputScript.h"

using fuzzing::FuzzInput;
using platform::InputScript;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    InputScript script;
    try {
        script = InputScript::parse(in.text());
    } catch (const std::invalid_argument&) {
        return 0;
    }
    try {
        script.checkWithin(360, 640);
    } catch (const std::invalid_argument&) {
    }
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    std::uint64_t last = 0;
    for (const auto& step : script.steps()) {
        if (!step.marker.empty()) script.mark(step.marker, 0);
        last = std::max(last, step.frame);
    }
    // Only a few frames are run (a step may be due a billion frames on); the quit ends the run.
    for (std::uint64_t frame = 0; frame <= std::min<std::uint64_t>(last, 64); ++frame)
        if (script.runFrame(loop, frame)) break;
    (void)script.takeShots();
    if (!script.markersNeverReached().empty()) FuzzInput::fail("a marker that was reported is listed as never reached");
    return 0;
}
