// The friend list and the profile over the sample system group and the local game server, with
// players befriended through one-time ids: the empty list, one page, pages of five with Prev and
// Next, a removal asked first and the page loaded again, the rows' cut names and missing members,
// a failed request leading out, a list whose rows cannot be read, and the profile's texts and its
// name change. The tests write pictures of the list and the profile.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/AssetProvider.h"
#include "assets/ProfileImageAssets.h"
#include "assets/ProfileImageLoader.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "data/UserData.h"
#include "friend/FriendRow.h"
#include "locales/Locales.h"
#include "net/RemoteRequest.h"
#include "net/URLDefines.h"
#include "platform/crypto/Uuid.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/display/TextInputField.h"
#include "platform/files/Settings.h"
#include "platform/http/HttpClient.h"
#include "scene/friend/FriendScene.h"
#include "scene/friend/FriendListCellController.h"
#include "scene/friend/FriendListController.h"
#include "scene/friend/FriendListScene.h"
#include "scene/friend/FriendProfileScene.h"
#include "scene/friend/InputNameDialog.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"
#include "support/e2e/LocalPlay.h"
#include "support/frame/SceneSteps.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/gameserver/LoopbackGameServer.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "support/kit/TouchStage.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/window/UIWindow.h"
#include "utils/compress.h"
#include "utils/encryptPostData.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

const std::filesystem::path kContent = std::filesystem::path(RABBIT_CONTENT_DIR) / AssetProvider::ASSETS_PATH;
const FriendReturnRecord kMap = FriendReturnRecord::toMap("AREA1", "s1");

class FriendListScenesTest : public ::testing::Test {
protected:
    FriendListScenesTest() {
        platform::Settings::set("GAME_SERVER_ORIGIN", local.server->origin());
        RemoteRequest::setHttpClient(client.get());
        // The boot screen the application starts with would ask the sample asset server for its
        // group while the players sign up; these screens need none of it.
        AbstractScene::shutdown();
    }
    ~FriendListScenesTest() override {
        AbstractScene::shutdown();
        RemoteRequest::setHttpClient(nullptr);
    }

    template <class T> T settle(const platform::Promise<T>& p) {
        until([&] { return !p.isPending(); });
        if (!p.isFulfilled()) {
            ADD_FAILURE() << "the call failed: " << (p.isRejected() ? p.error().message() : "pending");
            return T();
        }
        return p.value();
    }
    // A device of its own, signed up as the game's first start does, with a profile name.
    std::shared_ptr<UserData> player(const std::optional<std::string>& name) {
        auto user = std::make_shared<UserData>();
        const std::string uuid = platform::Uuid::v4();
        const Json answer = settle(RemoteRequest::getAPI(
            URLDefines::SIGNUP(), {{"uuid", encryptPostData(uuid, AppInfo::API_SECRET_KEY())},
                                   {"device_name", "test"}, {"graphics_name", "gl"}, {"os_version", "1"}}));
        user->setUuid(uuid);
        user->setUserID(answer.value("user_id", ""));
        user->setSystem(answer.value("system", ""));
        user->setTreeRevision(3);
        if (name) {
            EXPECT_EQ(settle(user->friends_update_profile(*name))["result_code"], 0);
        }
        return user;
    }
    // `other` adds `me` by a one-time id `me` published.
    void befriend(UserData& me, UserData& other) {
        const std::string id = settle(me.friends_publish_id()).value("friend_temp_id", "");
        ASSERT_EQ(settle(other.friends_add_friend(id))["result_code"], 0);
    }

