// Locales reading the system group's "LOCALE" document as the asset server delivers it.
#include <gtest/gtest.h>

#include "core/ApplicationContext.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/Downloader.h"
#include "assets/SystemAssets.h"
#include "locales/Locales.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/runtime/EventLoop.h"
#include "support/TestSupport.h"
#include "support/assets/AssetGenerator.h"
#include "support/assets/AssetServer.h"
#include "support/assets/MemoryRevisionStore.h"

namespace rabbit {
namespace {

using testsupport::AssetGenerator;
using testsupport::AssetServer;

// Takes a locale document the whole way: generated into a served directory, fetched by the HTTP
// client into the system group, then read by Locales from that group.
class LocalesFromAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A cache directory of the test's own keeps a document fetched by an earlier test from
        // being found.
        platform::Settings::set("CACHE_DIR", cacheDir.path().string());
        server.use();
        client = std::make_unique<platform::HttpClient>(loop);
    }
    void TearDown() override {
        // The run ends (the system group disposed, the catalogue, the locale and the installed
        // download client gone) before its client goes.
        context.end();
        client.reset();
        platform::Settings::reset();
    }
    // Writes the described asset, installs its catalogue, and loads it through a new system group.
    // The promise comes back settled, fulfilled or rejected, for the test to judge. EXPECT_TRUE is
    // used because the ASSERT macros cannot stand in a function that returns a value.
    platform::Promise<void> loadLocale(const std::string& description) {
        auto set = AssetGenerator::write(description, serverDir.path());
        Assets::init(set.catalogue());
        SystemAssets::assets = std::make_shared<AssetProvider>(client.get());
        auto p = SystemAssets::assets->load("LOCALE", store);
        EXPECT_TRUE(loop.runUntil([&] { return !p.isPending(); }));
        return p;
    }

    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    testsupport::TempDir serverDir;
    testsupport::TempDir cacheDir;
    AssetServer server{serverDir.path()};
    testsupport::MemoryRevisionStore store;
    std::unique_ptr<platform::HttpClient> client;
    ApplicationContext context;
};

TEST_F(LocalesFromAssetsTest, TextsComeFromTheSystemGroupOnceItHoldsTheDocument) {
    // Locales is global state, so texts left by another test are dropped first.
    Locales::unload();
    EXPECT_FALSE(Locales::loaded());
    // Without a document a lookup throws; with one, an unknown label gives an empty text, as
    // checked further down.
    EXPECT_THROW(Locales::text("connect_failure"), std::logic_error);
    auto p = loadLocale(
        "XML LOCALE rev=1 text: <locale><terms><string name=\"ITEM_ICE\">かき氷</string></terms>"
        "<messages><string name=\"connect_failure\">通信に失敗しました\\n($0)</string>"
        "<string name=\"ice\">$ITEM_ICE</string></messages></locale>\n");
    ASSERT_TRUE(p.isFulfilled());
    EXPECT_TRUE(Locales::loaded());
    // "$0" takes the argument 4201, and the backslash and n of the document come out as a line
    // break.
    EXPECT_EQ(Locales::text("connect_failure", 4201), "通信に失敗しました\n(4201)");
    EXPECT_EQ(Locales::text("ice"), "かき氷");
    EXPECT_EQ(Locales::term("ITEM_ICE"), "かき氷");
    EXPECT_EQ(Locales::text("unknown_label"), "");
    // A disposed group holds no texts any more.
    SystemAssets::assets->dispose();
    // The lookup throws again instead of answering from texts kept elsewhere, so a term is
    // available just as long as its group holds the document.
    EXPECT_THROW(Locales::term("ITEM_ICE"), std::logic_error);
}

TEST_F(LocalesFromAssetsTest, ALocaleDocumentThatIsNotWellFormedFailsNamingTheAsset) {
    // The string element is never closed, so the document arrives but cannot be parsed, and the
    // load itself is rejected.
    auto p = loadLocale("XML LOCALE rev=1 text: <locale><messages><string name=\"a\">x</messages>\n");
    ASSERT_TRUE(p.isRejected());
    EXPECT_NE(p.error().message().find("LOCALE"), std::string::npos) << p.error().message();
    EXPECT_NE(p.error().message().find("not XML"), std::string::npos) << p.error().message();
    EXPECT_THROW(Locales::text("a"), std::logic_error);
}

}  // namespace
}  // namespace rabbit
