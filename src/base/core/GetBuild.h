// GetBuild: the device-information extension: the device model and the OS release.
//
// On this platform the "extension" is the machine itself: the model is the hardware name and
// the release the kernel release, both from uname(2). A build without the extension answers
// the two stub texts, which Terminal turns into "<unknown>".
#pragma once

#include <optional>
#include <string>

namespace rabbit {

class GetBuild {
public:
    static constexpr const char* NONE_MODEL = "NONE_MODEL";
    static constexpr const char* NONE_VERSION_RELEASE = "NONE_VERSION_RELEASE";

    // Opens the extension of this machine.
    GetBuild();
    // A build without the extension: answers the two stub texts and opens nothing.
    static GetBuild stub();
    // An extension with given answers (nullopt stands for an answer that is not text).
    static GetBuild withAnswers(std::optional<std::string> model, std::optional<std::string> release);

    // The extension call "GetModel".
    std::optional<std::string> getModel() const { return model_; }
    // The extension call "GetVersionRelease".
    std::optional<std::string> getVersionRelease() const { return release_; }

    // The runtime's description of the operating system, as "<name> <release>" ("Linux 6.1.0").
    static std::string machineOsDescription();

private:
    GetBuild(std::optional<std::string> model, std::optional<std::string> release)
        : model_(std::move(model)), release_(std::move(release)) {}
    std::optional<std::string> model_;
    std::optional<std::string> release_;
};

}  // namespace rabbit