    template <class S> S* scene() const { return dynamic_cast<S*>(AbstractScene::current()); }
    template <class S> S* reach(int frameLimit = 3000) {
        until([&] { return scene<S>() != nullptr && !scene<S>()->isLocked(); }, frameLimit);
        return scene<S>();
    }
    // The list page `page` of `user`, once its answer has come.
    FriendListScene* openList(std::shared_ptr<UserData> user, int page) {
        AbstractScene::launch(std::make_unique<FriendListScene>(user, page, kMap));
        auto* s = reach<FriendListScene>();
        EXPECT_NE(s, nullptr);
        if (s) {
            EXPECT_TRUE(until([&] { return s->list() || s->noFriendsText(); })) << "the page came";
            // The rows in view are built by the list's next update.
            until([&] { return !s->list() || s->list()->getCells().empty() || s->list()->getCells()[0]->view(); });
        }
        return s;
    }
    bool until(const std::function<bool()>& pred, int frameLimit = 3000) { return steps.until(pred, frameLimit); }
    // A tap on a screen's own part (the background tree) or on a dialog (the foreground tree).
    static void tapIn(platform::DisplayTree& root, const platform::DisplayObject& object) {
        testsupport::SceneSteps::tapIn(root, object);
    }
    void tap(FriendScreen& s, const std::string& button) { tapIn(*frame->graphics.background, *s.layout()->button(button)); }
    bool shown(FriendScreen& s, const std::string& part) { return s.layout()->part(part)->visible(); }
    // The window shown now (not closing), once it has dropped in.
    std::shared_ptr<UIWindow> openWindow() {
        std::shared_ptr<UIWindow> open;
        until([&] {
            open.reset();
            for (const auto& c : MasterViewport::windowLayer->children())
                if (auto w = std::dynamic_pointer_cast<UIWindow>(c); w && !w->isClosing() && !w->currentTween().isActive())
                    open = w;
            return open != nullptr;
        });
        return open;
    }
    // The last text a screen said or asked, once its dialog is up.
    std::string dialogText() {
        if (!openWindow()) return "";
        std::string text;
        for (const auto& t : log.texts())
            for (const char* mark : {"] says: ", "] asks: "})
                if (auto at = t.find(mark); at != std::string::npos) text = t.substr(at + std::string(mark).size());
        return text;
    }
    // A tap on a button of the open dialog, which then closes.
    void press(const std::string& button) {
        auto w = openWindow();
        ASSERT_NE(w, nullptr) << "no dialog";
        auto b = std::dynamic_pointer_cast<SpriteButton>(w->getLayout()->getChildByName(button));
        ASSERT_NE(b, nullptr) << button;
        tapIn(*frame->graphics.foreground, *b);
        ASSERT_TRUE(until([&] { return w->isClosing(); })) << button << " closes the dialog";
    }
    std::size_t sent(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : local.server->requests())
            if (r.path == path) ++n;
        return n;
    }
    std::vector<FriendListCellController*> rows(FriendListScene& s) {
        std::vector<FriendListCellController*> out;
        if (!s.list()) return out;
        for (const auto& c : s.list()->getCells()) out.push_back(dynamic_cast<FriendListCellController*>(c.get()));
        return out;
    }
    std::string textOf(DesignedSprite& layout, const std::string& field) { return layout.textField(field)->text(); }
    platform::BitmapData shot(const std::string& name) {
        frame->loop.advance(1000);
        auto& g = frame->graphics;
        auto picture = snapshot.take({g.bgRoot.get(), g.fgRoot.get()}, name);
        EXPECT_EQ(testsupport::Snapshot::placeholderPixels(picture), 0) << name << ": every picture is there";
        return picture;
    }

    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 357, 640), 1};
    std::unique_ptr<testsupport::FrameFixture> frame = std::make_unique<testsupport::FrameFixture>(357, 640);
    testsupport::SceneSteps steps{*frame};
    testsupport::SampleSystemGroup group{[] {
        std::vector<std::string> ids = testsupport::SampleSystemGroup::kitAssets();
        ids.push_back("SHEET_FRIEND_LIST");
        return ids;
    }()};
    testsupport::LocalPlay local{kContent};
    std::unique_ptr<platform::HttpClient> client =
        std::make_unique<platform::HttpClient>(frame->loop, platform::HttpClient::Options{.caFile = local.server->caFile()});
    testsupport::LogRecorder log;
};

