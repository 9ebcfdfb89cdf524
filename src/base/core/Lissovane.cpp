/*
 * Asks an advertising plugin for a banner and puts the answered picture on a container sprite. A
 * request runs in steps: showBanner clears the old banner and asks, onSuccess picks an advert and
 * posts the picture load, and onPictureLoaded reads the file and adds the image; a touch on it is
 * then reported back to the plugin. The steps share one State per run, whose wanted, loading and
 * banner fields decide whether an answer still counts. The session has to be started first,
 * because without a plugin showBanner only clears.
 */
#include "core/Lissovane.h"

#include <filesystem>

#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/LissoPlugin.h"
#include "core/LissoPluginEvent.h"
#include "core/Terminal.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Texture.h"
#include "platform/files/Files.h"
#include "platform/gpu/BitmapData.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"

namespace rabbit {

namespace {

// The show id the banner requests use; its meaning is the service's.
constexpr std::int32_t BANNER_SHOW_ID = 1;

struct State {
    std::unique_ptr<LissoPlugin> plugin;
    bool sessionStarted = false;
    std::shared_ptr<platform::Sprite> container;
    platform::EventDispatcher::ListenerId touchListener = 0;
    // The entry whose picture is loading or shown; onTouch takes the id from it. It outlives a
    // hide, so it means something only while loading or banner is set.
    nlohmann::json currentAd;
    // Between showBanner and hideBanner: only then may an answer put a banner up.
    bool wanted = false;
    // True from the accepted answer until the posted load runs or a hide cancels it; the wait for
    // the service's answer does not count.
    bool loading = false;
    // The banner request's owner: every hide ends it (and starts the next), so a picture load
    // begun before the hide never runs.
    std::unique_ptr<platform::Lifetime> request = std::make_unique<platform::Lifetime>();
    std::shared_ptr<platform::Image> banner;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // The run ends: its banner comes down and its container is no longer listened to.
    ~State() {
        // Works on its own members, not through hideBanner, which would look the state up in the
        // current application context.
        if (banner) {
            banner->removeFromParent(true);
            if (auto texture = banner->texture()) texture->dispose();
        }
        if (container && touchListener) container->removeEventListener(touchListener);
    }
};

// The run's state, kept by the application context.
State& state() { return ApplicationContext::current().state<State>(); }

void trace(const std::string& what) { platform::Log::info("[Lissovane] " + what); }

}  // namespace

void Lissovane::setContainer(std::shared_ptr<platform::Sprite> target) {
    auto& s = state();
    if (s.container && s.touchListener) s.container->removeEventListener(s.touchListener);
    s.container = std::move(target);
    s.touchListener = s.container ? s.container->addEventListener(platform::DisplayEvents::TOUCH, onTouch) : 0;
}

void Lissovane::startSession(const std::string& userID) {
    auto& s = state();
    if (s.sessionStarted || Terminal::isDesktop()) return;
    s.sessionStarted = true;
    s.plugin = std::make_unique<LissoPlugin>();
    s.plugin->addEventListener(LissoPluginEvent::SUCCESS, onSuccess);
    s.plugin->addEventListener(LissoPluginEvent::FAILED, [](platform::Event& e) {
        auto* event = dynamic_cast<LissoPluginEvent*>(&e);
        trace("failure " + e.type() + (event && event->error ? ": " + *event->error : ""));
    });
    s.plugin->setDebugMode(false);
    s.plugin->sendConversion(userID);
    s.plugin->sendSession();
}

void Lissovane::showBanner(const std::string& adType) {
    if (Terminal::isDesktop()) return;
    hideBanner();
    auto& s = state();
    if (!s.plugin) return;  // no session: no service to ask
    // Set after hideBanner, which clears it, and before the request, so that onSuccess accepts
    // even an answer raised during the call.
    s.wanted = true;
    s.plugin->showAd(adType, BANNER_SHOW_ID);
}

void Lissovane::hideBanner() {
    auto& s = state();
    s.wanted = false;
    s.loading = false;
    s.request = std::make_unique<platform::Lifetime>();
    if (s.banner) {
        // The image leaves the display tree before its texture is freed, so the tree never holds
        // an image with a disposed texture.
        s.banner->removeFromParent(true);
        if (auto texture = s.banner->texture()) texture->dispose();
        s.banner.reset();
    }
}

void Lissovane::onSuccess(platform::Event& e) {
    auto& s = state();
    // An answer outside showBanner/hideBanner, or while a banner is on its way or shown, is not
    // what any caller asked for.
    if (!s.wanted || s.loading || s.banner) return;
    auto* event = dynamic_cast<LissoPluginEvent*>(&e);
    // Only the first advert is used. An answer that is no array, is empty or has no text path
    // changes nothing, so a later answer can still fill the banner.
    if (!event || !event->adInfo.is_array() || event->adInfo.empty()) return;
    auto& first = event->adInfo.front();
    if (!first.is_object()) return;
    auto path = first.find(LissoPluginEvent::ADINFO_PARAM_PATH);
    if (path == first.end() || !path->is_string()) return;
    s.currentAd = first;
    s.loading = true;
    std::string address = "file://" + path->get<std::string>();
    platform::EventLoop::current().post([address] { onPictureLoaded(address); }, s.request->token());
}

void Lissovane::onPictureLoaded(const std::string& address) {
    auto& s = state();
    if (!s.loading) return;
    // Cleared before the read, so a failed load does not block the next one: with wanted still set
    // and no banner, the next success answer is tried.
    s.loading = false;
    std::shared_ptr<platform::Texture> texture;
    try {
        const std::string local = address.substr(std::string("file://").size());
        auto bytes = platform::Files::read(local);
        auto bitmap = platform::BitmapData::decodePng(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), local);
        platform::TextureOptions options;
        options.mipMapping = false;
        texture = platform::Texture::fromBitmapData(bitmap, options);
    } catch (const std::exception& ex) {
        // An unreadable picture leaves the ad layer empty; the player is not told.
        trace(std::string("banner picture not loaded: ") + ex.what());
        return;
    }
    auto view = AppInfo::currentView.value_or(
        AppInfo::View{0, 0, static_cast<double>(AppInfo::STAGE_MIN_WIDTH), static_cast<double>(AppInfo::STAGE_HEIGHT)});
    auto image = std::make_shared<platform::Image>(texture);
    // The view's left edge need not be 0: in a view 960 wide it is -123, and a banner starting at
    // 0 would leave a gap on the left.
    image->setX(view.x);
    image->setY(0);
    image->setWidth(view.width);
    // Keeps the 640 by 100 shape: a view 714 wide gives a height of 111.5625, one 960 wide gives
    // 150.
    image->setHeight(view.width * BANNER_HEIGHT / BANNER_WIDTH);
    s.banner = image;
    if (s.container) s.container->addChild(image);
}

void Lissovane::onTouch(platform::Event& e) {
    auto& s = state();
    auto* touch = dynamic_cast<platform::TouchEvent*>(&e);
    if (!touch || !s.banner || !s.plugin) return;
    // The listener sits on the whole container, so this keeps only touches that begin on the
    // banner itself.
    if (!touch->getTouch(s.banner.get(), platform::TouchPhase::Began)) return;
    auto id = s.currentAd.find(LissoPluginEvent::ADINFO_PARAM_ID);
    if (id == s.currentAd.end() || !id->is_number_integer()) return;
    s.plugin->sendMeasurementAd(id->get<std::int32_t>());
}

LissoPlugin* Lissovane::plugin() { return state().plugin.get(); }
std::shared_ptr<platform::Image> Lissovane::banner() { return state().banner; }
bool Lissovane::isLoading() { return state().loading; }

void Lissovane::setUp(ApplicationContext& run) { run.setUp<State>(); }

void Lissovane::shutdown() {
    hideBanner();
    setContainer(nullptr);
    auto& s = state();
    s.plugin.reset();
    // Without this the next startSession would return at once and leave the plugin null.
    s.sessionStarted = false;
    s.currentAd = nullptr;
}

}  // namespace rabbit
