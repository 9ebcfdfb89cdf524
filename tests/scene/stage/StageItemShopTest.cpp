// The in-game item shop of the stage screen, opened from the item window's shop button, against
// a loopback game server that keeps the player by the local server's rules: the menu call with
// the items spent so far, the purchase with its question and its message, the menu that refuses
// or cannot be reached, the ruby shortage, the ways out of the shop, and a scene that goes while
// the shop is up or a call is under way.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/AssetProvider.h"
#include "assets/GameAssets.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "data/UserData.h"
#include "game/RabbitGameBody.h"
#include "locales/Locales.h"
#include "media/MusicPlayer.h"
#include "media/SoundPlayer.h"
#include "net/RemoteRequest.h"
#include "platform/display/DisplayEvents.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "scene/RabbitGameScene.h"
#include "scene/stage/StageHud.h"
#include "scene/stage/StageItemShop.h"
#include "scene/StageSelectScene.h"
#include "shop/display/ShopItemListCellController.h"
#include "shop/display/ShopItemListController.h"
#include "stage/StageTree.h"
#include "support/LogRecorder.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/gameserver/LoopbackGameServer.h"
#include "support/gameserver/PlayerServer.h"
#include "support/kit/SampleStage.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "ui/controll/ClipButton.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/Dimmer.h"
#include "ui/window/ItemWindow.h"
#include "ui/window/PopupWindow.h"
#include "ui/UserPanel.h"
#include "ui/window/ShopItemWindow.h"
#include "ui/window/ShopRubyWindow.h"

using namespace rabbit;
using Json = nlohmann::json;
using Fault = testsupport::GameServer::Fault;

