/*
 * Runs a command that has no result under the screen lock, apart from the header's template
 * because std::optional<void> cannot exist.
 */
#include "ui/window/SceneHost.h"

namespace rabbit {

platform::Promise<void> SceneHost::exclusiveCommand(platform::Promise<void> command, double brightness) {
    beginExclusive(brightness);
    return command.bind(lifetime())
        .otherwise([this](const platform::Error& e) -> platform::Promise<void> { return *showErrorDialog(e); })
        .always([this] { endExclusive(); });
}

}  // namespace rabbit
