// The sample-content tool's descriptions (docs/content.md): a description is built into its asset
// tree or refused with std::invalid_argument naming its place, never hanging, converting a
// number out of range or asking for memory without end. Mode byte: 0 the input is one
// description, built whole beside the stage tree every tree needs; 1 its lines are one sound's
// tracks, synthesised; 2 its lines are one picture's drawing, painted on 64 × 64 pixels.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "FuzzInput.h"
#include "platform/files/Files.h"
#include "platform/runtime/Error.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/Painter.h"
#include "tools/content/SoundSynth.h"

using fuzzing::FuzzInput;

namespace {

// The descriptions folder, made once and removed at exit.
const std::filesystem::path& folder() {
    static const std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path() / ("rabbit-fuzz-content-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        platform::Files::write(path / "0-tree.txt", platform::toBytes("JSON STAGE_TREE text: {\"tree\": {}, \"area\": {}}\n"));
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder(), ignored);
        });
        return path;
    }();
    return dir;
}

template <typename LineT>
std::vector<LineT> linesOf(std::string_view text) {
    std::vector<LineT> lines;
    std::istringstream in{std::string(text)};
    int n = 0;
    for (std::string line; std::getline(in, line);) lines.push_back({line, "fuzz:" + std::to_string(++n)});
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The fonts cairo and fontconfig cache for the process are given back at its end, as the tool
    // does after its last picture.
    std::atexit([] { tools::Painter::releaseFonts(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    const std::string_view text = in.rest().text();
    try {
        switch (in.mode() % 3) {
            case 0:
                platform::Files::write(folder() / "1-fuzz.txt", platform::toBytes(std::string(text)));
                (void)tools::ContentBuilder::build(folder());
                break;
            case 1: {
                auto sound = tools::SoundSynth::render(linesOf<tools::SoundSynth::Line>(text), 120, 2.0);
                if (!(sound.seconds >= 0)) FuzzInput::fail("a sound of negative length");
                break;
            }
            default: {
                auto picture = tools::Painter::paint(64, 64, linesOf<tools::Painter::Line>(text));
                if (picture.rgba.size() != 64u * 64u * 4u) FuzzInput::fail("a picture of another size");
                break;
            }
        }
    } catch (const std::invalid_argument&) {
    } catch (const platform::Error&) {
    }
    return 0;
}