namespace {

// The test shop's single item offer (testsupport::PlayerServer): one skim for 5 rubies.
constexpr const char* SKIM_OFFER = "skim_1";
constexpr const char* SKIM_OFFER_NAME = "Skim";
constexpr int SKIM_PRICE = 5;
// These are the ids the play and the item window use. The server knows the same items under other
// keys: the skim is ITEM_KASHIWA there and the pestle ITEM_KINAKO.
const char* const ITEM_IDS[] = {"skim", "skate", "pestle", "balloon", "cloud"};

// The player exists twice here, on the loopback server through player and on the client in
// userdata. Tests often change the server's side alone and then check that the game's own calls
// bring the client level with it. The log keeps what dialogs said and sounds what was played, so
// both have to be cleared before the step a test wants to look at.
struct StageItemShopTest : ::testing::Test {
    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 357, 640), 1};  // before the pictures
    std::unique_ptr<testsupport::FrameFixture> frame = std::make_unique<testsupport::FrameFixture>(357, 640);
    testsupport::SampleSystemGroup group{testsupport::stageScreenAssets()};
    testsupport::LoopbackGameServer server;
    testsupport::PlayerServer player{server.game()};
    std::unique_ptr<platform::HttpClient> client;
    std::shared_ptr<UserData> userdata = std::make_shared<UserData>();
    testsupport::LogRecorder log;
    std::vector<std::string> sounds;

    StageItemShopTest() {
        // The constructor's body runs after the members are built, so the sample system group is
        // in place when the stage tree is read from the system assets. Scenes made later by play()
        // depend on that tree.
        StageTree::init(*SystemAssets::assets->getJSON(SystemAssets::STAGE_TREE));
        client = testsupport::connectStagePlayer(server, frame->loop, *userdata);
        // The settings come from the rules the server applies to this same player, so that client
        // and server do not judge by different ones.
        userdata->setEtc(testsupport::PlayerServer::rulesFor(player.player()).settings());
        SoundPlayer::setPlayObserver([this](const std::string& n) { sounds.push_back(n); });
        // The usual start: two skims and 50 + 10 = 60 rubies. Tests that need another wallet call
        // it again before they open a play.
        holding(2, 50, 10);
    }
    // The scene goes first, while the client, the server and the user data it works with still
    // stand. The sound observer holds this fixture and has to be taken out before the fixture
    // ends. The request layer is told to forget the HTTP client before the client is destroyed, so
    // it never keeps a pointer to one that has gone.
    ~StageItemShopTest() override {
        AbstractScene::shutdown();
        SoundPlayer::setPlayObserver(nullptr);
        MusicPlayer::reset();
        GameAssets::assets.reset();
        StageTree::reset();
        RemoteRequest::setHttpClient(nullptr);
        client.reset();
    }

    // The player as both sides know it at the start: `skims` skims, one of every other item.
    void holding(int skims, int vmoney, int fvmoney) {
        player.update([&](testsupport::PlayerServer::Player& p) {
            // Every item is set to one first and the skims after that; the other way round the
            // loop would overwrite the number asked for.
            for (auto& [key, n] : p.items) n = 1;
            p.items["ITEM_KASHIWA"] = skims;
            p.vmoney = vmoney;
            p.fvmoney = fvmoney;
        });
        // The client's copy is filled from what the server now holds, so both sides agree before a
        // play begins.
        userdata->syncRemoteProperties(player.holdings());
    }
    int serverSkims() const { return player.player().items.at("ITEM_KASHIWA"); }
    int serverRubies() const {
        const auto p = player.player();
        // The wallet has two purses, and prices are met from their sum. It is this sum that the
        // tests compare with the client's totalToken.
        return p.vmoney + p.fvmoney;
    }

    // The answer is false when the condition never came true, so callers assert on it. It serves
    // wherever an answer of the server is awaited, since that does not arrive after a fixed number
    // of frames.
    bool until(const std::function<bool()>& pred) { return frame->loop.advanceWhenIdleUntil(pred); }
    void seconds(double s) { frame->loop.advance(s * 1000); }
    void frames(int n) { frame->loop.advanceFrames(static_cast<std::uint64_t>(n)); }

    // A new play of the sample stage, set up and standing on its start step.
    RabbitGameScene& play() {
        AbstractScene::launch(std::make_unique<RabbitGameScene>(userdata, testsupport::sampleStageNode()));
        // The scene is owned by AbstractScene, and this is a borrowed pointer. The reference
        // play() returns is good until another scene is launched or the current one is shut down.
        auto* s = dynamic_cast<RabbitGameScene*>(AbstractScene::current());
        EXPECT_TRUE(until([&] { return !s->isLoading(); }));
        // The wait is limited to 400 frames, so a body that never settles fails the expectation
        // below and does not hang the test.
        for (int i = 0; i < 400 && s->body()->state() != GameBodyState::Neutral; ++i) frames(1);
        EXPECT_EQ(s->body()->state(), GameBodyState::Neutral);
        frames(1);
        return *s;
    }
    void openItemWindow(RabbitGameScene& s) {
        s.hud()->itemButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
        // A failed assertion in a helper leaves just the helper and not the test that called it,
        // so the caller goes on; here that spares the wait for a window that never came.
        ASSERT_NE(s.itemWindowOpen(), nullptr);
        seconds(1);  // it has dropped in
    }
    void pressShopButton(RabbitGameScene& s) {
        s.itemWindowOpen()->buttonItemShop->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    }
    // The shop stands still in front of the player, waiting for a tap.
    bool shopReady(RabbitGameScene& s) {
        auto shop = s.itemShop()->window();
        // Being on the screen is not enough. Full alpha and no running tween rule out a shop that
        // is still fading, the lock rules out a command under way, and the empty list rules out a
        // dialog in front of it.
        return shop && shop->visible() && shop->touchable() && shop->alpha() == 1 && !shop->currentTween().isActive() &&
               !s.isLocked() && popups().empty();
    }
    bool openShop(RabbitGameScene& s) {
        openItemWindow(s);
        pressShopButton(s);
        return until([&] { return shopReady(s); });
    }
    // The item window is back as the player left it, and nothing of the shop is up.
    static bool itemWindowBack(RabbitGameScene& s) {
        auto w = s.itemWindowOpen();
        // The shop's dimmer has to be gone and not just hidden: while the shop is open it still
        // exists, invisible, so its visibility would not tell the two states apart.
        return w && w->visible() && w->touchable() && w->alpha() == 1 && !s.itemShop()->dimmer() && !s.itemShop()->window();
    }
    static void pressBackButton(UIWindow& window) {
        // The window holds its back button under a more general type. A missing button, or one of
        // another kind, gives null and stops at the assertion before any event is sent.
        auto back = std::dynamic_pointer_cast<ImageButton>(window.backKanbanButton);
        ASSERT_NE(back, nullptr);
        back->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    }
    ShopItemListCellController* offer(RabbitGameScene& s, const std::string& key) {
        // Looks through the rows now in the list and passes over cells of other kinds. The pointer
        // belongs to the list, so callers look the row up again after the offers have been
        // reloaded and do not keep it. The shop must be open, as its window is used unchecked.
        for (auto& cell : s.itemShop()->window()->menu()->getCells())
            if (auto* row = dynamic_cast<ShopItemListCellController*>(cell.get()); row && row->commodity().key == key) return row;
        return nullptr;
    }
    void tapOffer(RabbitGameScene& s, const std::string& key) {
        auto* row = offer(s, key);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->exchangeButton(), nullptr) << "the row is in view";
        row->exchangeButton()->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    }

    static std::vector<std::shared_ptr<PopupWindow>> popups() {
        std::vector<std::shared_ptr<PopupWindow>> out;
        // Dialogs that are closing are left out although they are still on the layer during their
        // fade. Without that, a dialog just answered would be taken for the next one. Children run
        // from back to front, so the last in the list is the one in front.
        for (auto& c : MasterViewport::windowLayer->children())
            if (auto w = std::dynamic_pointer_cast<PopupWindow>(c); w && !w->isClosing()) out.push_back(w);
        return out;
    }
    // Waits for a dialog to have dropped in; its kind, or "" when none came.
    std::string dialog() {
        // Waits for two things, a dialog and the end of its movement, so that a button is pressed
        // on a dialog at rest. The answer is the name of its layout, which tells a yes-or-no
        // question from a message with a single OK.
        if (!until([] { return !popups().empty() && !popups().back()->currentTween().isActive(); })) return "";
        return popups().back()->getLayout()->componentName();
    }
    void press(const std::string& button) {
        ASSERT_FALSE(popups().empty());
        // Goes to the frontmost dialog, so call dialog() first to be sure that the expected one
        // has arrived.
        popups().back()->getLayout()->button(button)->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    }
    // What the player was told and asked, in order.
    std::vector<std::string> said() const {
        std::vector<std::string> out;
        // A line is kept when it holds one of the two marks, and is cut two characters after the
        // mark's start, which drops the bracket and the space. A line ending in "] says: Hello"
        // gives "says: Hello", the form that says() and asks() build for comparison.
        for (const auto& t : log.texts())
            for (const char* kind : {"] says: ", "] asks: "})
                if (auto at = t.find(kind); at != std::string::npos) out.push_back(t.substr(at + 2));
        return out;
    }
    // Gives the body of each request to the path, so its size also tells how often the game made
    // the call.
    std::vector<Json> sent(const std::string& path) const { return server.bodiesTo(path); }
    static std::string says(const std::string& text) { return "says: " + text; }
    static std::string asks(const std::string& text) { return "asks: " + text; }
    // The first line of the failed-request message: the error number after it differs by fault.
    static std::string connectFailureHead() {
        const std::string text = Locales::text("connect_failure", 0);
        // The text is built with the number 0 and cut before the first full stop, which leaves the
        // part that does not depend on the error. Tests compare it with just as many characters of
        // the real message. A text without a full stop would be used whole.
        return says(text.substr(0, text.find("。")));
    }
};

