#include "core/RunContext.h"

#include "assets/AssetDecoders.h"
#include "assets/AssetGroups.h"
#include "assets/DownloadsInFlight.h"
#include "core/ApplicationContext.h"
#include "core/ApplicationInitializer.h"
#include "core/GameService.h"
#include "core/InvokeObserver.h"
#include "core/Lissovane.h"
#include "core/MasterViewport.h"
#include "core/Terminal.h"
#include "game/level/LevelMedia.h"
#include "net/RunHttpClients.h"
#include "payment/PaymentService.h"
#include "platform/audio/AudioDevice.h"
#include "platform/http/HttpClient.h"
#include "platform/input/SdlTextInput.h"
#include "platform/native/AppLinkChannel.h"
#include "platform/native/Browser.h"
#include "platform/native/SdlBrowser.h"
#include "platform/runtime/EventLoop.h"
#include "scene/AbstractScene.h"

namespace rabbit {

void RunContext::setUpStates(ApplicationContext& run) {
    // Oldest first: what the others use ends after them.
    run.setUp<RunHttpClients>();
    Terminal::setUp(run);
    ApplicationInitializer::setUp(run);
    Lissovane::setUp(run);
    GameService::setUp(run);
    PaymentService::setUp(run);
    LevelMedia::setUp(run);
    // The groups are disposed before the downloads they started are dropped and before the
    // decoders their loads still in flight would use.
    run.setUp<AssetDecoders>();
    run.setUp<DownloadsInFlight>();
    run.setUp<AssetGroups>();
    InvokeObserver::setUp(run);
    MasterViewport::setUp(run);
    AbstractScene::setUp(run);
}

RunContext::RunContext(platform::EventLoop& loop, const Options& options)
    : context_(std::make_unique<ApplicationContext>()) {
    setUpStates(*context_);
    gpu_ = platform::GpuContext::create(options.gpu);
    servicesInstalled_ = true;
    gpu_->attach(loop);
    // Sound through SDL where an output opens, else the silent null device on the loop's clock.
    platform::AudioDevice::install(platform::AudioDevice::open(loop));
    // One HTTP client for the game server and the asset downloads, gone with the run's states.
    RunHttpClients::current().setHttpClient(std::make_shared<platform::HttpClient>(loop));
    // Links go to the system's browser where there is a desktop; a headless run only records them.
    windowed_ = !options.gpu.headless;
    if (windowed_) platform::Browser::install(std::make_unique<platform::SdlBrowser>());
    if (windowed_) platform::TextInput::install(std::make_unique<platform::SdlTextInput>());
    // Links of later starts arrive as invoke notices.
    if (!options.linkSocket.empty())
        links_ = std::make_unique<platform::AppLinkChannel>(loop, options.linkSocket, options.linkScheme);
}

RunContext::~RunContext() { end(); }

void RunContext::end() {
    if (!context_) return;
    if (servicesInstalled_) {
        AbstractScene::shutdown();
        gpu_->detach();
        platform::AudioDevice::install(nullptr);  // closed while its loop still exists
        links_.reset();
    }
    context_.reset();
    if (windowed_) {
        platform::TextInput::install(nullptr);
        platform::Browser::install(nullptr);
    }
    windowed_ = false;
    servicesInstalled_ = false;
}

}  // namespace rabbit
