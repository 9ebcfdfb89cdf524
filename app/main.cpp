// The game executable: the whole start-up (billing, 3D scene, camera, both 2D trees, the layer
// tree and the boot scene) in a window, or with --headless on a GPU context without a display.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "DemoScene.h"
#include "Rabbit.h"
#include "core/AppInfo.h"
#include "core/RunContext.h"
#include "core/RuntimeGraphics.h"
#include "core/StartChecks.h"
#include "platform/files/Settings.h"
#include "platform/gpu/GpuContext.h"
#include "platform/native/AppLinkChannel.h"
#include "platform/runtime/BrokenPipes.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/InputScript.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/TermSignals.h"
#include "scene/AbstractScene.h"
#include "scene/DeveloperStageStart.h"
#include "scene/stage/FixedStepDrive.h"
#include "utils/typeName.h"

namespace {

// A phone-shaped screen by default (half of 720 × 1280).
constexpr int DEFAULT_WIDTH = 360;
constexpr int DEFAULT_HEIGHT = 640;
// The sides --size takes: a picture narrower than a few buttons cannot be played, and the GPU
// driver's largest surface is far beyond any display.
constexpr long MIN_SIDE = 16;
constexpr long MAX_SIDE = 8192;
// The smallest window: the narrowest design view at three eighths of its size, where its
// smallest texts are still readable.
constexpr int MIN_WINDOW_HEIGHT = rabbit::AppInfo::STAGE_HEIGHT * 3 / 8;
constexpr int MIN_WINDOW_WIDTH = (MIN_WINDOW_HEIGHT * rabbit::AppInfo::STAGE_MIN_WIDTH + rabbit::AppInfo::STAGE_HEIGHT - 1) /
                                 rabbit::AppInfo::STAGE_HEIGHT;
// Frames a headless run draws when --frames is not given.
constexpr long DEFAULT_HEADLESS_FRAMES = 120;
// With an input script a headless run lasts until the script quits, but never longer than this
// (ten minutes of frames), so a script that waits for a marker that never comes still ends.
constexpr long DEFAULT_SCRIPTED_FRAMES = 36000;
// The game's link scheme: the sign-ins return from the browser through it.
constexpr const char* LINK_SCHEME = "zembrola";
// Names the socket on which a running game takes the links of later starts.
constexpr const char* LINK_CHANNEL_NAME = "rabbit";
// The scene that loads the records and the catalogue; a run that never leaves it never played.
constexpr const char* BOOT_SCENE = "BootScene";

struct Options {
    bool headless = false;
    long frames = 0;  // 0: until the window is closed
    std::string screenshot;
    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;
    bool demo = false;
    std::string script;
    bool configuredGameServer = false;
    std::string link;  // an address of the link scheme the desktop started us with
};

void usage(FILE* out) {
    std::fputs(
        "usage: rabbit [--headless] [--frames N] [--screenshot FILE] [--size WIDTHxHEIGHT] [--script FILE]\n"
        "              [--stage NODE_ID] [--configured-game-server] [--demo] [zembrola://...]\n"
        "  --headless         run without a display (a GPU context of its own)\n"
        "  --frames N         stop after N frames have been drawn (headless default 120)\n"
        "  --screenshot FILE  write the last drawn frame as a PNG file\n"
        "  --size WxH         screen size in pixels (default 360x640)\n"
        "  --script FILE      play the input script FILE (docs/input-script.md); scene names are its markers\n"
        "  --stage NODE_ID    developer road: after the splash, sign in and start that stage at once\n"
        "  --configured-game-server\n"
        "                     exit 0 when the settings name a game server (RABBIT_GAME_SERVER_ORIGIN in\n"
        "                     the environment or the config file), 1 otherwise; prints nothing\n"
        "  --demo             show the 2D layer's test scene instead of the game\n"
        "  zembrola://...     a link of the game's scheme (handed to the running game if there is one)\n",
        out);
}

// The live scene's class name without its namespace ("TitleScene"), or "" when there is none.
std::string sceneName(const rabbit::AbstractScene* scene) { return scene ? rabbit::typeName(typeid(*scene)) : ""; }

bool parseLong(const char* text, long& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < 0) return false;
    out = v;
    return true;
}