// A player without friends: the no-friends text, neither Prev nor Next, and the back key leads
// to the friend menu with the map's record.
TEST_F(FriendListScenesTest, AnEmptyListSaysSoAndBackLeadsToTheMenu) {
    auto me = player("うさぎ");
    auto* list = openList(me, -1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->list(), nullptr);
    ASSERT_NE(list->noFriendsText(), nullptr);
    EXPECT_FALSE(shown(*list, "buttonPrev"));
    EXPECT_FALSE(shown(*list, "buttonNext"));
    EXPECT_EQ(sent("api/friends/get_list"), 1u);
    // Its centre on the view's centre.
    const AppInfo::View view = AppInfo::view();
    EXPECT_NEAR(list->noFriendsText()->x(), view.x + view.width / 2, 1);
    EXPECT_NEAR(list->noFriendsText()->y(), view.y + view.height / 2, 1);
    EXPECT_NEAR(list->noFriendsText()->pivotX(), list->noFriendsText()->width() / 2, 1);
    shot("friend-list-empty.png");

    frame->loop.notifyBackKey();
    auto* menu = reach<FriendScene>(200);
    ASSERT_NE(menu, nullptr) << "back leads to the friend menu";
    EXPECT_EQ(menu->prevScene(), kMap);
}

// One page: rows in the server's order with each friend's current name, cut with ".." when wider
// than its field; no screen name hides its field.
TEST_F(FriendListScenesTest, OnePageShowsEachFriendCutToItsField) {
    auto me = player("うさぎ");
    auto kame = player("かめ");
    auto longName = player("とてもとてもながいなまえのうさぎです");
    auto newcomer = player(std::nullopt);
    for (auto* other : {kame.get(), longName.get(), newcomer.get()}) befriend(*me, *other);
    ASSERT_EQ(settle(kame->friends_register({}, std::string("かめ"), std::string("77"), std::string("kame_tw"), std::string("na")))
                  ["result_code"], 0);
    auto* list = openList(me, -1);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->list(), nullptr);
    EXPECT_EQ(list->noFriendsText(), nullptr);
    EXPECT_FALSE(shown(*list, "buttonPrev"));
    EXPECT_FALSE(shown(*list, "buttonNext"));
    auto cells = rows(*list);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->row().user_id, *kame->userID());
    EXPECT_EQ(cells[1]->row().user_id, *longName->userID());
    EXPECT_EQ(cells[2]->row().user_id, *newcomer->userID());
    for (auto* c : cells) ASSERT_NE(c->rowView(), nullptr) << "all three rows are in view";
    EXPECT_EQ(textOf(*cells[0]->rowView(), "textName"), "かめ");
    EXPECT_EQ(textOf(*cells[0]->rowView(), "textTwitterID"), "kame_tw");
    EXPECT_TRUE(cells[0]->rowView()->part("textTwitterID")->visible());
    const std::string cut = textOf(*cells[1]->rowView(), "textName");
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut.substr(cut.size() - 2), "..") << cut;
    EXPECT_EQ(std::string("とてもとてもながいなまえのうさぎです").rfind(cut.substr(0, cut.size() - 2), 0), 0u) << cut;
    EXPECT_FALSE(cells[1]->rowView()->part("textTwitterID")->visible()) << "no screen name: hidden";
    EXPECT_EQ(textOf(*cells[2]->rowView(), "textName"), "うさぎ") << "a new player's name as the server gives it";
    // Rows stack 166 apart; every row shows a picture (the default one for "na" and none).
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_NEAR(cells[i]->rowView()->y() - cells[0]->rowView()->y(), 166.0 * static_cast<double>(i), 0.01);
        ASSERT_NE(cells[i]->picture(), nullptr);
        EXPECT_GT(cells[i]->picture()->numChildren(), 0) << "a picture is shown";
        EXPECT_EQ(cells[i]->picture()->iconSize(), ProfileImageLoader::DEFAULT_ICON_SIZE);
    }
    shot("friend-list-one-page.png");
}

