/*
 * Opens contexts through a replaceable opener kept in one process-wide slot.
 */
#include "platform/native/ExtensionContext.h"

namespace platform {

namespace {
ExtensionContext::Opener& opener() {
    static ExtensionContext::Opener current;
    return current;
}
}  // namespace

std::shared_ptr<ExtensionContext> ExtensionContext::open(const std::string& id, const std::string& type) {
    // An empty function tests false, so setOpener(nullptr) leads to the null context.
    if (opener()) return opener()(id, type);
    return std::make_shared<NullExtensionContext>();
}

void ExtensionContext::setOpener(Opener o) { opener() = std::move(o); }

}  // namespace platform
