// The title overlay over a live scene and a loopback game server: its parts and places, the id
// line, the start tap, the data button, and the game-service sign-in with its one retry of the
// registration; then the others panel: its rows, their pages and the back key.
#include <gtest/gtest.h>

#include <any>

#include "core/AppInfo.h"
#include "platform/display/Sprite.h"
#include "core/MasterViewport.h"
#include "core/ApplicationInitializer.h"
#include "core/GameService.h"
#include "core/Terminal.h"
#include "locales/Locales.h"
#include "net/URLDefines.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/Sprite.h"
#include "platform/native/RecordingBrowser.h"
#include "platform/native/ScriptedGameServiceExtension.h"
#include "scene/title/Others.h"
#include "scene/title/TitleBackground.h"
#include "scene/title/TitleLayout.h"
#include "support/kit/SampleTitleGroup.h"
#include "support/kit/ShopScene.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SButton.h"
#include "ui/controll/SpriteButton.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// Puts a title overlay or an others panel under the foreground root, works it with taps and the
// back key, and checks what comes out as events, server requests and opened pages. The game
// service and the browser are process-wide, so the fixture installs a scripted one of each and
// keeps raw pointers, through which a test steers the service and reads the pages. A test calls
// build() once the service is in the state the overlay should start from, and takes the overlay
// off before building another.
struct TitleLayoutTest : ::testing::Test {
    testsupport::ShopScene shop;
    testsupport::SampleTitleGroup title;
    platform::ScriptedGameServiceExtension* service = nullptr;
    platform::RecordingBrowser* browser = nullptr;
    std::unique_ptr<platform::Browser> previousBrowser;
    std::vector<int> migrations;
    std::shared_ptr<TitleLayout> layout;

    // The raw pointers are taken before the moves, which leave the unique_ptrs empty, and hold
    // only while GameService and Browser own the objects. A service left by earlier code is shut
    // down before the scripted one goes in, and the displaced browser is kept for the destructor.
    TitleLayoutTest() {
        auto ext = std::make_unique<platform::ScriptedGameServiceExtension>();
        ext->playerId = "g-player-7";
        service = ext.get();
        GameService::shutdown();
        GameService::initialize(std::move(ext));
        GameService::service()->create();
        auto b = std::make_unique<platform::RecordingBrowser>();
        browser = b.get();
        previousBrowser = platform::Browser::install(std::move(b));
    }
    // The overlay is disposed first, while the service and the shop it was built on still stand.
    // Installing the previous browser drops the recording one, so `browser` must not be used after
    // this.
    ~TitleLayoutTest() override {
        if (layout) layout->dispose();
        GameService::shutdown();
        platform::Browser::install(std::move(previousBrowser));
    }
    // The callback only notes the number the overlay passes for where the takeover screens are
    // opened from, so the data button can be tested without a change of scene.
    void build() {
        layout = std::make_shared<TitleLayout>(shop.user, *shop.scene, [this](int from) { migrations.push_back(from); });
        MasterViewport::foregroundRoot->addChild(layout);
    }
    std::vector<Json> registrations() { return shop.server.bodiesTo("api/tool/register"); }
};

// Digits are grouped from the right, so 1234 becomes "1 234" and a length divisible by three, as
// in 123456, gets no leading space. Without an id the whole first line is dropped, not left as an
// empty "ID:".
TEST_F(TitleLayoutTest, IdLineGroupsTheIdInThreesFromTheRight) {
    const std::string version = "Version:" + AppInfo::VERSION();
    struct Case {
        std::optional<std::string> id;
        std::string text;
    };
    for (const Case& c : {Case{std::nullopt, version}, Case{"1234567890", "ID:1 234 567 890\n" + version},
                          Case{"123", "ID:123\n" + version}, Case{"1234", "ID:1 234\n" + version},
                          Case{"123456", "ID:123 456\n" + version}})
        EXPECT_EQ(TitleLayout::idText(c.id), c.text);
}