TEST_F(StageItemShopTest, TheMenuCallReportsTheSpentItemsAndALaterFinishOnlyWhatWasSpentAfterIt) {
    auto& s = play();
    // A skim taken from the item window earlier in the play has been used up.
    s.body()->spendUsedItem("skim");
    openItemWindow(s);
    // The stock shown is what the player held less what this play has spent, 2 - 1 = 1. The server
    // has not heard of the spent skim yet; the menu call below tells it.
    EXPECT_EQ(s.itemWindowOpen()->infoDic().getStockValue("skim"), 1) << "two held, one spent";
    // The player has just tapped an item to read about it: its explanation is up, over the window.
    s.itemWindowOpen()->changeState(ItemWindow::ItemWindowState::NOT_HAVE, std::string("cloud"));
    auto explanation = s.itemWindowOpen()->popupLayer();
    ASSERT_TRUE(explanation->visible());
    pressShopButton(s);
    ASSERT_NE(s.itemShop()->dimmer(), nullptr) << "the screen dims at once while the menu is asked for";
    // Brightness 1 leaves the picture as it is, so 0.6 darkens it visibly. This differs from the
    // lock of a purchase, which stays at 1.
    EXPECT_DOUBLE_EQ(s.itemShop()->dimmer()->brightness(), 0.6);
    auto* top = s.itemShop()->dimmer()->parent();
    EXPECT_EQ(top->getChildIndex(s.itemShop()->dimmer().get()), top->numChildren() - 1) << "on top of the foreground";
    // The key comes while the menu call is still under way, when neither the shop nor a dialog is
    // there to take it.
    frame->loop.notifyBackKey();
    frames(1);
    EXPECT_NE(s.itemWindowOpen(), nullptr) << "the back key does not close the item window beneath the shop";

    ASSERT_TRUE(until([&] { return shopReady(s); }));
    const auto menus = sent("api/shop_item/menu");
    ASSERT_EQ(menus.size(), 1u);
    // The call lists all five items, with 0 for those not used, and not just the spent one.
    EXPECT_EQ(menus[0]["spend_items"], (Json{{"ITEM_KASHIWA", 1}, {"ITEM_ICE", 0}, {"ITEM_KINAKO", 0}, {"ITEM_ISOBE", 0}, {"ITEM_TSUKIMI", 0}}));
    EXPECT_EQ(serverSkims(), 1) << "the server has taken the spent skim";
    // The menu call has settled the spent skim, so the play's count returns to zero. If it stayed,
    // the finish would report the same skim a second time.
    for (const char* id : ITEM_IDS) EXPECT_EQ(s.body()->getSpentItems()[id], 0) << id << ": the play counts anew";
    EXPECT_TRUE(s.isPaused());
    EXPECT_FALSE(s.itemWindowOpen()->visible()) << "the item window has stepped aside";
    EXPECT_FALSE(s.itemWindowOpen()->backKanbanButton->visible());
    EXPECT_FALSE(explanation->visible()) << "the explanation, which lies above the shop, has gone with its window";
    ASSERT_NE(s.itemShop()->dimmer(), nullptr);
    EXPECT_FALSE(s.itemShop()->dimmer()->visible()) << "the dimmer has faded with them";
    auto shop = s.itemShop()->window();
    EXPECT_EQ(shop->parent(), s.windows().get());
    ASSERT_NE(offer(s, SKIM_OFFER), nullptr);
    ASSERT_NE(shop->backKanbanButton, nullptr);
    const auto& itemBack = *s.itemWindowOpen()->backKanbanButton;
    // The two buttons hang in different windows, so their own x and y cannot be compared; both
    // origins are turned into screen coordinates first.
    EXPECT_EQ(shop->backKanbanButton->localToGlobal({0, 0}), itemBack.localToGlobal({0, 0}))
        << "on the screen where the item window's back button is";

    pressBackButton(*shop);
    ASSERT_TRUE(until([&] { return itemWindowBack(s); }));
    EXPECT_TRUE(explanation->visible());
    EXPECT_TRUE(s.itemWindowOpen()->backKanbanButton->visible());
    // The way out has two steps: the first back button returned to the item window with the play
    // still paused, and this one closes that window and lets the play go on.
    pressBackButton(*s.itemWindowOpen());
    ASSERT_TRUE(until([&] { return !s.itemWindowOpen() && !s.isPaused(); }));

    // A pestle used after the shop: the finish reports it alone.
    s.body()->spendUsedItem("pestle");
    s.gotoNextStage();
    // Once the stage select scene is current, the play scene that s refers to has been replaced,
    // so only the server's records are read from here on.
    ASSERT_TRUE(until([&] { return dynamic_cast<StageSelectScene*>(AbstractScene::current()) != nullptr; }));
    const auto finish = sent("api/stage/finish");
    ASSERT_EQ(finish.size(), 1u);
    // The skim is 0 because the menu call had already reported it, and the pestle is 1 because it
    // was used after that. Taken together, the two calls report each item once.
    EXPECT_EQ(finish[0]["spend_items"], (Json{{"ITEM_KASHIWA", 0}, {"ITEM_ICE", 0}, {"ITEM_KINAKO", 1}, {"ITEM_ISOBE", 0}, {"ITEM_TSUKIMI", 0}}));
    EXPECT_EQ(sent("api/shop_item/menu").size(), 1u) << "closing the shop asks for nothing";
}

