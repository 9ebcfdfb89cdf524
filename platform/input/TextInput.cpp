/*
 * Keeps the one current text input, falling back to a recording one when none is installed.
 */
#include "platform/input/TextInput.h"

#include "platform/input/RecordingTextInput.h"

namespace platform {

namespace {
std::unique_ptr<TextInput>& slot() {
    static std::unique_ptr<TextInput> input;
    return input;
}
}  // namespace

TextInput& TextInput::instance() {
    auto& i = slot();
    if (!i) i = std::make_unique<RecordingTextInput>();
    return *i;
}

// The caller receives ownership of the previous input, or null if there was none.
std::unique_ptr<TextInput> TextInput::install(std::unique_ptr<TextInput> input) {
    auto previous = std::move(slot());
    slot() = std::move(input);
    return previous;
}

}  // namespace platform