// One side of --size: digits only, no sign, no blanks.
std::optional<long> side(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Reads "WIDTHxHEIGHT" into the two sides; returns why it cannot, or "" when it did.
std::string parseSize(std::string_view text, int& width, int& height) {
    const auto x = text.find('x');
    const auto w = x == std::string_view::npos ? std::nullopt : side(text.substr(0, x));
    const auto h = x == std::string_view::npos ? std::nullopt : side(text.substr(x + 1));
    if (!w || !h) return "the size is two whole numbers of pixels joined by an x, as in 360x640";
    const std::string range = std::to_string(MIN_SIDE) + " to " + std::to_string(MAX_SIDE) + " pixels";
    if (*w < MIN_SIDE || *w > MAX_SIDE) return "the width must be from " + range;
    if (*h < MIN_SIDE || *h > MAX_SIDE) return "the height must be from " + range;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return "";
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rabbit: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return false;
            o.script = v;
        } else if (a == "--stage") {
            const char* v = value("--stage");
            if (!v) return false;
            rabbit::DeveloperStageStart::requestedNode() = std::string(v);
        } else if (a == "--configured-game-server") {
            o.configuredGameServer = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            if (!v || !parseLong(v, o.frames)) {
                std::fprintf(stderr, "rabbit: --frames takes a whole number\n");
                return false;
            }
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return false;
            o.screenshot = v;
        } else if (a == "--size") {
            const char* v = value("--size");
            if (!v) return false;
            if (const std::string why = parseSize(v, o.width, o.height); !why.empty()) {
                std::fprintf(stderr, "rabbit: --size %s: %s\n", v, why.c_str());
                return false;
            }
        } else if (a.rfind("-", 0) != 0 && o.link.empty()) {
            if (!platform::AppLinkChannel::isValidAddress(a, LINK_SCHEME)) {
                std::fprintf(stderr, "rabbit: the argument is not a link of the game's scheme\n");
                return false;
            }
            o.link = a;
        } else {
            std::fprintf(stderr, "rabbit: unknown argument %s\n", a.c_str());
            usage(stderr);
            return false;
        }
    }
    if (o.headless && o.frames == 0) o.frames = o.script.empty() ? DEFAULT_HEADLESS_FRAMES : DEFAULT_SCRIPTED_FRAMES;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    // A peer that closed its connection is an I/O error for the request, never the program's end.
    platform::BrokenPipes::ignore();
    Options options;
    if (!parseArgs(argc, argv, options)) return 2;
    if (options.configuredGameServer) {
        try {
            return platform::Settings::has(rabbit::AppInfo::GAME_SERVER_SETTING) ? 0 : 1;
        } catch (const std::exception& e) {
            platform::Log::error(std::string("rabbit: ") + e.what());
            return 2;
        }
    }
    // A settings fault ends the start here, named once, before anything could take it for a
    // failure of the save data or of the network.
    if (!options.demo) {
        try {
            rabbit::StartChecks::settings();
        } catch (const std::exception& e) {
            platform::Log::error(std::string("rabbit: settings: ") + e.what());
            return 2;
        }
    }
    platform::Log::applySettings();
    if (options.demo) {
        demo::Options d;
        d.headless = options.headless;
        d.frames = static_cast<int>(options.frames);
        d.screenshot = options.screenshot;
        d.width = options.width;
        d.height = options.height;
        return demo::run(d);
    }

    // The game runs on without a folder it cannot write, but says which one, at once.
    for (const auto& fault : rabbit::StartChecks::folderFaults()) platform::Log::error("rabbit: " + fault);
    std::optional<platform::InputScript> script;
    if (!options.script.empty()) {
        try {
            script = platform::InputScript::load(options.script);
            script->checkWithin(options.width, options.height);
            // The script counts frames: the play steps once per frame, so a slow frame cannot
            // carry the play past the script's moments.
            rabbit::FixedStepDrive::oneStepPerFrame() = true;
        } catch (const std::exception& e) {
            platform::Log::error(std::string("rabbit: ") + e.what());
            return 2;
        }
    }
    // With a window, a link goes to the game that already runs, if one does; this start then ends.
    std::filesystem::path linkSocket;
    if (!options.headless) linkSocket = platform::AppLinkChannel::defaultSocketPath(LINK_CHANNEL_NAME);
    if (!options.link.empty() && !linkSocket.empty() &&
        platform::AppLinkChannel::forward(linkSocket, options.link, LINK_SCHEME))
        return 0;

    platform::EventLoop loop(platform::EventLoop::ClockMode::Real);
    // A window's close ends a run cleanly; without one a termination does.
    std::optional<platform::TermSignals> signals;
    if (options.headless) signals.emplace(loop);
    // What the run shares (its states, the GPU context, sound, HTTP, the link channel): set up in
    // its order, and ended before the loop goes.
    // Headless, Mesa's software rasteriser would wake a worker per core at every flush of a small
    // picture nobody watches: one thread draws it for about 30 % less of the machine. A value
    // the caller set stands.
    if (options.headless) ::setenv("LP_NUM_THREADS", "1", 0);
    std::unique_ptr<rabbit::RunContext> run;
    try {
        rabbit::RunContext::Options ro;
        ro.gpu.width = options.width;
        ro.gpu.height = options.height;
        ro.gpu.headless = options.headless;
        ro.gpu.minimumWidth = MIN_WINDOW_WIDTH;
        ro.gpu.minimumHeight = MIN_WINDOW_HEIGHT;
        ro.linkSocket = linkSocket;
        ro.linkScheme = LINK_SCHEME;
        run = std::make_unique<rabbit::RunContext>(loop, ro);
    } catch (const std::exception& e) {
        platform::Log::error(std::string("rabbit: no GPU context: ") + e.what());
        return 1;
    }
    platform::GpuContext* gpu = &run->gpu();
    // The link this start was given arrives as an invoke notice, as those of later starts do.
    if (!options.link.empty())
        loop.post([&loop, link = options.link] { loop.notifyInvoke(platform::RuntimeEvents::OPEN_URL, {link}); });

    int status = 0;
    {
        rabbit::RuntimeGraphics graphics(*gpu);
        long drawn = 0;
        bool scriptQuit = false;
        graphics.beforePresent = [&] {
            ++drawn;
            // Pictures the script asked for in this frame, beside the --screenshot file.
            if (script)
                for (const auto& name : script->takeShots()) {
                    const auto dir = options.screenshot.empty() ? std::filesystem::current_path()
                                                                : std::filesystem::path(options.screenshot).parent_path();
                    try {
                        gpu->screenshot((dir / name).string());
                        platform::Log::info("rabbit: wrote " + (dir / name).string());
                    } catch (const std::exception& e) {
                        platform::Log::error(std::string("rabbit: ") + e.what());
                        status = 1;
                    }
                }
            if (!scriptQuit && (options.frames == 0 || drawn < options.frames)) return;
            if (!options.screenshot.empty()) {
                try {
                    gpu->screenshot(options.screenshot);
                    platform::Log::info("rabbit: wrote " + options.screenshot);
                } catch (const std::exception& e) {
                    platform::Log::error(std::string("rabbit: ") + e.what());
                    status = 1;
                }
            }
            loop.quit();
        };
        // Before the scenes' updates: the script's input of a frame reaches the scene in that frame.
        std::uint64_t frame = 0;
        std::string scene;
        const rabbit::AbstractScene* sceneObject = nullptr;
        bool pastBoot = false;
        auto scripted = loop.addFrameListener(platform::FramePhase::Input,
            [&] {
                // A scene that follows one of its own kind (a retry's new play) is a new arrival too.
                const rabbit::AbstractScene* current = rabbit::AbstractScene::current();
                const std::string live = sceneName(current);
                if (live != scene || current != sceneObject) {
                    scene = live;
                    sceneObject = current;
                    char elapsed[32];
                    std::snprintf(elapsed, sizeof elapsed, " (%.3f s)",
                                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
                    platform::Log::info("rabbit: scene " + scene + " at frame " + std::to_string(frame) + elapsed);
                    if (script) script->mark(scene, frame);
                    if (!scene.empty() && scene != BOOT_SCENE) pastBoot = true;
                }
                for (const std::string& point : rabbit::AbstractScene::takeReportedPoints()) {
                    platform::Log::info("rabbit: point " + point + " at frame " + std::to_string(frame));
                    if (script) script->mark(point, frame);
                }
                if (script && script->runFrame(loop, frame)) scriptQuit = true;
                ++frame;
            });
        rabbit::Rabbit rabbit(graphics);
        loop.run();
        loop.removeFrameListener(scripted);
        if (signals && signals->received()) {
            // Told to stop: a clean end, whatever the run had reached.
            platform::Log::info("rabbit: ended by signal " + std::to_string(signals->received()) + " at frame " +
                                std::to_string(frame));
        } else {
            if (script && !script->finished()) {
                std::string waited;
                for (const auto& marker : script->markersNeverReached()) waited += (waited.empty() ? "" : ", ") + marker;
                platform::Log::error("rabbit: the input script did not run to its end" +
                                     (waited.empty() ? std::string() : "; these markers never came: " + waited));
                status = 1;
            }
            if (!rabbit.running() && !loop.exitCode()) {
                platform::Log::error("rabbit: start-up did not finish");
                status = 1;
            } else if (options.headless && !pastBoot && !loop.exitCode()) {
                // A headless run stands in for a player who would have watched the boot fail.
                platform::Log::error("rabbit: the run ended in the boot, before its first scene after it");
                status = 1;
            }
        }
    }
    run->end();
    // The game may end the application with its own code (after a terminating server answer).
    return loop.exitCode().value_or(status);
}
