// The friend menu and the friend-ID screen over the sample system group and the local game server,
// each device with its own records folder: the buttons by what the player has, the back roads to
// the map and to the menu, the name asked for before the first ID, the kept ID shown again while
// more than half an hour of it is left, a friend added by the ID another device published, the
// social link through a loopback social network with its question, its cancel and its refusal,
// and the unlink.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/MasterViewport.h"
#include "data/UserData.h"
#include "friend/InvitationID.h"
#include "locales/Locales.h"
#include "net/URLDefines.h"
#include "platform/display/TextField.h"
#include "platform/display/TextInputField.h"
#include "platform/files/Settings.h"
#include "scene/StageSelectScene.h"
#include "scene/TitleScene.h"
#include "scene/friend/FriendExchangeIDScene.h"
#include "scene/friend/FriendScene.h"
#include "scene/friend/FriendListScene.h"
#include "scene/friend/FriendProfileScene.h"
#include "scene/friend/GetIDDialog.h"
#include "scene/friend/InputFriendIDDialog.h"
#include "scene/friend/InputNameDialog.h"
#include "support/friend/FriendScreensRig.h"
#include "support/signin/FakeTwitterServer.h"
#include "support/signin/LinkSchemeRoute.h"
#include "support/signin/ScriptedBrowser.h"
#include "twitter/TwitterRequest.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/window/PopupWindow.h"
#include "ui/window/UIWindow.h"

using namespace rabbit;

namespace {

constexpr const char* KEY = "a1B2c3D4e5F6g7H8i9J0k1L2m";
constexpr const char* SECRET = "Zy9Xw8Vu7Ts6Rq5Po4Nm3Lk2Ji1Hg0FeDcBaZy9Xw8Vu7Ts6Rq";
const FriendReturnRecord kMap = FriendReturnRecord::toMap("AREA1", "A1_S02");

class FriendScenesTest : public ::testing::Test, public testsupport::FriendScreensRig {
protected:
    // The component of the open dialog ("COMPONENTS/DG_DECIDE_N_L", ...), or "" when none came.
    std::string dialogKind() {
        auto w = window();
        return w ? w->getLayout()->componentName() : "";
    }
    // The last message a friend screen said, once its dialog is up.
    std::string said() {
        if (!window()) return "";
        std::string text;
        for (const auto& t : log.texts())
            if (auto at = t.find("] says: "); at != std::string::npos) text = t.substr(at + 8);
        return text;
    }
    std::size_t sent(const std::string& path) const { return local.requestsTo(path); }
    FriendScene* menu(std::shared_ptr<UserData> user, const FriendReturnRecord& record = kMap) {
        AbstractScene::launch(std::make_unique<FriendScene>(std::move(user), record));
        return steps.reach<FriendScene>();
    }
    FriendExchangeIDScene* exchange(std::shared_ptr<UserData> user) {
        AbstractScene::launch(std::make_unique<FriendExchangeIDScene>(std::move(user), kMap));
        return steps.reach<FriendExchangeIDScene>();
    }
    // The social network's keys and origin: the link is offered.
    void offerLink() {
        platform::Settings::set(TwitterRequest::CONSUMER_KEY_SETTING, KEY);
        platform::Settings::set(TwitterRequest::CONSUMER_SECRET_SETTING, SECRET);
        platform::Settings::set(TwitterRequest::API_ORIGIN_SETTING, twitter.origin());
    }