TEST_F(TitleLayoutTest, PartsStandWhereTheyBelongAndTheFreeScreenStarts) {
    build();
    const AppInfo::View view = AppInfo::view();
    auto& logo = *layout->logoImage();
    EXPECT_DOUBLE_EQ(logo.x(), 357);
    EXPECT_DOUBLE_EQ(logo.y(), 370);
    // The logo scales with the view's width: 1 at 960, 1.25 at 1200.
    EXPECT_DOUBLE_EQ(logo.scaleX(), view.width / 960);
    // Bounds taken in the logo's own space leave out its position and scale, which is the space a
    // pivot is given in. Bounds from -10 with width 200 would put the pivot at 90.
    const platform::Rectangle own = logo.getBounds(&logo);
    EXPECT_DOUBLE_EQ(logo.pivotX(), own.x + own.width / 2);
    auto& start = *layout->tapToStart();
    EXPECT_EQ(start.text(), "TAP TO START");
    EXPECT_EQ(start.x(), 0);
    EXPECT_EQ(start.y(), 600);
    auto glow = std::dynamic_pointer_cast<platform::GlowFilter>(start.filter());
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->color, 0x1C6634u);
    auto& id = *layout->idField();
    EXPECT_EQ(id.text(), TitleLayout::idText(std::string(testsupport::ShopScene::USER)));
    // With the pivot at 200 and x on the view's right edge, it is the field's own x of 200 that
    // lies on that edge, whatever the view's width.
    EXPECT_EQ(id.pivotX(), 200);
    EXPECT_EQ(id.x(), view.right());
    EXPECT_EQ(id.y(), view.bottom() - 10);
    // The tap area is fully transparent and must still take touches, as the start tap below shows.
    EXPECT_EQ(layout->tapArea()->alpha(), 0);
    EXPECT_EQ(layout->dataButton()->x(), view.left() + 10);
    EXPECT_EQ(layout->dataButton()->y(), view.bottom() - 10);
    for (auto* button : {layout->signInButton().get(), layout->signOutButton().get()}) {
        EXPECT_EQ(button->x(), 0);
        EXPECT_EQ(button->y(), 50);
    }
    // Not signed in: only the sign-in shows.
    EXPECT_TRUE(layout->signInButton()->visible());
    EXPECT_FALSE(layout->signOutButton()->visible());
    // Buttons over the tap area, the tap area over the texts.
    EXPECT_GT(layout->getChildIndex(layout->dataButton().get()), layout->getChildIndex(layout->tapArea().get()));
    // A higher child index means drawn later and hit first. Were the order turned round, the texts
    // could catch the start tap or the tap area could swallow the data button's touch.
    EXPECT_GT(layout->getChildIndex(layout->tapArea().get()), layout->getChildIndex(layout->idField().get()));

    int starts = 0;
    layout->addEventListener(TitleLayout::START, [&starts](platform::Event&) { ++starts; });
    shop.tapOn(*layout->tapArea());
    EXPECT_EQ(starts, 1);
    // The data button takes its own touch: the takeover screens, opened from the title.
    shop.tapOn(*layout->dataButton());
    // The count stays at 1 because the touch on the data button does not reach the tap area
    // beneath; the 0 recorded is the origin the title passes.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(migrations, std::vector<int>{0});
    // Locked: the overlay takes no touch.
    layout->setTouchable(false);
    shop.tapOn(*layout->tapArea());
    EXPECT_EQ(starts, 1);
    // Drawn over the title stop's scenery.
    auto strip = std::make_shared<platform::Sprite>();
    // The scenery is added before the overlay so that it lies behind it in the picture.
    strip->addChild(std::make_shared<TitleBackground>());
    layout->setTouchable(true);
    strip->addChild(layout);
    auto picture = shop.frameShot(strip, "title-layout.png");
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture of the overlay is missing";
}

TEST_F(TitleLayoutTest, SignInRegistersTheGameServiceIdAndRetriesOnce) {
    // Each row scripts one outcome. With one failure the first answer is refused and the second
    // accepted, which makes two requests; with two failures the retry fails as well, and an error
    // dialog follows instead of a third request. A refused sign-in never gets as far as the
    // registration, so it sends none.
    struct Case {
        const char* name;
        int failures;            // of the registration, before it succeeds
        bool signInRefused;
        std::size_t requests;    // registrations sent
        bool errorDialog;
        bool signedOutShown;
    };
    for (const Case& c : {Case{"first time", 0, false, 1, false, true}, Case{"second time", 1, false, 2, false, true},
                          Case{"never", 2, false, 2, true, true}, Case{"refused", 0, true, 0, true, false}}) {
        SCOPED_TRACE(c.name);
        // The round before may have left the service signed in, and the overlay picks its button
        // from this when it is built.
        service->signedIn = false;
        build();
        shop.server.game().clearRequests();
        // The count is lowered after the comparison: starting from 1, the first call sees 1 and
        // refuses, the second sees 0 and accepts.
        int refusals = c.failures;
        shop.server.game().on("api/tool/register", [&refusals](const auto&) {
            if (refusals-- > 0) return Json{{"result_code", 3}, {"result_message", "busy"}};
            return Json{{"result_code", 0}};
        });
        bool settled = false;
        // The service is answered only after signIn() has asked it. always() fires on success and
        // on failure alike, so the wait below ends in all four rows.
        layout->signIn().always([&settled] { settled = true; }).done();
        if (c.signInRefused)
            service->failSignIn(7);
        else
            service->answerSignIn();
        // A first failure is told in a small dialog, and the registration runs again when it closes.
        if (c.failures > 0) {
            ASSERT_TRUE(shop.tap("buttonOK"));
        }
        if (c.errorDialog) {
            ASSERT_TRUE(shop.tap("buttonOK"));
        }
        ASSERT_TRUE(shop.until([&] { return settled; }));
        EXPECT_TRUE(shop.windows().empty());
        const auto sent = registrations();
        ASSERT_EQ(sent.size(), c.requests);
        for (const auto& body : sent) {
            EXPECT_EQ(body["service"], 0);
            EXPECT_EQ(body["individual"], "g-player-7");
        }
        // Sign-out shows even when both registrations failed, since the player is signed in with
        // the service itself; only a refused sign-in leaves the sign-in button.
        EXPECT_EQ(layout->signOutButton()->visible(), c.signedOutShown);
        EXPECT_EQ(layout->signInButton()->visible(), !c.signedOutShown);
        // Without this the next round would stack a second overlay over this one.
        layout->removeFromParent(true);
    }
    // Signing out shows the sign-in again.
    service->signedIn = true;
    build();
    EXPECT_TRUE(layout->signOutButton()->visible());
    layout->signOut();
    EXPECT_FALSE(service->signedIn);
    EXPECT_TRUE(layout->signInButton()->visible());
}

