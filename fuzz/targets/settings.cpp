// The settings file: read whole, each setting of the file then asked for as a text, a whole
// number and a flag; a file that is not JSON, not one object, nested without end or holding a
// number beyond a double is a settings error, never a crash or an escaped parser exception.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "FuzzInput.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"

using fuzzing::FuzzInput;

namespace {

// The file lookups read, named by RABBIT_CONFIG; removed at exit.
const std::filesystem::path& configFile() {
    static const std::filesystem::path file = [] {
        auto path = std::filesystem::temp_directory_path() / ("rabbit-fuzz-settings-" + std::to_string(::getpid()) + ".json");
        ::setenv("RABBIT_CONFIG", path.c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove(configFile(), ignored);
        });
        return path;
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    platform::Files::write(configFile(), in.bytes());
    platform::Settings::reset();
    try {
        platform::Settings::load();
        for (const char* name : {"ASSET_KEY", "ASSET_IV", "SERVER_URL", "LOG_LEVEL", "A"}) {
            (void)platform::Settings::get(name, "");
            try {
                (void)platform::Settings::getInt(name, 0);
            } catch (const platform::Error&) {
            }
            (void)platform::Settings::getBool(name, false);
        }
    } catch (const platform::Error& e) {
        if (e.name() != "SettingsError") FuzzInput::fail("a settings fault of another kind: " + e.name());
    }
    return 0;
}
