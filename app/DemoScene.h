// DemoScene: a test scene of the 2D graphics layer, shown by the executable while there is no
// game to start: a window (or a headless run of some frames with a screenshot).
#pragma once

#include <string>

namespace demo {

struct Options {
    bool headless = false;
    // Frames to draw before quitting; 0 runs until the window closes (headless: 120).
    int frames = 0;
    // Where to write the last frame as PNG (empty: nowhere).
    std::string screenshot;
    int width = 480;
    int height = 800;
};

// Runs the scene; returns the process exit code.
int run(const Options& options);

}  // namespace demo
