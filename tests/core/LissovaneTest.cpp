/*
 * Drives the advertising front end through a scripted extension context, then the plugin beneath
 * it directly. A request goes out as a native call recorded in the context. The test answers with
 * sendStatus, the plugin turns the status into an event, and the front end loads the picture and
 * adds it to the container once the loop turns. The fixture supplies the opener, the container
 * layer and a real image file, since an advert names its picture by path. Opener, settings and
 * current view are global and are put back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/LissoPlugin.h"
#include "core/LissoPluginEvent.h"
#include "core/Lissovane.h"
#include "platform/display/DisplayEvents.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/gpu/BitmapData.h"
#include "platform/native/ScriptedExtensionContext.h"
#include "platform/runtime/EventLoop.h"
#include "support/LogRecorder.h"

namespace {

using platform::EventLoop;
using platform::ScriptedExtensionContext;
using rabbit::LissoPlugin;
using rabbit::LissoPluginEvent;
using rabbit::Lissovane;
using Json = nlohmann::json;

class LissovaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every opening returns the same scripted context, so the fixture can read and answer the
        // native calls. The ids are noted to count the openings.
        platform::ExtensionContext::setOpener([this](const std::string& id, const std::string&) {
            openedIds.push_back(id);
            return context;
        });
        // The process id keeps test processes running at the same time from sharing, and deleting,
        // one directory.
        dir = std::filesystem::temp_directory_path() / ("lissovane-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The picture is 64 by 10 pixels, and this ratio fixes the heights expected of the shown
        // banner.
        auto png = platform::BitmapData(64, 10, 0xFF00FF00).encodePng();
        platform::Files::write(dir / "banner.png",
                               platform::ByteView(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
        layer = std::make_shared<platform::Sprite>();
        Lissovane::setContainer(layer);
        savedView = rabbit::AppInfo::currentView;
    }
    void TearDown() override {
        // The opener captures this fixture, so it must be gone before the fixture is.
        platform::ExtensionContext::setOpener(nullptr);
        platform::Settings::reset();
        rabbit::AppInfo::currentView = savedView;
        std::filesystem::remove_all(dir);
    }
    // Builds the text of an answer: a JSON array with one advert. The caller can choose the id, so
    // that a later measurement can be traced to the answer it came from.
    std::string adList(int id = 7) const {
        return Json::array({{{"ID", id}, {"TYPE", "BANNER"}, {"PATH", (dir / "banner.png").string()}, {"PRIORITY", 1}}})
            .dump();
    }

    EventLoop loop{EventLoop::ClockMode::Manual};
    // The advertising front end's state: fresh for each test, shut down while the loop exists.
    rabbit::ApplicationContext run;
    std::shared_ptr<ScriptedExtensionContext> context = std::make_shared<ScriptedExtensionContext>();
    std::vector<std::string> openedIds;
    std::filesystem::path dir;
    std::shared_ptr<platform::Sprite> layer;
    std::optional<rabbit::AppInfo::View> savedView;
};

TEST_F(LissovaneTest, TheSessionStartsOnceWithTheConversionAndTheSession) {
    platform::Settings::set(LissoPlugin::EXTENSION_ID_SETTING, "org.example.ads");
    Lissovane::startSession("user-42");
    Lissovane::startSession("user-42");
    // The repeated start adds neither an opening nor a call, which leaves one id and three calls
    // in a fixed order.
    EXPECT_EQ(openedIds, std::vector<std::string>{"org.example.ads"});
    ASSERT_EQ(context->calls.size(), 3u);
    EXPECT_EQ(context->calls[0].name, "setDebugMode");
    EXPECT_EQ(context->calls[0].arguments, std::vector<Json>{false});
    EXPECT_EQ(context->calls[1].name, "sendConversion");
    EXPECT_EQ(context->calls[1].arguments, std::vector<Json>{"user-42"});
    EXPECT_EQ(context->calls[2].name, "sendSession");
    EXPECT_TRUE(context->calls[2].arguments.empty());
}

TEST_F(LissovaneTest, ABannerFillsTheViewsWidthAndATapOnItIsMeasured) {
    // The height follows from the picture's ratio: 714 * 10 / 64 is 111.5625, and 960 * 10 / 64 is
    // 150. The x values 123 and 0 show that the banner starts at the view's left edge and not at
    // the layer's origin.
    struct Case {
        double x, width, height;
    } cases[] = {{123, 714, 714.0 * 100 / 640}, {0, 960, 150}};
    Lissovane::startSession("u");
    for (auto& c : cases) {
        rabbit::AppInfo::currentView = rabbit::AppInfo::View{c.x, 0, c.width, 1280};
        // Both cases share one session, so earlier calls are dropped before showAd is counted.
        context->calls.clear();
        Lissovane::showBanner();
        ASSERT_EQ(context->callsOf("showAd").size(), 1u);
        EXPECT_EQ(context->callsOf("showAd")[0].arguments, (std::vector<Json>{"BANNER", 1}));
        context->sendStatus(LissoPluginEvent::SUCCESS, adList(9));
        // The answer alone does not put up the banner. Loading ends during the drain, after which
        // the flag is down and the layer has its child.
        EXPECT_TRUE(Lissovane::isLoading());
        loop.drain();
        auto banner = Lissovane::banner();
        ASSERT_TRUE(banner);
        EXPECT_FALSE(Lissovane::isLoading());
        EXPECT_EQ(layer->numChildren(), 1);
        EXPECT_DOUBLE_EQ(banner->x(), c.x);
        EXPECT_DOUBLE_EQ(banner->y(), 0);
        EXPECT_NEAR(banner->width(), c.width, 1e-9);
        EXPECT_NEAR(banner->height(), c.height, 1e-9);

        platform::Touch touch;
        touch.phase = platform::TouchPhase::Began;
        touch.target = banner;
        platform::TouchEvent began({touch});
        banner->dispatchEvent(began);
        ASSERT_EQ(context->callsOf("sendMeasurementAd").size(), 1u);
        // The 9 comes from the answered advert. The next answer uses the default id 7, so the two
        // cannot be confused.
        EXPECT_EQ(context->callsOf("sendMeasurementAd")[0].arguments, std::vector<Json>{9});
        // A second answer while one is shown puts up nothing more.
        context->sendStatus(LissoPluginEvent::SUCCESS, adList());
        loop.drain();
        EXPECT_EQ(layer->numChildren(), 1);

        // Hiding also readies the front end for the next case, which asks for a banner again in
        // the same session.
        Lissovane::hideBanner();
        EXPECT_EQ(layer->numChildren(), 0);
        EXPECT_FALSE(Lissovane::banner());
    }
}

TEST_F(LissovaneTest, NothingAppearsWhenHiddenWhileLoadingOrAnsweredWithNoAdvert) {
    Lissovane::startSession("u");
    testsupport::LogRecorder log;

    Lissovane::showBanner();
    context->sendStatus(LissoPluginEvent::SUCCESS, adList());
    Lissovane::hideBanner();  // the load in progress is cancelled
    loop.drain();
    EXPECT_EQ(layer->numChildren(), 0);

    Lissovane::showBanner();
    // An empty list, a text that does not parse and an entry without TYPE or PATH each leave the
    // layer empty. The drain after each answer gives a wrongly started load the chance to show
    // itself.
    for (const char* level : {"[]", "not json", "[{\"ID\":1}]"}) {
        context->sendStatus(LissoPluginEvent::SUCCESS, level);
        loop.drain();
        EXPECT_EQ(layer->numChildren(), 0) << level;
    }
    context->sendStatus(LissoPluginEvent::FAILED, "no fill");
    loop.drain();
    EXPECT_EQ(layer->numChildren(), 0);
    // The text of the failed answer has to turn up in the last log line, behind the front end's
    // tag.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().back().text.find("[Lissovane]"), std::string::npos);
    EXPECT_NE(log.lines().back().text.find("no fill"), std::string::npos);

    // An answer after hideBanner, with no banner asked for, shows nothing.
    Lissovane::hideBanner();
    context->sendStatus(LissoPluginEvent::SUCCESS, adList());
    loop.drain();
    EXPECT_EQ(layer->numChildren(), 0);
}

TEST(LissoPluginTest, CallsForwardTheirArgumentsInOrderAndNoticesBecomeEvents) {
    EventLoop loop{EventLoop::ClockMode::Manual};
    auto context = std::make_shared<ScriptedExtensionContext>();
    platform::ExtensionContext::setOpener([context](const std::string&, const std::string&) { return context; });
    {
        // The constructor's text decides the platform: "Linux 6.1.0" counts as Android and lets
        // calls through, while "Windows 10" further down does not.
        LissoPlugin plugin("Linux 6.1.0");
        EXPECT_TRUE(plugin.isAndroid());
        plugin.sendLtv(5, {});
        plugin.sendLtv(6, {{LissoPlugin::LTV_PARAM_SKU, "ruby_100"}, {LissoPlugin::LTV_PARAM_PRICE, 120}});
        plugin.sendEvent(1, "buy", "shop", "order-1", "ruby_100", "Rubies", 1.5, 2, "JPY");
        auto ltv = context->callsOf("sendLtv");
        ASSERT_EQ(ltv.size(), 2u);
        EXPECT_EQ(ltv[0].arguments, std::vector<Json>{5});
        // The parameters are flattened behind the first argument as key, value, key, value, with
        // SKU still before PRICE as given. Without parameters the call carries the 5 alone.
        EXPECT_EQ(ltv[1].arguments, (std::vector<Json>{6, "LTV_PARAM_SKU", "ruby_100", "LTV_PARAM_PRICE", 120}));
        EXPECT_EQ(context->callsOf("sendEvent")[0].arguments.size(), 9u);
        context->results["getDebugMode"] = true;
        EXPECT_TRUE(plugin.isDebugMode());
        // A native result that is a string and not a boolean reads as false, even when its text
        // sounds like a yes.
        context->results["getDebugMode"] = "yes";
        EXPECT_FALSE(plugin.isDebugMode());

        std::vector<std::string> seen;
        plugin.addEventListener("SOMETHING_ELSE", [&](platform::Event& e) {
            auto& event = dynamic_cast<LissoPluginEvent&>(e);
            // For this code the level stays plain text in the event's error and adInfo is null.
            // For SUCCESS the level is parsed, so the listener below can dump it as JSON.
            EXPECT_TRUE(event.adInfo.is_null());
            seen.push_back(event.error.value_or("?"));
        });
        plugin.addEventListener(LissoPluginEvent::SUCCESS, [&](platform::Event& e) {
            auto& event = dynamic_cast<LissoPluginEvent&>(e);
            seen.push_back(event.adInfo.dump());
        });
        context->sendStatus("SOMETHING_ELSE", "level text");
        context->sendStatus(LissoPluginEvent::SUCCESS, "[{\"ID\":3}]");
        EXPECT_EQ(seen, (std::vector<std::string>{"level text", "[{\"ID\":3}]"}));
    }
    // Cleared so that the final check speaks for the unsupported plugin alone: its sendSession
    // returns the fixed text, isDebugMode is false, and neither reaches the context.
    context->calls.clear();
    LissoPlugin elsewhere("Windows 10");
    EXPECT_EQ(elsewhere.sendSession(), Json(rabbit::AbstractNativeExtension::NOT_SUPPORTED_DEVICE));
    EXPECT_FALSE(elsewhere.isDebugMode());
    EXPECT_TRUE(context->calls.empty());
    platform::ExtensionContext::setOpener(nullptr);
}

}  // namespace
