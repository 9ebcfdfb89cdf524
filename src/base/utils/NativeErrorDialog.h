// NativeErrorDialog: the error dialog that ships with the program (no downloaded asset): the
// message in the embedded font, size 32, white, over a panel with an OK button, scaled to the
// screen's pixels per logical unit.
#pragma once

#include <string>

#include "platform/ui/NativeDialog.h"

namespace rabbit {

class NativeErrorDialog : public platform::NativeDialog {
public:
    static constexpr const char* FONT = "RocknRollStd";
    static constexpr double FONT_SIZE = 32;
    static constexpr unsigned COLOR = 0xFFFFFF;

    explicit NativeErrorDialog(const std::string& message);
};

}  // namespace rabbit
