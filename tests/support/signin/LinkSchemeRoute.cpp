/*
 * Listens on a socket in the object's own temporary folder and forwards addresses to that same
 * socket.
 */
#include "support/signin/LinkSchemeRoute.h"

namespace testsupport {

// folder_ is declared before channel_, so it exists when the path is built and outlives the
// channel.
LinkSchemeRoute::LinkSchemeRoute(platform::EventLoop& loop)
    : channel_(std::make_unique<platform::AppLinkChannel>(loop, folder_ / "link.sock", SCHEME)) {}

bool LinkSchemeRoute::open(const std::string& address) const {
    return platform::AppLinkChannel::forward(channel_->socketPath(), address, SCHEME);
}

}  // namespace testsupport