// Six friends: the first page (-1) has five rows and Next; Next opens page 2 with the sixth, Prev
// and no Next; Prev from there opens page 1, which shows no Prev. Every page is a new request.
TEST_F(FriendListScenesTest, SixFriendsMakeTwoPagesWithPrevAndNext) {
    auto me = player("うさぎ");
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) {
        auto other = player("ともだち" + std::to_string(i + 1));
        befriend(*me, *other);
        ids.push_back(*other->userID());
    }
    auto* first = openList(me, -1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rows(*first).size(), 5u);
    EXPECT_FALSE(shown(*first, "buttonPrev"));
    EXPECT_TRUE(shown(*first, "buttonNext"));
    shot("friend-list-page1-of-2.png");
    tap(*first, "buttonNext");
    EXPECT_TRUE(until([&] { return scene<FriendListScene>() && scene<FriendListScene>()->page() == 2; }));
    auto* second = reach<FriendListScene>();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(until([&] { return second->list() != nullptr; }));
    ASSERT_EQ(rows(*second).size(), 1u);
    EXPECT_EQ(rows(*second)[0]->row().user_id, ids[5]);
    EXPECT_TRUE(shown(*second, "buttonPrev")) << "page 2 is neither -1 nor 1";
    EXPECT_FALSE(shown(*second, "buttonNext"));
    EXPECT_EQ(second->prevScene(), kMap) << "the record goes along unchanged";
    shot("friend-list-page2-of-2.png");
    tap(*second, "buttonPrev");
    EXPECT_TRUE(until([&] { return scene<FriendListScene>() && scene<FriendListScene>()->page() == 1; }));
    auto* back = reach<FriendListScene>();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(until([&] { return back->list() != nullptr; }));
    EXPECT_FALSE(shown(*back, "buttonPrev")) << "page 1 is the first page";
    EXPECT_TRUE(shown(*back, "buttonNext"));
    EXPECT_EQ(rows(*back).size(), 5u);
    EXPECT_EQ(sent("api/friends/get_list"), 3u);

    // Exactly five friends make one page: no Next.
    ASSERT_EQ(settle(me->friends_bye({ids[5]}))["result_code"], 0);
    auto* five = openList(me, -1);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(rows(*five).size(), 5u);
    EXPECT_FALSE(shown(*five, "buttonNext"));
}

// A removal asks with the friend's name first: declining (quit, close or the back key) sends
// nothing; OK removes the friend on both sides, says so, and loads the same page again, which for
// the only friend of page 2 is empty and still has its Prev.
TEST_F(FriendListScenesTest, ARemovalAsksFirstAndLoadsThePageAgain) {
    auto me = player("うさぎ");
    std::vector<std::shared_ptr<UserData>> friends;
    for (int i = 0; i < 6; ++i) {
        friends.push_back(player("ともだち" + std::to_string(i + 1)));
        befriend(*me, *friends.back());
    }
    auto* page = openList(me, 2);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(rows(*page).size(), 1u);
    auto deleteButton = [&] { return rows(*scene<FriendListScene>())[0]->rowView()->button("buttonDelete"); };
    for (const char* decline : {"buttonYAMERU", "buttonClose", "back key"}) {
        SCOPED_TRACE(decline);
        tapIn(*frame->graphics.background, *deleteButton());
        EXPECT_EQ(dialogText(), Locales::text("friend_list_delete_confirm", "ともだち6"));
        if (std::string(decline) == "back key") {
            auto w = openWindow();
            frame->loop.notifyBackKey();
            ASSERT_TRUE(until([&] { return w->isClosing(); })) << "the back key closes the question";
        } else {
            press(decline);
        }
        ASSERT_NE(reach<FriendListScene>(), nullptr);
        EXPECT_EQ(sent("api/friends/bye"), 0u);
    }
    tapIn(*frame->graphics.background, *deleteButton());
    ASSERT_FALSE(dialogText().empty());
    shot("friend-list-remove-question.png");
    press("buttonOK");
    EXPECT_EQ(dialogText(), Locales::text("friend_list_delete_success"));
    EXPECT_EQ(sent("api/friends/bye"), 1u);
    press("buttonOK");
    ASSERT_TRUE(until([&] { return scene<FriendListScene>() && scene<FriendListScene>() != page; })) << "a new page";
    auto* again = reach<FriendListScene>();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(until([&] { return again->noFriendsText() != nullptr; }));
    EXPECT_EQ(again->page(), 2);
    EXPECT_TRUE(shown(*again, "buttonPrev"));
    EXPECT_FALSE(shown(*again, "buttonNext"));
    EXPECT_EQ(settle(friends[5]->friends_get_list(-1))["friends"], 0) << "the friendship ended on both sides";
    EXPECT_EQ(settle(me->friends_get_list(-1))["friends"], 5);
}

