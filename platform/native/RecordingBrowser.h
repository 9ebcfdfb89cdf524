// RecordingBrowser: the browser of tests and headless runs: opens nothing and remembers every
// address it was asked to open, in order. `succeed` false makes the system's part fail.
#pragma once

#include <string>
#include <vector>

#include "platform/native/Browser.h"

namespace platform {

class RecordingBrowser : public Browser {
public:
    RecordingBrowser() = default;

    std::vector<std::string> opened;
    bool succeed = true;

protected:
    bool open(const std::string& url) override {
        opened.push_back(url);
        return succeed;
    }
};

}  // namespace platform
