/*
 * Answers the device model and release from uname, or from texts given by the caller.
 */
#include "core/GetBuild.h"

#include <sys/utsname.h>

namespace rabbit {

namespace {
std::optional<utsname> machine() {
    utsname u{};
    if (uname(&u) != 0) return std::nullopt;
    return u;
}
}  // namespace

GetBuild::GetBuild() {
    // When uname fails both answers stay nullopt, which differs from the stub's texts.
    if (auto u = machine()) {
        model_ = std::string(u->machine);
        release_ = std::string(u->release);
    }
}

GetBuild GetBuild::stub() { return GetBuild(std::string(NONE_MODEL), std::string(NONE_VERSION_RELEASE)); }

GetBuild GetBuild::withAnswers(std::optional<std::string> model, std::optional<std::string> release) {
    return GetBuild(std::move(model), std::move(release));
}

std::string GetBuild::machineOsDescription() {
    // Sysname comes first, so a Linux kernel yields a text containing "Linux".
    if (auto u = machine()) return std::string(u->sysname) + " " + u->release;
    return "unknown";
}

}  // namespace rabbit