// A list request that fails says so with its error number and, once the message is closed, leads
// back to the friend menu.
TEST_F(FriendListScenesTest, AFailedListRequestLeadsOutAfterItsMessage) {
    auto me = player("うさぎ");
    local.server->breakNext(rabbitserver::GameProtocol::Fault::Close);
    AbstractScene::launch(std::make_unique<FriendListScene>(me, -1, kMap));
    const std::string said = dialogText();
    const std::string failure = Locales::text("connect_failure", 0);
    EXPECT_EQ(said.substr(0, failure.find("Error")), failure.substr(0, failure.find("Error"))) << said;
    ASSERT_NE(scene<FriendListScene>(), nullptr) << "the message comes first";
    EXPECT_EQ(scene<FriendListScene>()->list(), nullptr);
    press("buttonOK");
    ASSERT_NE(reach<FriendScene>(200), nullptr);
    EXPECT_EQ(scene<FriendScene>()->prevScene(), kMap);
}

// A list answer whose rows cannot be read (a bomb, not deflate, not a list, a row without its id)
// ends the loading with a message saying why; the page stays without rows and can be left.
TEST_F(FriendListScenesTest, RowsThatCannotBeReadAreSaidAndThePageCanBeLeft) {
    testsupport::LoopbackGameServer fake;
    client = std::make_unique<platform::HttpClient>(frame->loop,
                                                    platform::HttpClient::Options{.caFile = fake.caFile()});
    RemoteRequest::setHttpClient(client.get());
    platform::Settings::set("GAME_SERVER_ORIGIN", fake.origin());
    auto me = std::make_shared<UserData>();
    me->setUuid(platform::Uuid::v4());
    me->setUserID(std::string("1000001"));
    me->setSystem(std::string("sys"));
    fake.game().registerDevice("1000001", *me->uuid());
    const std::string LIST_PATH = "api/friends/get_list";
    const std::string bomb = compress("[" + std::string(FriendRow::MAX_INFLATED_BYTES + 10, ' ') + "]");
    struct Case {
        const char* name;
        Json data;
        const char* said;  // a part of the message shown
    };
    const Case cases[] = {
        {"a bomb", bomb, "cannot be read"},
        {"no deflate", "bm90IGRlZmxhdGU=", "cannot be read"},
        {"an object", compress(R"({"user_id":"1"})"), "not a list"},
        {"a row without its id", compress(R"([{"name":"a"}])"), "user_id"},
        {"a number", 12, "not a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        fake.game().answer(LIST_PATH, {{"result_code", 0}, {"friends", 1}, {"data", c.data}});
        AbstractScene::launch(std::make_unique<FriendListScene>(me, -1, kMap));
        ASSERT_NE(openWindow(), nullptr) << "the error is shown";
        std::string shownError;
        for (const auto& t : log.texts())
            if (t.rfind("[AbstractScene] ", 0) == 0) shownError = t;
        EXPECT_NE(shownError.find(c.said), std::string::npos) << shownError;
        EXPECT_NE(scene<FriendListScene>(), nullptr);
        EXPECT_EQ(scene<FriendListScene>()->list(), nullptr);
        EXPECT_EQ(scene<FriendListScene>()->noFriendsText(), nullptr);
        press("buttonOK");
        auto* s = reach<FriendListScene>();
        ASSERT_NE(s, nullptr) << "the page stays";
        EXPECT_FALSE(s->isLocked());
        AbstractScene::shutdown();
    }
    // A row with nothing but its id: an empty name, no screen name, the default picture.
    fake.game().answer(LIST_PATH, {{"result_code", 0}, {"friends", 1}, {"data", compress(R"([{"user_id":"9"}])")}});
    auto* bare = openList(me, -1);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(rows(*bare).size(), 1u);
    ASSERT_NE(rows(*bare)[0]->rowView(), nullptr);
    EXPECT_EQ(textOf(*rows(*bare)[0]->rowView(), "textName"), "");
    EXPECT_FALSE(rows(*bare)[0]->rowView()->part("textTwitterID")->visible());
    EXPECT_FALSE(rows(*bare)[0]->picture()->entry()) << "no address: the default picture, nothing loaded";
    AbstractScene::shutdown();

    // A refusal: its message, and the page without rows nor the no-friends text.
    fake.game().answer(LIST_PATH, {{"result_code", 9003}, {"result_message", "だめです"}});
    AbstractScene::launch(std::make_unique<FriendListScene>(me, -1, kMap));
    EXPECT_EQ(dialogText(), "だめです");
    press("buttonOK");
    auto* s = reach<FriendListScene>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->list(), nullptr);
    EXPECT_EQ(s->noFriendsText(), nullptr);
}

}  // namespace

