// LinkSchemeRoute: the app's link scheme ("zembrola://") as the desktop delivers it: the running
// game listens on a link channel in a private folder, and another program (the browser's
// handler) hands an address to it, which the game raises as its invoke notice with the reason
// "openUrl". Made on the test's loop; `open` may be called from any thread but the loop's.
#pragma once

#include <memory>
#include <string>

#include "platform/native/AppLinkChannel.h"
#include "support/TestSupport.h"

namespace testsupport {

class LinkSchemeRoute {
public:
    static constexpr const char* SCHEME = "zembrola";

    explicit LinkSchemeRoute(platform::EventLoop& loop);

    // Hands the address to the game as a second start would; false when it was not taken (not
    // an address of the scheme, or nobody listening).
    bool open(const std::string& address) const;
    bool listening() const { return channel_->listening(); }

private:
    TempDir folder_;
    std::unique_ptr<platform::AppLinkChannel> channel_;
};

}  // namespace testsupport