    testsupport::FakeTwitterServer twitter{{KEY, SECRET}};
};

// The profile button only with a name, the unlink button only while linked; the rest always.
TEST_F(FriendScenesTest, TheMenuShowsProfileOnlyWithANameAndUnlinkOnlyWhileLinked) {
    struct Case {
        std::optional<std::string> name, twitter;
        bool profile, unlink;
        const char* picture;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, false, "friend-menu-new-player.png"},
        {"うさぎ", std::nullopt, true, false, nullptr},
        {std::nullopt, "783214", false, true, nullptr},
        {"うさぎ", "783214", true, true, "friend-menu-linked.png"},
    };
    auto user = device("menu");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or("-") + " " + c.twitter.value_or("-"));
        user->setUserName(c.name);
        user->setTwitterID(c.twitter);
        auto* m = menu(user);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->layout()->part("buttonProfile")->visible(), c.profile);
        EXPECT_EQ(m->layout()->part("buttonTwitterDisconnect")->visible(), c.unlink);
        for (const char* always : {"buttonTwitter", "buttonID", "buttonFriendList"})
            EXPECT_TRUE(m->layout()->part(always)->visible()) << always;
        EXPECT_EQ(m->layout()->textField("textTitle")->text(), Locales::text("friend_title"));
        if (c.picture) shot(c.picture);
        AbstractScene::shutdown();
    }
}

// Back (the button or the key) opens the map of the record at its node with no walk; a record
// that names no map leads to the title's area select rather than nowhere. The list and profile
// screens, and the ID screen, lead back to the menu with the record unchanged.
TEST_F(FriendScenesTest, EveryBackRoadLeadsToTheMenuAndTheMenusToTheMapItCameFrom) {
    auto user = device("back");
    for (bool key : {false, true}) {
        auto* m = menu(user);
        ASSERT_NE(m, nullptr);
        if (key) frame->loop.notifyBackKey();
        else steps.tapIn(*frame->graphics.background, *m->backButton());
        ASSERT_TRUE(steps.until([&] { return steps.scene<StageSelectScene>() != nullptr; }, 30)) << (key ? "key" : "button");
        EXPECT_EQ(steps.scene<StageSelectScene>()->start(),
                  (StageSelectScene::StartPosition{"AREA1", "A1_S02", std::nullopt, std::nullopt}));
        AbstractScene::shutdown();
    }
    auto* m = menu(user, FriendReturnRecord{"rabbit::MailBoxScene", "AREA1", "A1_S02"});
    ASSERT_NE(m, nullptr);
    frame->loop.notifyBackKey();
    ASSERT_TRUE(steps.until([&] { return steps.scene<TitleScene>() != nullptr; }, 30));
    AbstractScene::shutdown();

    // The list, then the profile (with a name), each back to the menu with the same record.
    user->setUserName(std::string("うさぎ"));
    for (const char* button : {"buttonFriendList", "buttonProfile"}) {
        SCOPED_TRACE(button);
        m = menu(user);
        ASSERT_NE(m, nullptr);
        tap(*m, button);
        // The screen is up (its first request answered) before the back key.
        const bool list = std::string(button) == "buttonFriendList";
        FriendScreen* shown = list ? static_cast<FriendScreen*>(steps.reach<FriendListScene>())
                                   : static_cast<FriendScreen*>(steps.reach<FriendProfileScene>());
        ASSERT_NE(shown, nullptr);
        if (list) {
            EXPECT_EQ(steps.scene<FriendListScene>()->page(), -1) << "the first page";
        }
        EXPECT_EQ(shown->prevScene(), kMap);
        frame->loop.notifyBackKey();
        ASSERT_NE(steps.reach<FriendScene>(), nullptr);
        EXPECT_EQ(steps.scene<FriendScene>()->prevScene(), kMap);
        AbstractScene::shutdown();
    }
    auto* ids = exchange(user);
    ASSERT_NE(ids, nullptr);
    steps.tapIn(*frame->graphics.background, *ids->backButton());
    ASSERT_NE(steps.reach<FriendScene>(), nullptr);
    EXPECT_EQ(steps.scene<FriendScene>()->prevScene(), kMap);
}

