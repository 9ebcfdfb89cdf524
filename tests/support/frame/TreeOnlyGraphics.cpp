/*
 * Supplies display trees that work without a GPU, and a fixture that starts the whole program on
 * them. The provider's create methods build a tree and its root sprite through makeTree, and the
 * stop, start and resize methods log their call before acting on whichever trees exist. The
 * fixture sets its storage folder before it constructs the program, then drains the loop.
 */
#include "support/frame/TreeOnlyGraphics.h"

#include "core/AppInfo.h"
#include "core/UncaughtErrorReporter.h"
#include "platform/files/Settings.h"
#include "support/FreshRun.h"

namespace testsupport {

rabbit::Terminal::Stage TreeOnlyGraphics::stage() {
    // The lambdas read W and H at each call, so a later change to those fields is seen. They
    // capture this, so the result must not outlive the graphics.
    return {[this] { return W; }, [this] { return H; }};
}

namespace {
platform::Promise<void> makeTree(const rabbit::GraphicsProvider::Viewport& v, std::unique_ptr<platform::DisplayTree>& tree,
                                 std::shared_ptr<platform::Sprite>& root) {
    root = std::make_shared<platform::Sprite>();
    tree = std::make_unique<platform::DisplayTree>(nullptr, root, platform::Rectangle(v.x, v.y, v.width, v.height));
    tree->start();
    return platform::Promise<void>::resolved();
}
}  // namespace

platform::Promise<void> TreeOnlyGraphics::createBackgroundTree(const Viewport& v) { return makeTree(v, background, bgRoot); }

platform::Promise<void> TreeOnlyGraphics::createForegroundTree(const Viewport& v) { return makeTree(v, foreground, fgRoot); }

void TreeOnlyGraphics::stopTrees() {
    calls.push_back("stopTrees");
    if (background) background->stop();
    if (foreground) foreground->stop();
}

void TreeOnlyGraphics::startTrees() {
    calls.push_back("startTrees");
    if (background) background->start();
    if (foreground) foreground->start();
}

void TreeOnlyGraphics::resizeTrees(const Viewport& v) {
    calls.push_back("resizeTrees");
    for (auto* tree : {background.get(), foreground.get()})
        if (tree) tree->setViewport(platform::Rectangle(v.x, v.y, v.width, v.height));
}

FrameFixture::FrameFixture(std::uint32_t width, std::uint32_t height, bool withGpu) : graphics(width, height) {
    // The context has to be in place before the program is constructed on these graphics below.
    if (withGpu) graphics.gpu = platform::GpuContext::createHeadless(int(width), int(height));
    platform::Settings::set("STORAGE_DIR", storage.path().string());
    // Nothing here talks to a game server.
    rabbit::UncaughtErrorReporter::setReportFunction({});
    rabbit = std::make_unique<rabbit::Rabbit>(graphics);
    loop.drain();
}

FrameFixture::~FrameFixture() {
    // The program is destroyed before the run's shared state is ended and the settings are reset,
    // while the loop and graphics members still exist.
    rabbit.reset();
    // The boot scenes' reporters, the error counts, the views and the report function go with
    // the run.
    FreshRun::endCurrentRun();
    platform::Settings::reset();
}

// The frame bound is relative to the current count, and the final call of pred gives the answer
// even when the bound ended the wait.
bool FrameFixture::until(const std::function<bool()>& pred, int frameLimit) {
    const std::uint64_t last = loop.frameCount() + static_cast<std::uint64_t>(frameLimit);
    loop.advanceWhenIdleUntil([&] { return pred() || loop.frameCount() >= last; });
    return pred();
}

}  // namespace testsupport