TEST_F(StageItemShopTest, AConfirmedPurchaseIsToldAndTheStockAndOffersFollowTheServerWhateverItsOutcome) {
    struct Case {
        const char* what;
        std::function<void()> before;  // between the menu and the purchase
        std::string told;              // what the player is told after the purchase
        int skims;                     // the player holds afterwards (both sides)
        int rubies;
    };
    // Each case starts with 2 skims and 60 rubies. Bought gives 2 + 1 = 3 skims and 60 - 5 = 55
    // rubies. Refused leaves 2 skims and the 0 + 3 rubies set on the server, too few for a price
    // of 5. Unreachable loses the connection on the purchase, so both numbers stay as they were.
    const Case cases[] = {
        {"bought", [] {}, says(Locales::text("buy_finish_with_name", SKIM_OFFER_NAME)), 3, 60 - SKIM_PRICE},
        // The rubies went elsewhere in the meantime: the server refuses, and the menu that follows
        // brings the wallet it keeps.
        {"refused",
         [&] {
             player.update([](auto& p) {
                 p.vmoney = 0;
                 p.fvmoney = 3;
             });
         },
         says("ルビーが足りません"), 2, 3},
        {"unreachable", [&] { server.breakNext(Fault::Close); }, connectFailureHead(), 2, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        holding(2, 50, 10);
        // The server lives through all the cases, so its record is emptied to make the counts
        // below those of this case alone.
        server.game().clearRequests();
        auto& s = play();
        ASSERT_TRUE(openShop(s));
        log.clear();
        // This has to come after the shop is open. Any earlier, the changed wallet would already
        // be in the first menu, or the broken connection would hit the menu call and not the
        // purchase.
        c.before();
        tapOffer(s, SKIM_OFFER);
        EXPECT_EQ(dialog(), PopupWindow::DECIDE_YES_SMALL);
        EXPECT_EQ(said(), (std::vector<std::string>{asks(Locales::text("buy_confirm_with_name", SKIM_OFFER_NAME))}));
        EXPECT_FALSE(s.itemShop()->window()->visible()) << "the shop steps aside for the question";
        press("buttonYES");
        EXPECT_EQ(dialog(), PopupWindow::CONFIRM_SMALL);
        ASSERT_EQ(said().size(), 2u);
        // Just the beginning is compared, because the message for a lost connection goes on with a
        // number that differs by fault.
        EXPECT_EQ(said()[1].substr(0, c.told.size()), c.told);
        EXPECT_TRUE(s.isLocked()) << "the purchase runs as one locked command";
        // The lock has a dimmer of its own, and at brightness 1 it darkens nothing.
        EXPECT_DOUBLE_EQ(s.lockDimmer()->brightness(), 1) << "without visible dimming";
        press("buttonOK");
        ASSERT_TRUE(until([&] { return shopReady(s); }));

        EXPECT_EQ(sent("api/shop_item/buy").size(), 1u) << "nothing is repeated";
        const auto menus = sent("api/shop_item/menu");
        // One call from opening the shop and one after the attempt. The second goes through in the
        // unreachable case too, since breakNext spoils a single call and the purchase has used it
        // up.
        ASSERT_EQ(menus.size(), 2u) << "the offers are asked for again after every attempt";
        EXPECT_EQ(menus[1]["spend_items"]["ITEM_KASHIWA"], 0);
        EXPECT_EQ(serverSkims(), c.skims);
        EXPECT_EQ(serverRubies(), c.rubies);
        EXPECT_EQ(userdata->items().at("skim"), c.skims);
        // The test never changes userdata after the start. The new numbers can come only from the
        // server's answers, which is how the client learns of rubies spent elsewhere.
        EXPECT_EQ(userdata->totalToken(), c.rubies);
        EXPECT_EQ(s.itemWindowOpen()->infoDic().getStockValue("skim"), c.skims) << "the item window shows the new stock";
        EXPECT_EQ(s.itemWindowOpen()->uiState(), &ItemWindow::ItemWindowState::NEUTRAL);
        EXPECT_FALSE(s.itemWindowOpen()->visible()) << "the item window waits until the shop closes";
        EXPECT_TRUE(s.isPaused());
    }
}

TEST_F(StageItemShopTest, DecliningThePurchaseBuysNothingAndTheShopComesBack) {
    auto& s = play();
    ASSERT_TRUE(openShop(s));
    tapOffer(s, SKIM_OFFER);
    EXPECT_EQ(dialog(), PopupWindow::DECIDE_YES_SMALL);
    frames(2);
    frame->loop.notifyBackKey();  // the question is backable
    // No button is pressed: the back key counts as declining, and the shop that had stepped aside
    // for the question returns.
    ASSERT_TRUE(until([&] { return shopReady(s); }));
    EXPECT_TRUE(sent("api/shop_item/buy").empty());
    // A declined question is no attempt, so the offers are not asked for again; after a confirmed
    // purchase this count would be 2.
    EXPECT_EQ(sent("api/shop_item/menu").size(), 1u);
    EXPECT_EQ(serverSkims(), 2);
}

TEST_F(StageItemShopTest, AMenuRefusedOrUnreachableIsToldOnceAndTheItemWindowComesBack) {
    struct Case {
        const char* what;
        std::function<void()> before;
        std::string told;
        bool fadedWhileTold;  // the item window had stepped aside when the answer came
        int spentAfter;       // the play's spent skims once the item window is back
    };
    // The cases differ in when the failure arrives. The refusal is a real answer and comes after
    // the item window has faded out, while the lost connection is noticed with the window still in
    // view. In both, the spent skim stays counted in the play, because the server has not accepted
    // it.
    const Case cases[] = {
        // The server holds no skim: the spent one cannot be settled.
        {"refused", [&] { player.update([](auto& p) { p.items["ITEM_KASHIWA"] = 0; }); }, says("アイテムが足りません (ITEM_KASHIWA)"),
         true, 1},
        {"unreachable", [&] { server.breakNext(Fault::Close); }, connectFailureHead(), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        holding(2, 50, 10);
        server.game().clearRequests();
        auto& s = play();
        s.body()->spendUsedItem("skim");
        openItemWindow(s);
        log.clear();
        // The trouble is made after the play is set up and the item window is open, so it meets
        // the menu call and not an earlier one.
        c.before();
        pressShopButton(s);
        EXPECT_EQ(dialog(), PopupWindow::CONFIRM_SMALL);
        ASSERT_EQ(said().size(), 1u);
        EXPECT_EQ(said()[0].substr(0, c.told.size()), c.told);
        EXPECT_EQ(s.itemWindowOpen()->visible(), !c.fadedWhileTold);
        ASSERT_NE(s.itemShop()->dimmer(), nullptr);
        EXPECT_EQ(s.itemShop()->dimmer()->visible(), !c.fadedWhileTold);
        // The question before a purchase gives way to the back key, but this message does not. The
        // two frames after the key give it time to be handled before the dialogs are counted.
        frame->loop.notifyBackKey();
        frames(2);
        EXPECT_EQ(popups().size(), 1u) << "the message waits for its OK";
        press("buttonOK");
        ASSERT_TRUE(until([&] { return itemWindowBack(s); }));
        // Time for a repeated call to show itself, if the game were to make one.
        seconds(2);
        EXPECT_EQ(sent("api/shop_item/menu").size(), 1u) << "nothing is repeated";
        // Setting the count to zero here would lose the used skim, as no call has settled it with
        // the server.
        EXPECT_EQ(s.body()->getSpentItems()["skim"], c.spentAfter) << "nothing settled, nothing reset";
        EXPECT_EQ(s.itemShop()->window(), nullptr);
        EXPECT_TRUE(s.isPaused());
        EXPECT_TRUE(popups().empty());
    }
}

TEST_F(StageItemShopTest, AnOfferBeyondTheRubiesAsksToBuyRubiesAndDecliningBringsTheShopBack) {
    holding(2, 0, 3);
    auto& s = play();
    ASSERT_TRUE(openShop(s));
    // The wallet holds 0 + 3 = 3 rubies and the skim costs 5, so the menu marks the offer as
    // beyond the player's means, and a tap on it leads to another question.
    ASSERT_EQ(offer(s, SKIM_OFFER)->commodity().status, "LESS");
    log.clear();
    tapOffer(s, SKIM_OFFER);
    EXPECT_EQ(dialog(), PopupWindow::DECIDE_YES_SMALL);
    // The dialog is of the same kind as the one that confirms a purchase, so the text is what
    // tells the two apart.
    EXPECT_EQ(said(), (std::vector<std::string>{asks(Locales::text("no_token"))}));
    EXPECT_TRUE(s.isLocked());
    EXPECT_DOUBLE_EQ(s.lockDimmer()->brightness(), 1);
    EXPECT_FALSE(s.itemShop()->window()->visible());
    press("buttonNO");
    ASSERT_TRUE(until([&] { return shopReady(s); }));
    EXPECT_TRUE(sent("api/shop_item/buy").empty());
    EXPECT_TRUE(sent("api/payment_android/menu").empty());
    EXPECT_EQ(sent("api/shop_item/menu").size(), 1u) << "nothing was bought: the offers stand";
}

TEST_F(StageItemShopTest, RubiesBoughtThroughTheOfferMakeTheOffersAffordableWhenTheRubyShopCloses) {
    holding(2, 0, 3);
    auto& s = play();
    ASSERT_TRUE(openShop(s));
    tapOffer(s, SKIM_OFFER);
    EXPECT_EQ(dialog(), PopupWindow::DECIDE_YES_SMALL);
    press("buttonYES");
    std::shared_ptr<ShopRubyWindow> rubyShop;
    // The ruby shop is looked for by its own type among the windows of the layer, and is accepted
    // once its tween has ended, so that the back key meets it at rest.
    ASSERT_TRUE(until([&] {
        for (auto& c : MasterViewport::windowLayer->children())
            if (auto w = std::dynamic_pointer_cast<ShopRubyWindow>(c); w && !w->currentTween().isActive()) rubyShop = w;
        return rubyShop != nullptr;
    }));
    // The player buys rubies there (the store's part is the purchase chain's own affair).
    player.update([](auto& p) { p.vmoney = 100; });
    frames(2);
    // The key closes the ruby shop in front and not the item shop beneath it, which has to come
    // back by itself.
    frame->loop.notifyBackKey();
    ASSERT_TRUE(until([&] { return shopReady(s); }));
    const auto menus = sent("api/shop_item/menu");
    ASSERT_EQ(menus.size(), 2u) << "the offers are asked for again once the ruby shop has closed";
    EXPECT_EQ(menus[1]["spend_items"]["ITEM_KASHIWA"], 0);
    EXPECT_EQ(offer(s, SKIM_OFFER)->commodity().status, "CAN_BUY");
    // The 100 rubies bought go into one purse and the 3 held before stay in the other, 103 in all.
    // The client learns of them from the second menu call, which also turns the offer's status to
    // CAN_BUY.
    EXPECT_EQ(userdata->totalToken(), 103);
}

TEST_F(StageItemShopTest, ARubyPurchaseFromTheStatusBarReloadsTheOffersOnlyWhileTheShopIsOpen) {
    auto& s = play();
    ASSERT_TRUE(openShop(s));
    player.update([](auto& p) { p.vmoney = 100; });
    // The event is sent straight from the status bar with true as its data, so no payment has to
    // be played through.
    s.statusBar()->dispatchEventWith(UserPanel::CLOSED_AFTER_PAYMENT, true);
    // Both conditions are needed: the shop is already standing ready when the event is sent, so
    // shopReady alone could be satisfied before the reload has begun.
    ASSERT_TRUE(until([&] { return sent("api/shop_item/menu").size() == 2 && shopReady(s); }));
    // One purse was raised to 100 and the other still holds its 10.
    EXPECT_EQ(userdata->totalToken(), 110);
    pressBackButton(*s.itemShop()->window());
    ASSERT_TRUE(until([&] { return itemWindowBack(s); }));
    s.statusBar()->dispatchEventWith(UserPanel::CLOSED_AFTER_PAYMENT, true);
    // A call that should not be made needs time to reach the server before its absence means
    // anything.
    seconds(1);
    EXPECT_EQ(sent("api/shop_item/menu").size(), 2u) << "a closed shop reloads nothing";
    EXPECT_FALSE(s.isLocked());
}

TEST_F(StageItemShopTest, TheBackButtonAndTheBackKeyCloseTheShopAndTheItemWindowTakesTheKeyAgain) {
    struct Case {
        const char* what;
        std::function<void(RabbitGameScene&)> close;
    };
    const Case cases[] = {
        {"back button",
         [](RabbitGameScene& s) { pressBackButton(*s.itemShop()->window()); }},
        {"back key", [this](RabbitGameScene&) { frame->loop.notifyBackKey(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = play();
        ASSERT_TRUE(openShop(s));
        // Held weakly, so that the test itself does not keep the closed shop alive and the check
        // below tells whether the scene has released it.
        std::weak_ptr<ShopItemWindow> shop = s.itemShop()->window();
        sounds.clear();
        c.close(s);
        // Counted before any frame has run, so the cancel sound has to come with the close itself,
        // and once for either way out. Opening the shop may have made sounds too, which is why the
        // list was emptied first.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), std::string(SystemAssets::SE_SYS_CANCEL)), 1);
        ASSERT_TRUE(until([&] { return itemWindowBack(s); }));
        // The item window can be back while the closed shop is still fading, so a little more time
        // passes before its end is checked.
        seconds(0.5);
        EXPECT_TRUE(shop.expired()) << "the closed shop has gone after its fade";
        EXPECT_TRUE(s.isPaused());
        frames(2);
        frame->loop.notifyBackKey();
        frames(2);
        EXPECT_EQ(s.itemWindowOpen(), nullptr) << "the back key closes the item window again";
        EXPECT_FALSE(s.isPaused());
    }
}

TEST_F(StageItemShopTest, NothingCallsBackAfterTheSceneHasGone) {
    struct Case {
        const char* what;
        std::function<void(RabbitGameScene&)> upTo;  // the shop as far as it got when the scene goes
    };
    // Three moments for the scene to go: with nothing under way, with the menu call just sent, and
    // with the purchase just confirmed. In the last two no frame runs between the press and the
    // shutdown.
    const Case cases[] = {
        {"shop open", [this](RabbitGameScene& s) { ASSERT_TRUE(openShop(s)); }},
        // The scene goes in the same turn as the call leaves: its answer comes to a scene that is gone.
        {"menu in flight",
         [this](RabbitGameScene& s) {
             openItemWindow(s);
             pressShopButton(s);
         }},
        {"purchase in flight",
         [this](RabbitGameScene& s) {
             ASSERT_TRUE(openShop(s));
             tapOffer(s, SKIM_OFFER);
             ASSERT_EQ(dialog(), PopupWindow::DECIDE_YES_SMALL);
             press("buttonYES");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = play();
        c.upTo(s);
        // Opening the question in the purchase case has left a line in the log, so it is emptied
        // here and anything found later was said after the scene had gone.
        log.clear();
        // From here on s refers to a scene that no longer exists and must not be used. The two
        // seconds that follow give the answers still on their way time to arrive.
        AbstractScene::shutdown();
        seconds(2);
        EXPECT_TRUE(MasterViewport::windowLayer->children().empty()) << "no dialog or spinner of a scene that has gone";
        EXPECT_TRUE(said().empty());
    }
}

TEST_F(StageItemShopTest, TheShopAndItsQuestionDrawOverThePausedPlay) {
    auto& s = play();
    ASSERT_TRUE(openShop(s));
    seconds(1);
    auto& g = frame->graphics;
    // The background root is given before the foreground root, so the picture holds the paused
    // play with the shop over it.
    auto shop = snapshot.take({g.bgRoot.get(), g.fgRoot.get()}, "ingame-shop.png");
    // A picture that could not be found is drawn as a placeholder, so a count of zero means that
    // none was missing.
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(shop), 0) << "every picture of the shop is there";
    tapOffer(s, SKIM_OFFER);
    ASSERT_EQ(dialog(), PopupWindow::DECIDE_YES_SMALL);
    auto question = snapshot.take({g.bgRoot.get(), g.fgRoot.get()}, "ingame-shop-confirm.png");
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(question), 0);
    // The shop's list stands where the question is not: it has stepped aside.
    const double x = 357 / 2.0, y = 100;
    // One point is compared, halfway across the 357-wide frame and 100 below its top. It must
    // change between the two pictures, since the shop's list covers it in the first and has
    // stepped aside in the second.
    EXPECT_NE(snapshot.at(shop, x, y), snapshot.at(question, x, y));
}

}  // namespace