// Without a name the ID button asks for one first: closing the dialog sends nothing and the menu
// stays; a blank name is the server's to refuse, and the menu stays; a name it takes leads
// straight on to the ID screen. With a name the ID screen opens at once, asking nothing.
TEST_F(FriendScenesTest, TheIdButtonAsksForANameFirstAndGoesStraightOnOnceTheServerTakesIt) {
    auto user = device("name");
    auto* m = menu(user);
    ASSERT_NE(m, nullptr);
    tap(*m, "buttonID");
    auto dialog = window<InputNameDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->field()->parent(), nullptr) << "the field stands over the dialog";
    frame->loop.notifyBackKey();  // the dialog is closable by back
    ASSERT_NE(steps.reach<FriendScene>(), nullptr);
    EXPECT_EQ(dialog->field()->parent(), nullptr) << "the field went with the dialog";
    EXPECT_EQ(sent("api/friends/update_profile"), 0u) << "a closed dialog sends nothing";

    tap(*m, "buttonID");
    type<InputNameDialog>("   ");
    shot("friend-name-dialog.png");
    log.clear();
    press("buttonOK");
    EXPECT_EQ(said(), "名前を入力してください") << "the server's own message";
    press("buttonOK");
    ASSERT_NE(steps.reach<FriendScene>(), nullptr) << "the menu stays";
    EXPECT_FALSE(user->userName());

    tap(*m, "buttonID");
    type<InputNameDialog>("うさぎ");
    press("buttonOK");
    auto* ids = steps.reach<FriendExchangeIDScene>();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(user->userName(), "うさぎ");
    EXPECT_EQ(local.server->player(*user->userID())->profile.value("name", ""), "うさぎ");
    EXPECT_EQ(ids->prevScene(), kMap);
    shot("friend-exchange-id.png");
    AbstractScene::shutdown();

    const std::size_t asked = sent("api/friends/update_profile");
    m = menu(user);
    ASSERT_NE(m, nullptr);
    tap(*m, "buttonID");
    ASSERT_NE(steps.reach<FriendExchangeIDScene>(), nullptr);
    EXPECT_EQ(sent("api/friends/update_profile"), asked) << "a player with a name is asked nothing";
}

