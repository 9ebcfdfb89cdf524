/*
 * Supplies the default game service: a new do-nothing object for each caller.
 */
#include "platform/native/NullGameServiceExtension.h"

namespace platform {

std::unique_ptr<GameServiceExtension> GameServiceExtension::createDefault() {
    return std::make_unique<NullGameServiceExtension>();
}

}  // namespace platform