namespace {

class FriendProfileSceneTest : public FriendListScenesTest {
protected:
    FriendProfileScene* openProfile(std::shared_ptr<UserData> user) {
        AbstractScene::launch(std::make_unique<FriendProfileScene>(user, kMap));
        until([&] { return scene<FriendProfileScene>() && scene<FriendProfileScene>()->picture(); });
        return reach<FriendProfileScene>();
    }
    std::shared_ptr<InputNameDialog> nameDialog() {
        auto w = openWindow();
        return std::dynamic_pointer_cast<InputNameDialog>(w);
    }
};

}  // namespace

// What the profile's fields keep of a text: all of it up to 260 units; beyond, characters come
// off its end (never half a character) until it fits, and "..." follows.
TEST_F(FriendProfileSceneTest, ProfileTextsAreCutTo260UnitsAndEndInDots) {
    struct Case {
        std::string text;
        bool cut;
    };
    const Case cases[] = {
        {"", false},
        {"うさぎ", false},
        {"Rabbit", false},
        {"とてもとてもながいなまえのうさぎです", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::TextField field(200, 50);
        field.setFontSize(34);
        FriendProfileScene::cutToWidth(field, c.text, FriendProfileScene::TEXTFIELD_MAX_WIDTH);
        const std::string shown = field.text();
        if (!c.cut) {
            EXPECT_EQ(shown, c.text);
            EXPECT_LE(field.fieldWidth(), FriendProfileScene::TEXTFIELD_MAX_WIDTH);
            continue;
        }
        ASSERT_GT(shown.size(), 3u);
        ASSERT_EQ(shown.substr(shown.size() - 3), "...");
        const std::string kept = shown.substr(0, shown.size() - 3);
        EXPECT_EQ(c.text.rfind(kept, 0), 0u) << "the start of the text";
        field.setText(kept);
        EXPECT_LE(field.fieldWidth(), FriendProfileScene::TEXTFIELD_MAX_WIDTH) << "what is kept fits";
        // One more character would not.
        const std::string next = c.text.substr(0, kept.size() + (static_cast<unsigned char>(c.text[kept.size()]) < 0x80 ? 1 : 3));
        field.setText(next);
        EXPECT_GT(field.fieldWidth(), FriendProfileScene::TEXTFIELD_MAX_WIDTH);
    }
}

// An unlinked player: the name, the note that no network is linked, the description and the
// default picture; the change button opens the name dialog with the name, closing it sends
// nothing, and a new name confirmed goes to the server, is shown and is said to be saved. The
// native field goes once the dialog has closed.
TEST_F(FriendProfileSceneTest, AnUnlinkedPlayerChangesTheName) {
    auto me = player("うさぎのなまえはとてもながいのです");
    auto* profile = openProfile(me);
    ASSERT_NE(profile, nullptr);
    auto& layout = *profile->layout();
    const std::string name = textOf(layout, "textName");
    ASSERT_GT(name.size(), 3u);
    EXPECT_EQ(name.substr(name.size() - 3), "...") << name;
    // The note is cut like a screen name.
    const std::string note = textOf(layout, "textTwitterID");
    const std::string full = Locales::text("profile_not_link_twitter");
    EXPECT_TRUE(note == full || (note.size() > 3 && note.substr(note.size() - 3) == "..." &&
                                 full.rfind(note.substr(0, note.size() - 3), 0) == 0))
        << note;
    EXPECT_EQ(textOf(layout, "textDescription"), Locales::text("friend_description"));
    EXPECT_EQ(textOf(layout, "textTitle"), Locales::text("profile_title"));
    EXPECT_EQ(profile->picture()->iconSize(), FriendProfileScene::ICON_SIZE);
    EXPECT_GT(profile->picture()->numChildren(), 0);
    shot("friend-profile.png");

    tap(*profile, "buttonChange");
    auto dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->userName(), "うさぎのなまえはとてもながいのです") << "the dialog starts from the name";
    frame->loop.notifyBackKey();
    ASSERT_TRUE(until([&] { return dialog->isClosing(); }));
    ASSERT_NE(reach<FriendProfileScene>(), nullptr);
    EXPECT_EQ(profile->getNativeContainer().numChildren(), 0) << "the field went with the dialog";
    EXPECT_EQ(sent("api/friends/update_profile"), 1u) << "only the sign-up's naming";

    tap(*profile, "buttonChange");
    dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    until([&] { return profile->getNativeContainer().numChildren() > 0; });
    dialog->field()->setFocus();
    dialog->field()->setText("");
    dialog->field()->insertText("かめ");
    dialog->field()->clearFocus();
    shot("friend-profile-name-dialog.png");
    press("buttonOK");
    EXPECT_EQ(dialogText(), Locales::text("profile_update_profile_success"));
    EXPECT_EQ(sent("api/friends/update_profile"), 2u);
    EXPECT_EQ(textOf(layout, "textName"), "かめ");
    EXPECT_EQ(me->userName(), "かめ");
    EXPECT_EQ(local.server->player(*me->userID())->profile["name"], "かめ");
    EXPECT_EQ(profile->getNativeContainer().numChildren(), 0);
    press("buttonOK");
    ASSERT_NE(reach<FriendProfileScene>(), nullptr);

    // A refused name: the server's message, the name shown as before.
    tap(*profile, "buttonChange");
    dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setFocus();
    dialog->field()->setText("");
    dialog->field()->insertText("   ");
    dialog->field()->clearFocus();
    press("buttonOK");
    EXPECT_EQ(dialogText(), "名前を入力してください");
    EXPECT_EQ(textOf(layout, "textName"), "かめ");
    press("buttonOK");

    tapIn(*frame->graphics.background, *profile->backButton());
    auto* menu = reach<FriendScene>(200);
    ASSERT_NE(menu, nullptr) << "back leads to the friend menu";
    EXPECT_EQ(menu->prevScene(), kMap);
}

// A linked player: the screen name in place of the note, and the change button only says that a
// linked name cannot be changed here.
TEST_F(FriendProfileSceneTest, ALinkedPlayersNameIsNotChangedHere) {
    auto me = player(std::nullopt);
    ASSERT_EQ(settle(me->friends_register({}, std::string("ねこ"), std::string("77"), std::string("neko_tw"), std::string("na")))
                  ["result_code"], 0);
    ASSERT_TRUE(me->twitterID());
    auto* profile = openProfile(me);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(textOf(*profile->layout(), "textName"), "ねこ");
    EXPECT_EQ(textOf(*profile->layout(), "textTwitterID"), "neko_tw");
    shot("friend-profile-linked.png");
    tap(*profile, "buttonChange");
    EXPECT_EQ(dialogText(), Locales::text("profile_already_auth"));
    EXPECT_EQ(nameDialog(), nullptr) << "no name dialog";
    frame->loop.notifyBackKey();
    EXPECT_NE(scene<FriendProfileScene>(), nullptr) << "the message is not closed by the back key";
    press("buttonOK");
    ASSERT_NE(reach<FriendProfileScene>(), nullptr);
    EXPECT_EQ(sent("api/friends/update_profile"), 0u);
}