// The kept ID is shown again while more than half an hour of it is left, its dialog reading the
// minutes and seconds of the last hour; otherwise a new one is asked for and kept.
TEST_F(FriendScenesTest, TheKeptIdIsShownAgainUntilHalfAnHourIsLeft) {
    using namespace std::chrono;
    auto user = device("ids");
    user->setUserName(std::string("うさぎ"));
    auto* ids = exchange(user);
    ASSERT_NE(ids, nullptr);

    // A new run keeps none: the first tap asks.
    ASSERT_FALSE(user->invitationID());
    tap(*ids, "buttonGetID");
    auto dialog = window<GetIDDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(sent("api/friends/publish_id"), 1u);
    ASSERT_TRUE(user->invitationID());
    const std::string published = user->invitationID()->id();
    EXPECT_EQ(dialog->idText()->text(), published);
    EXPECT_EQ(published.size(), 9u);
    shot("friend-get-id.png");
    frame->loop.notifyBackKey();
    seconds(1);
    EXPECT_NE(window<GetIDDialog>(0), nullptr) << "not closable by back";
    press("buttonOK");
    ASSERT_NE(steps.reach<FriendExchangeIDScene>(), nullptr);

    struct Case {
        const char* what;
        minutes age;
        std::chrono::seconds ttl;
        bool asks;
        int minutesShown;  // of the kept ID's dialog
    };
    const Case cases[] = {
        {"80 minutes left: shown again", minutes(100), hours(3), false, 20},
        {"25 minutes left: a new one", minutes(155), hours(3), true, 0},
        {"a life of 30 minutes: a new one at once", minutes(0), minutes(30), true, 0},
        {"just published: shown again", minutes(0), hours(3), false, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto now = InvitationID::Clock::now();
        user->setInvitationID(InvitationID("424242424", now - c.age, static_cast<std::int32_t>(c.ttl.count())));
        const std::size_t before = sent("api/friends/publish_id");
        tap(*steps.scene<FriendExchangeIDScene>(), "buttonGetID");
        dialog = window<GetIDDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(sent("api/friends/publish_id"), before + (c.asks ? 1 : 0));
        if (c.asks) {
            EXPECT_NE(user->invitationID()->id(), "424242424") << "the new one is kept";
            EXPECT_EQ(dialog->idText()->text(), user->invitationID()->id());
        } else {
            EXPECT_EQ(dialog->idText()->text(), "424242424");
            EXPECT_EQ(dialog->getLayout()->textField("textDescription")->text().find(Locales::text("publish_id_text", c.minutesShown, "").substr(0, 10)),
                      0u)
                << dialog->getLayout()->textField("textDescription")->text();
        }
        press("buttonClose");
        ASSERT_NE(steps.reach<FriendExchangeIDScene>(), nullptr);
    }
}

// A friend is added by the ID another device published: a wrong ID is the server's to refuse and
// the screen stays; a closed dialog sends nothing; the right one says so and opens the list, and
// both players then hold the other.
TEST_F(FriendScenesTest, AFriendIsAddedByTheIdAnotherDevicePublished) {
    auto a = device("a");
    ASSERT_EQ(settle(a->friends_update_profile("うさぎA")).value("result_code", -1), 0);
    const std::string id = settle(a->friends_publish_id()).value("friend_temp_id", "");
    ASSERT_EQ(id.size(), 9u);
    auto b = device("b");
    b->setUserName(std::string("かめB"));
    auto* ids = exchange(b);
    ASSERT_NE(ids, nullptr);

    tap(*ids, "buttonSetID");
    ASSERT_NE(window<InputFriendIDDialog>(), nullptr);
    EXPECT_FALSE(window<InputFriendIDDialog>()->getLayout()->button("buttonOK")->enabled());
    press("buttonClose");
    ASSERT_NE(steps.reach<FriendExchangeIDScene>(), nullptr);
    EXPECT_EQ(sent("api/friends/add_friend"), 0u);

    tap(*ids, "buttonSetID");
    type<InputFriendIDDialog>(id == "000000001" ? "000000002" : "000000001");
    log.clear();
    press("buttonOK");
    EXPECT_EQ(said(), "フレンドIDが見つかりません");
    press("buttonOK");
    ASSERT_NE(steps.reach<FriendExchangeIDScene>(), nullptr) << "the screen stays";

    tap(*ids, "buttonSetID");
    type<InputFriendIDDialog>(id + "7");  // a tenth digit is not taken
    EXPECT_EQ(window<InputFriendIDDialog>()->oneTimeID(), id);
    shot("friend-input-id.png");
    log.clear();
    press("buttonOK");
    EXPECT_EQ(said(), Locales::text("add_friend_success"));
    press("buttonOK");
    ASSERT_NE(steps.reach<FriendListScene>(), nullptr);
    EXPECT_EQ(steps.scene<FriendListScene>()->page(), -1) << "the first page";
    EXPECT_EQ(steps.scene<FriendListScene>()->prevScene(), kMap);
    EXPECT_EQ(local.server->player(*a->userID())->friends, std::vector<std::string>{*b->userID()});
    EXPECT_EQ(local.server->player(*b->userID())->friends, std::vector<std::string>{*a->userID()});
}

// The social link: without the application's keys it says it is not available and opens no
// browser; declining the question opens none either; a tap while the browser is out cancels with
// the road's text and registers nothing; an allowed sign-in registers the account and its mutual
// followers, says so and opens the list. The unlink asks first, and after it the unlink button is
// gone while the menu stays.
TEST_F(FriendScenesTest, TheSocialLinkRegistersTheAccountAndTheUnlinkDropsIt) {
    testsupport::LinkSchemeRoute link{frame->loop};
    testsupport::ScriptedBrowser::Installed browser;
    auto user = device("link");
    auto* m = menu(user);
    ASSERT_NE(m, nullptr);

    log.clear();
    tap(*m, "buttonTwitter");
    EXPECT_EQ(said(), Locales::text("twitter_not_available"));
    press("buttonOK");
    EXPECT_TRUE(browser->opened().empty());

    offerLink();
    for (bool byKey : {false, true}) {
        ASSERT_NE(steps.reach<FriendScene>(), nullptr);
        tap(*m, "buttonTwitter");
        EXPECT_EQ(dialogKind(), FriendScene::LINK_QUESTION);
        if (byKey) {
            frame->loop.notifyBackKey();  // the question is closable by back
            seconds(1);
        } else {
            shot("friend-link-question.png");
            press("buttonNO");
        }
    }
    ASSERT_NE(steps.reach<FriendScene>(), nullptr);
    EXPECT_TRUE(browser->opened().empty()) << "declined: no browser";

    // Out in the browser, a tap on the game's screen cancels.
    tap(*m, "buttonTwitter");
    log.clear();
    press("buttonYES");
    ASSERT_TRUE(steps.until([&] { return !browser->opened().empty(); }, 600));
    frame->loop.notifyTouch({0, platform::RuntimeEvents::TouchPhase::Began, 100, 100});
    EXPECT_EQ(said(), Locales::text("twitter_auth_fail", TwitterRequest::OAUTH_CANCELLED));
    press("buttonOK");
    EXPECT_EQ(sent("api/friends/register"), 0u) << "a cancelled sign-in registers nothing";

    // Allowed: the account and its mutual followers are registered.
    auto other = device("follower");
    ASSERT_EQ(settle(other->friends_register({}, std::string("かめ"), std::string("555"), std::nullopt, std::nullopt))
                  .value("result_code", -1),
              0);
    twitter.setFriendPages({{"555", "556"}});
    twitter.setFollowerPages({{"556", "555", "557"}});
    browser->setScript([&link](const std::string& url) { link.open(testsupport::ScriptedBrowser::follow(url)); });
    ASSERT_NE(steps.reach<FriendScene>(), nullptr);
    tap(*m, "buttonTwitter");
    log.clear();
    press("buttonYES");
    EXPECT_EQ(said(), Locales::text("twitter_auth_success"));
    EXPECT_EQ(sent("api/friends/register"), 2u);
    EXPECT_EQ(user->twitterID(), "783214");
    EXPECT_EQ(user->userName(), "Usagi");
    EXPECT_EQ(user->profileImageURL(), "https://pbs.example.com/profile_images/42/usagi_bigger.png");
    const auto stored = local.server->player(*user->userID());
    EXPECT_EQ(stored->friends, (std::vector<std::string>{*other->userID(), "556"})) << "the mutual followers in followed order";
    press("buttonOK");
    ASSERT_NE(steps.reach<FriendListScene>(), nullptr);
    EXPECT_EQ(steps.scene<FriendListScene>()->page(), -1) << "the first page";
    AbstractScene::shutdown();

    // The unlink: its quit sends nothing; OK drops the account and hides the button in place.
    m = menu(user);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->layout()->part("buttonTwitterDisconnect")->visible());
    tap(*m, "buttonTwitterDisconnect");
    EXPECT_EQ(dialogKind(), FriendScene::UNLINK_QUESTION);
    frame->loop.notifyBackKey();
    seconds(1);
    EXPECT_NE(window(0), nullptr) << "not closable by back";
    press("buttonYAMERU");
    ASSERT_NE(steps.reach<FriendScene>(), nullptr);
    EXPECT_EQ(sent("api/friends/dissolve"), 0u);
    tap(*m, "buttonTwitterDisconnect");
    log.clear();
    press("buttonOK");
    EXPECT_EQ(said(), Locales::text("twitter_dissolve_success"));
    press("buttonOK");
    ASSERT_EQ(steps.reach<FriendScene>(), m) << "the menu stays";
    EXPECT_FALSE(user->twitterID());
    EXPECT_FALSE(m->layout()->part("buttonTwitterDisconnect")->visible());
    EXPECT_TRUE(m->layout()->part("buttonProfile")->visible()) << "the name from the network stays";
    EXPECT_FALSE(local.server->player(*user->userID())->profile.contains("twitter_id"));
}

}  // namespace
