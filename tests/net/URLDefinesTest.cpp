/*
 * Checks that server addresses are put together from the settings, an origin followed by a fixed
 * path, and that an unfit origin is refused. The fixture sets the game server's origin before each
 * test and resets the settings after it, because they are shared by the whole process and would
 * otherwise move the addresses of the next test.
 */
#include "net/URLDefines.h"

#include <gtest/gtest.h>

#include "assets/AssetProvider.h"
#include "platform/files/Settings.h"

namespace rabbit {
namespace {

class URLDefinesTest : public testing::Test {
protected:
    void SetUp() override { platform::Settings::set("GAME_SERVER_ORIGIN", "https://game.test:9443/"); }
    void TearDown() override { platform::Settings::reset(); }
};

TEST_F(URLDefinesTest, AddressesAreTheConfiguredOriginFollowedByTheirPath) {
    const struct {
        std::string got;
        const char* path;
    } cases[] = {
        {URLDefines::API(), "api/"},
        {URLDefines::ASSETS(), "assets/1_0_7/2/"},
        {URLDefines::SIGNUP(), "api/game/signup"},
        {URLDefines::ERROR_REPORT(), "api/game/error_report"},
        {URLDefines::STAGE_START(), "api/stage/start"},
        {URLDefines::STAMINA_BUY(), "api/shop_stamina/buy"},
        {URLDefines::PAYMENT_FINISH(), "api/payment_android/finish"},
        {URLDefines::TOOL_TAKEOVER_START(), "api/tool/takeover_start"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, std::string("https://game.test:9443/") + c.path);

    // Addresses were already built from the first origin above, so this fails if the origin is
    // held from its first use.
    platform::Settings::set("GAME_SERVER_ORIGIN", "https://other.test/");
    EXPECT_EQ(URLDefines::PLAYER_LOAD(), "https://other.test/api/player/load");
}

TEST_F(URLDefinesTest, TheAssetBaseAddressHasOneSourceThatTheAssetServerSettingMoves) {
    // Without this setting the assets lie under the game server's origin, as the test above shows.
    platform::Settings::set("ASSET_SERVER_ORIGIN", "https://assets.test/");
    EXPECT_EQ(URLDefines::ASSETS(), "https://assets.test/assets/1_0_7/2/");
    EXPECT_EQ(AssetProvider::assetBaseAddress(), URLDefines::ASSETS());
    EXPECT_EQ(AssetProvider::resolveRemote("netwk:/a/b.png"), URLDefines::ASSETS() + "a/b.png");
    // Assets are trusted for the connection they come over.
    platform::Settings::set("ASSET_SERVER_ORIGIN", "http://assets.test/");
    // Setting a plain http origin goes through; the refusal comes when the address is asked for.
    EXPECT_THROW(URLDefines::ASSETS(), std::invalid_argument);
    EXPECT_THROW(AssetProvider::assetBaseAddress(), std::invalid_argument);
}

TEST_F(URLDefinesTest, TheTwoStageDataConstantsHoldTheSameAddress) {
    EXPECT_EQ(URLDefines::STAGE_DATA_ALL_NODES(), URLDefines::STAGE_DATA_DETAIL());
}

TEST_F(URLDefinesTest, TheWebSiteOriginIsASettingToo) {
    platform::Settings::set("WEB_SITE_ORIGIN", "https://site.test/");
    EXPECT_EQ(URLDefines::CONTACT(), "https://site.test/contact.php");
    // An origin must end with a slash: paths are appended as they are and would run into the host
    // name. The store page below is a whole address, so it needs none.
    platform::Settings::set("WEB_SITE_ORIGIN", "https://site.test");
    EXPECT_THROW(URLDefines::PRODUCT(), std::invalid_argument);
    platform::Settings::set("GOOGLE_PLAY_PAGE", "https://store.test/app");
    EXPECT_EQ(URLDefines::GOOGLE_PLAY(), "https://store.test/app");
}

}  // namespace
}  // namespace rabbit
