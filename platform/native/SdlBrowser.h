// SdlBrowser: the system's browser through SDL_OpenURL (xdg-open on Linux); without xdg-open a
// link is refused with a warning naming it. Nothing else of SDL is started for it.
#pragma once

#include <string>

#include "platform/native/Browser.h"

namespace platform {

class SdlBrowser : public Browser {
public:
    SdlBrowser() = default;

protected:
    bool open(const std::string& url) override;
};

}  // namespace platform