TEST_F(TitleLayoutTest, OthersPanelListsItsRowsAndOpensTheirPages) {
    for (bool giftCodes : {true, false}) {
        SCOPED_TRACE(giftCodes);
        auto panel = std::make_shared<Others>(*shop.scene, shop.user, giftCodes);
        MasterViewport::foregroundRoot->addChild(panel);
        // The gift code row is the last, so leaving it out moves no other row.
        const std::vector<int> expected = giftCodes ? std::vector<int>{0, 1, 2, 3, 4, 5, 6} : std::vector<int>{0, 1, 2, 3, 4, 5};
        EXPECT_EQ(panel->entryIndices(), expected);
        const AppInfo::View view = AppInfo::view();
        for (std::size_t i = 0; i < panel->entries().size(); ++i) {
            EXPECT_DOUBLE_EQ(panel->entries()[i]->x(), view.left() + view.width / 2);
            // Rows stand 160 apart from y 50: row 3 at 530, row 6 at 1010.
            EXPECT_DOUBLE_EQ(panel->entries()[i]->y(), 50 + 160.0 * expected[i]);
        }
        EXPECT_EQ(panel->backButton()->x(), view.left() + 100);
        EXPECT_EQ(panel->backButton()->y(), 1280);
        if (giftCodes) {
            auto picture = shop.frameShot(panel, "title-others.png");
            // The shot used the panel in a tree of its own, so it goes back under the foreground
            // root for the taps and the back key.
            MasterViewport::foregroundRoot->addChild(panel);
            EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << "a picture of the panel is missing";
        }
        // The legal pages and the gift code go to the browser.
        browser->opened.clear();
        shop.tapOn(*panel->entries()[1]);
        shop.tapOn(*panel->entries()[2]);
        if (giftCodes) shop.tapOn(*panel->entries()[6]);
        // The order here is the order of the taps above.
        std::vector<std::string> pages{URLDefines::LAW_SHIKIN_KESSAI(), URLDefines::LAW_TOKUSHO()};
        if (giftCodes)
            pages.push_back(URLDefines::SERIAL_INPUT() + "/?user_id=" + testsupport::ShopScene::USER + "&version=" +
                            AppInfo::VERSION() + "&platform=" + Terminal::PLATFORM);
        EXPECT_EQ(browser->opened, pages);
        // The ruby breakdown tells both counts.
        shop.tapOn(*panel->entries()[3]);
        ASSERT_TRUE(shop.tap("buttonOK"));
        // The dialog's command has to be over before the key is sent, or the key might not be the
        // panel's to answer.
        ASSERT_TRUE(shop.until([&] { return shop.scene->exclusiveCommandsRunning() == 0; }));
        // The back key closes the panel, not what lies beneath it.
        int closes = 0;
        panel->addEventListener(Others::CLOSE, [&closes](platform::Event&) { ++closes; });
        shop.sounds.clear();
        shop.frame->loop.notifyBackKey();
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(shop.sounds, std::vector<std::string>{"SE_SYS_CANCEL"});
        panel->removeFromParent(true);
    }
    // Gift codes follow the start-up answer unless told.
    EXPECT_EQ(Others(*shop.scene, shop.user).entryIndices().size(), ApplicationInitializer::disableGiftCode() ? 6u : 7u);
    // Before a user id, the gift code page says null.
    EXPECT_EQ(Others::giftCodePage(std::nullopt),
              URLDefines::SERIAL_INPUT() + "/?user_id=null&version=" + AppInfo::VERSION() + "&platform=" + Terminal::PLATFORM);
}

}  // namespace
