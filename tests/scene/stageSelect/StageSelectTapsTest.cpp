// The map's node taps on the sample content and a loopback game server that keeps the player by
// the local server's rules and the sample stage tree: presents (given, opened on their button and
// told; a full stock told by the goods' kind), gates (short of stars or opened), story movies (the
// call once, the skip from the movie's first second, the replay, the movie of an unseen story
// node before the map), the links to the neighbouring areas, the coming-soon node, and what a
// refused or failed call leaves on the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "animation/controller/NormalController.h"
#include "assets/AnimationMovieAssets.h"
#include "assets/AssetProvider.h"
#include "assets/Assets.h"
#include "assets/GameAssets.h"
#include "assets/StageSelectAssets.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/MasterViewport.h"
#include "data/EventNodeRecordData.h"
#include "data/GameNodeRecordData.h"
#include "data/GiftNodeRecordData.h"
#include "data/GoodsKind.h"
#include "data/LockNodeRecordData.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "media/MusicPlayer.h"
#include "media/SoundPlayer.h"
#include "net/RemoteRequest.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Image.h"
#include "platform/runtime/RuntimeEvents.h"
#include "platform/http/HttpClient.h"
#include "platform/timeline/TimelineClip.h"
#include "scene/ProgressIndicator.h"
#include "scene/RabbitGameScene.h"
#include "scene/StageSelectScene.h"
#include "scene/TitleScene.h"
#include "scene/stageSelect/StageSelectPlayer.h"
#include "scene/stagemap/GiftNodeDisplay.h"
#include "scene/stagemap/LockNodeDisplay.h"
#include "scene/stagemap/NodeDisplay.h"
#include "scene/stagemap/StageTreeView.h"
#include "stage/GameNode.h"
#include "stage/StageTree.h"
#include "support/LogRecorder.h"
#include "support/ModelFixtures.h"
#include "support/assets/AssetServer.h"
#include "support/assets/GroupHandles.h"
#include "support/frame/TreeOnlyGraphics.h"
#include "support/gameserver/LoopbackGameServer.h"
#include "support/gameserver/PlayerServer.h"
#include "support/kit/SampleStage.h"
#include "support/kit/SampleSystemGroup.h"
#include "support/kit/Snapshot.h"
#include "scene/stage/StageItemShop.h"
#include "ui/controll/ImageButton.h"
#include "ui/controll/SpriteButton.h"
#include "ui/window/ItemStockWindow.h"
#include "ui/window/ShopItemWindow.h"
#include "ui/design/DesignedSprite.h"
#include "ui/window/PopupWindow.h"

using namespace rabbit;
using Json = nlohmann::json;
using Fault = testsupport::GameServer::Fault;

namespace {

// Runs the real map scene against sample assets and a loopback game server, and checks what a node
// tap tells the player, sends to the server and leaves in the records. A test sets the player up
// with holding and reach, builds the map with open, presses a node with tap, turns the loop with
// until, answers dialogs with ok and waits for idle. The setup comes before open, because the map
// is drawn from the records. The ids here add the map's sheet and title music to the stage
// screen's.
std::vector<std::string> mapSceneAssets() {
    auto ids = testsupport::stageScreenAssets();
    ids.push_back("SHEET_STAGE_SELECT");
    ids.push_back("BGM_TITLE");
    return ids;
}

// Members are built from top to bottom and destroyed in reverse: the server exists before the
// PlayerServer that works on its game, and the frame's loop before the client that is connected on
// it. The constructor then fills the globals the scene reads, and the destructor empties them
// again.
struct StageSelectTapsTest : ::testing::Test {
    testsupport::Snapshot snapshot{platform::Rectangle(0, 0, 357, 640), 1};  // before the pictures
    std::unique_ptr<testsupport::FrameFixture> frame = std::make_unique<testsupport::FrameFixture>(357, 640);
    testsupport::SampleSystemGroup group{mapSceneAssets()};
    testsupport::LoopbackGameServer server;
    testsupport::PlayerServer player{server.game()};
    std::unique_ptr<platform::HttpClient> client;
    std::shared_ptr<UserData> userdata = std::make_shared<UserData>();
    testsupport::LogRecorder log;
    std::vector<std::string> sounds;

    StageSelectTapsTest() {
        SystemAssets::assets->addModel3D("USAGI_0001", std::make_shared<NormalController>(testsupport::labelledRabbitModel()));
        // The stage tree comes out of the system group's JSON, and the game server is handed the
        // same tree on the next line, so both sides judge a node alike.
        StageTree::init(*SystemAssets::assets->getJSON(SystemAssets::STAGE_TREE));
        player.useTree(StageTree::getStageTree());
        client = testsupport::connectStagePlayer(server, frame->loop, *userdata);
        userdata->setEtc(testsupport::PlayerServer::rulesFor(player.player()).settings());
        // The observer captures this fixture, so the destructor has to clear it before the vector
        // goes.
        SoundPlayer::setPlayObserver([this](const std::string& n) { sounds.push_back(n); });
        // One of each of the five items to begin with, which is why two balloons given in a test
        // make three.
        holding({{"ITEM_KASHIWA", 1}, {"ITEM_ISOBE", 1}, {"ITEM_ICE", 1}, {"ITEM_TSUKIMI", 1}, {"ITEM_KINAKO", 1}}, 0);
    }
    ~StageSelectTapsTest() override {
        // The scene goes first, while the assets, the tree and the client it may still use exist.
        AbstractScene::shutdown();
        SoundPlayer::setPlayObserver(nullptr);
        // The music and the stage screen's group belong to this program: they go with it.
        MusicPlayer::reset();
        // A stage screen left while its group was still loading: the load goes with the group.
        if (GameAssets::assets) GameAssets::assets->dispose();
        GameAssets::assets.reset();
        StageTree::reset();
        // The global pointer is cleared before the client it points to is destroyed.
        RemoteRequest::setHttpClient(nullptr);
        client.reset();
    }

    // The player as both sides know it: the item stock by server key and the stars.
    void holding(const std::map<std::string, int>& items, int stars) {
        // The server's player is changed first and the device then copies the holdings from it.
        // Items left out of the map keep their number, so holding({}, 12) sets the stars alone.
        player.update([&](testsupport::PlayerServer::Player& p) {
            for (const auto& [k, n] : items) p.items[k] = n;
            p.numStars = stars;
        });
        userdata->syncRemoteProperties(player.holdings());
    }
    // Every stage on the way to the node cleared and every gate on it open, on this device.
    void reach(const std::string& nodeId) {
        auto tree = StageTree::getStageTree();
        auto node = tree->getNodeById(nodeId);
        // The walk starts at the node's parent, so the node itself keeps its state and can be the
        // one under test. Story nodes and presents on the way get no record either. A null node
        // ends the loop before it begins and changes nothing.
        while (node && node->parentNodeId) {
            node = tree->getNodeById(*node->parentNodeId);
            // A kind is recognised by the address of its shared constant, not by comparing values.
            if (&node->nodeKind == &NodeKind::GAME) userdata->updateRecord(node->nodeId, GameNodeRecordData(true));
            if (&node->nodeKind == &NodeKind::LOCK) userdata->updateRecord(node->nodeId, LockNodeRecordData(true));
        }
    }

    StageSelectScene* map() const { return dynamic_cast<StageSelectScene*>(AbstractScene::current()); }
    bool until(const std::function<bool()>& pred) { return frame->loop.advanceWhenIdleUntil(pred); }
    void frames(int n) { frame->loop.advanceFrames(static_cast<std::uint64_t>(n)); }
    // The map of the area built and idle.
    StageSelectScene& open(const std::string& area, std::optional<std::string> node = std::nullopt,
                           std::optional<std::string> next = std::nullopt) {
        AbstractScene::launch(std::make_unique<StageSelectScene>(userdata, area, std::move(node), std::move(next)));
        EXPECT_TRUE(idle()) << "the map is built";
        // Drops the sounds of building the map, so that heard() speaks of what the test did
        // afterwards.
        sounds.clear();
        return *map();
    }
    bool idle() {
        // The lock alone would not do: a link's iris runs with the screen unlocked. The map also
        // has to have its tree view, which is still missing while a story movie plays before it.
        return until([&] { return map() && map()->stageTreeView() && map()->exclusiveCommandsRunning() == 0 && !map()->isLocked(); });
    }
    void tap(const std::string& nodeId) {
        ASSERT_TRUE(map() && map()->stageTreeView()) << "no map to tap on";
        auto button = map()->stageTreeView()->buttonOf(nodeId);
        ASSERT_NE(button, nullptr) << nodeId;
        map()->onStageSelected(*button);
    }
    std::vector<std::shared_ptr<PopupWindow>> popups() const {
        std::vector<std::shared_ptr<PopupWindow>> out;
        // Windows that are already closing are left out, so a dialog just answered is not taken
        // for a new one. The order is that of the layer's children, and the callers treat the last
        // one as the topmost.
        for (auto& c : MasterViewport::windowLayer->children())
            if (auto w = std::dynamic_pointer_cast<PopupWindow>(c); w && !w->isClosing()) out.push_back(w);
        return out;
    }
    // Waits for a dialog and closes it with its OK.
    bool ok() {
        // Waits for the opening tween to end as well, then presses the button by sending its
        // event. The window may still be closing on return, so callers go on to wait for idle.
        if (!until([&] { return !popups().empty() && !popups().back()->currentTween().isActive(); })) return false;
        popups().back()->getLayout()->button("buttonOK")->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
        return true;
    }
    // What the map said in its dialogs, in order.
    std::vector<std::string> said() const {
        std::vector<std::string> out;
        // The prefix "[StageSelectScene] says: " is 25 characters long, which is where the message
        // starts.
        for (const auto& t : log.texts())
            if (auto at = t.find("[StageSelectScene] says: "); at != std::string::npos) out.push_back(t.substr(at + 25));
        return out;
    }
    bool heard(const std::string& sound) const { return std::find(sounds.begin(), sounds.end(), sound) != sounds.end(); }
    std::size_t sent(const std::string& path) const { return server.bodiesTo(path).size(); }
    platform::BitmapData shot(const std::string& name) {
        auto& g = frame->graphics;
        return snapshot.take({g.bgRoot.get(), g.fgRoot.get()}, name);
    }
    // Whether the object is an image of that picture of the system group.
    bool shows(const platform::DisplayObject& object, const std::string& name) const {
        const auto* image = dynamic_cast<const platform::Image*>(&object);
        // Compared by texture object, so an equal picture from another source does not count. The
        // names in the group carry the suffix 0000.
        return image && image->texture() == group.provider()->getTexture(name + "0000");
    }
    // The tile of a node's button: its first child.
    bool tileOf(const std::string& nodeId, const std::string& name) const {
        auto button = map()->stageTreeView()->buttonOf(nodeId);
        return button && button->numChildren() > 0 && shows(*button->getChildAt(0), name);
    }
    // A finger put down and lifted on the screen, through the foreground tree (the movie's layer).
    void touch(platform::RuntimeEvents::TouchPhase phase) { frame->graphics.foreground->handleTouch({0, phase, 100, 300}); }
    template <class R> std::shared_ptr<const R> record(const std::string& id) const { return userdata->getRecordAs<R>(id); }
};

// --- Presents ---

TEST_F(StageSelectTapsTest, APresentIsAskedForOpenedOnItsButtonThenToldWithTheMapDrawnAnew) {
    reach("A1_GIFT");
    auto& s = open("AREA1", "A1_GIFT");
    // Held as a shared pointer, the old button outlives the redrawing. That lets its rolls be read
    // later, and a new button cannot be given the same address and pass for it.
    auto before = std::dynamic_pointer_cast<GiftNodeDisplay>(s.stageTreeView()->buttonOf("A1_GIFT"));
    ASSERT_NE(before, nullptr);
    tap("A1_GIFT");
    EXPECT_TRUE(heard("SE_SYS_TOUCH_1"));
    EXPECT_TRUE(s.isLocked()) << "the map waits for the answer";
    ASSERT_TRUE(until([&] { return before->iconRolls() > 0; })) << "the opening plays on the button that was tapped";
    ASSERT_EQ(sent("api/stage/gift"), 1u);
    // The player part of the request names the node and says nothing about the goods, so a device
    // cannot choose what it is given.
    EXPECT_EQ(server.bodiesTo("api/stage/gift")[0]["player"], (Json{{"node_id", "A1_GIFT"}}));
    EXPECT_EQ(player.player().items.at("ITEM_ISOBE"), 3) << "two balloons were given";
    // The same stock under the device's key: ITEM_ISOBE on the server is balloon here, 1 + 2 = 3.
    EXPECT_EQ(userdata->items().at("balloon"), 3);
    EXPECT_TRUE(record<GiftNodeRecordData>("A1_GIFT")->receive);
    EXPECT_TRUE(popups().empty()) << "the dialog waits for the opening";
    frames(20);
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(shot("map-gift-opening.png")), 0);

    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    EXPECT_TRUE(heard("SE_SYS_GET_PRESENT"));
    auto after = std::dynamic_pointer_cast<GiftNodeDisplay>(s.stageTreeView()->buttonOf("A1_GIFT"));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "the map was drawn anew from the records";
    frame->loop.notifyBackKey();
    frames(2);
    EXPECT_EQ(popups().size(), 1u) << "the back key does not close the dialog";
    EXPECT_EQ(map(), &s) << "nor leave the map";
    ASSERT_FALSE(said().empty());
    EXPECT_EQ(said().back(), Locales::text("stage_select_gift_title") + ": " +
                                 Locales::text("stage_select_gift_text1", Locales::term("ITEM_ISOBE"), 2));
    frames(30);
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(shot("map-gift-told.png")), 0);
    ASSERT_TRUE(ok());
    ASSERT_TRUE(idle());
    EXPECT_TRUE(map() == &s && !s.isLocked());

    auto taken = std::dynamic_pointer_cast<GiftNodeDisplay>(s.stageTreeView()->buttonOf("A1_GIFT"));
    EXPECT_TRUE(shows(*taken->icon(), GiftNodeDisplay::STAGE_SELECT_GIFT_NONE)) << "drawn as taken";
}

// What a full stock says names the holdings of what the present would add to.
TEST_F(StageSelectTapsTest, AFullStockIsToldByThePresentsGoodsKind) {
    // Five different numbers, so that a text built with two items swapped cannot match.
    holding({{"ITEM_KASHIWA", 11}, {"ITEM_ISOBE", 12}, {"ITEM_ICE", 13}, {"ITEM_TSUKIMI", 14}, {"ITEM_KINAKO", 15}}, 0);
    player.update([](testsupport::PlayerServer::Player& p) {
        p.vmoney = 40;
        p.fvmoney = 7;
    });
    userdata->syncRemoteProperties(Json{{"vmoney", 40}, {"fvmoney", 7}});
    struct Case {
        const GoodsKind& kind;
        std::string expected;
    };
    // RUBY adds both kinds of money, 40 + 7 = 47. ALL_ITEM lists its numbers in the text's own
    // order, which is ice, tsukimi, kinako, isobe, kashiwa and not the order of the keys above.
    const std::vector<Case> cases{
        {GoodsKind::NINJIN, Locales::text("gift_300_c", userdata->stamina())},
        {GoodsKind::RUBY, Locales::text("gift_300_d", 47)},
        {GoodsKind::ALL_ITEM, Locales::text("gift_300_b", 13, 14, 15, 12, 11)},
        {GoodsKind::ITEM_ICE, Locales::text("gift_300_a", Locales::term("ITEM_ICE"), 13)},
        {GoodsKind::ITEM_ISOBE, Locales::text("gift_300_a", Locales::term("ITEM_ISOBE"), 12)},
        {GoodsKind::ITEM_KASHIWA, Locales::text("gift_300_a", Locales::term("ITEM_KASHIWA"), 11)},
        {GoodsKind::ITEM_KINAKO, Locales::text("gift_300_a", Locales::term("ITEM_KINAKO"), 15)},
        {GoodsKind::ITEM_TSUKIMI, Locales::text("gift_300_a", Locales::term("ITEM_TSUKIMI"), 14)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StageSelectScene::giftFullText(c.kind, *userdata), c.expected) << c.kind.toString();
        // Without this a text missing from the locale could be empty on both sides and still
        // match.
        EXPECT_FALSE(c.expected.empty()) << c.kind.toString();
    }
}

TEST_F(StageSelectTapsTest, APresentOfEveryItemWithTheStockFullStaysOnTheMap) {
    // Numbers from 95 to 99 are full enough for the server to refuse the present; they differ so
    // that their order in the text can be checked.
    holding({{"ITEM_KASHIWA", 99}, {"ITEM_ISOBE", 98}, {"ITEM_ICE", 97}, {"ITEM_TSUKIMI", 96}, {"ITEM_KINAKO", 95}}, 0);
    reach("A3_GIFT");
    auto& s = open("AREA3", "A3_GIFT");
    auto before = std::dynamic_pointer_cast<GiftNodeDisplay>(s.stageTreeView()->buttonOf("A3_GIFT"));
    ASSERT_NE(before, nullptr);
    tap("A3_GIFT");
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    EXPECT_EQ(said(), (std::vector<std::string>{Locales::text("gift_300_b", 97, 96, 95, 98, 99)}))
        << "skate, cloud, pestle, balloon, skim";
    frames(30);
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(shot("map-gift-full.png")), 0);
    EXPECT_EQ(before->iconRolls(), 0) << "no opening";
    ASSERT_TRUE(ok());
    ASSERT_TRUE(idle());
    // The same button object means the map kept its old view; a redrawing would have made new
    // buttons, as the accepted present does.
    EXPECT_EQ(s.stageTreeView()->buttonOf("A3_GIFT"), before) << "the map was not drawn anew";
    EXPECT_FALSE(record<GiftNodeRecordData>("A3_GIFT")->receive);
    EXPECT_EQ(player.player().items.at("ITEM_KASHIWA"), 99);
}

// --- Gates ---

TEST_F(StageSelectTapsTest, AGateShortOfStarsIsAskedAnywayAndNamesItsThreshold) {
    // Five stars against the gate's threshold of 12. The empty list leaves the item stock as the
    // constructor set it.
    holding({}, 5);
    reach("A1_LOCK");
    auto& s = open("AREA1", "A1_LOCK");
    auto gate = std::dynamic_pointer_cast<LockNodeDisplay>(s.stageTreeView()->buttonOf("A1_LOCK"));
    ASSERT_NE(gate, nullptr);
    frames(20);
    EXPECT_TRUE(testsupport::Snapshot::placeholderPixels(shot("map-gate-short.png")) == 0);
    tap("A1_LOCK");
    EXPECT_TRUE(heard("SE_SYS_TOUCH_1"));
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    EXPECT_EQ(sent("api/stage/unlock"), 1u) << "the server judges the stars";
    EXPECT_TRUE(heard("SE_SYS_LOCK"));
    EXPECT_FALSE(heard("SE_SYS_UNLOCK"));
    // The text carries the threshold, 12, not the 5 stars the player has or the 7 still lacking.
    EXPECT_EQ(said(), (std::vector<std::string>{Locales::text("stage_select_unlock_fail_title") + ": " +
                                                Locales::text("stage_select_unlock_fail_text", 12)}));
    frames(30);
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(shot("map-gate-refused.png")), 0);
    ASSERT_TRUE(ok());
    ASSERT_TRUE(idle());
    EXPECT_FALSE(record<LockNodeRecordData>("A1_LOCK")->unlock);
    EXPECT_EQ(s.stageTreeView()->buttonOf("A1_LOCK"), gate) << "the lock stays";
    EXPECT_TRUE(gate->balloon()->visible());
}

TEST_F(StageSelectTapsTest, AGateWithItsStarsOpensAndTheRoadBehindItWithIt) {
    // Exactly the threshold: 12 stars are enough, the comparison is not strict.
    holding({}, 12);
    reach("A1_LOCK");
    auto& s = open("AREA1", "A1_LOCK");
    auto gate = std::dynamic_pointer_cast<LockNodeDisplay>(s.stageTreeView()->buttonOf("A1_LOCK"));
    ASSERT_NE(gate, nullptr);
    // The stage behind the gate shows the unexplored tile now; the same check after the opening
    // must come out the other way.
    EXPECT_TRUE(tileOf("A1_S05", NodeDisplay::STAGE_SELECT_UNEXPLORED)) << "beyond the gate";
    tap("A1_LOCK");
    ASSERT_TRUE(until([&] { return gate->iconRolls() > 0; }));
    EXPECT_FALSE(gate->balloon()->visible()) << "the balloon goes as the lock starts to turn";
    frames(20);
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(shot("map-gate-opening.png")), 0);
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    EXPECT_TRUE(heard("SE_SYS_UNLOCK"));
    EXPECT_FALSE(heard("SE_SYS_LOCK"));
    EXPECT_EQ(said(), (std::vector<std::string>{Locales::text("stage_select_unlock_title") + ": " +
                                                Locales::text("stage_select_unlock_text")}));
    EXPECT_TRUE(record<LockNodeRecordData>("A1_LOCK")->unlock);
    auto opened = std::dynamic_pointer_cast<LockNodeDisplay>(s.stageTreeView()->buttonOf("A1_LOCK"));
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, gate);
    EXPECT_EQ(opened->balloon(), nullptr) << "an open gate has no balloon";
    EXPECT_FALSE(tileOf("A1_S05", NodeDisplay::STAGE_SELECT_UNEXPLORED))
        << "the stage behind it can be entered";
    ASSERT_TRUE(ok());
    EXPECT_TRUE(idle());
}

// A refused call and a call that never got an answer leave the map as it was.
TEST_F(StageSelectTapsTest, ARefusedOrLostCallIsToldAndChangesNothing) {
    // Far above the threshold of 12, so the gate's failure comes from the broken connection and
    // not from the stars.
    holding({}, 30);
    reach("A1_LOCK");
    // arrange sets the server up for the next call, and told gives the start of the text the
    // dialog must show. Both are functions, so that they run at the right moment inside the loop
    // rather than while the table is built.
    struct Case {
        const char* what;
        std::string node;
        std::string path;
        std::function<void()> arrange;
        std::function<std::string()> told;
    };
    const std::vector<Case> cases{
        {"gift refused", "A1_GIFT", "api/stage/gift",
         [&] { server.game().answer("api/stage/gift", Json{{"result_code", 400}, {"result_message", "no gift today"}}); },
         [] { return std::string("no gift today"); }},
        {"gate lost", "A1_LOCK", "api/stage/unlock", [&] { server.breakNext(Fault::Close); },
         [] {
             // The connection text is compared up to the word Error, because what follows may
             // carry details of the failure. Were the word not in the text, the whole of it would
             // be compared.
             const std::string text = Locales::text("connect_failure", "");
             return text.substr(0, text.find("Error"));
         }},
        {"movie refused", "A1_EVENT", "api/stage/event",
         [&] { server.game().answer("api/stage/event", Json{{"result_code", 401}, {"result_message", "not now"}}); },
         [] { return std::string("not now"); }},
    };
    for (const auto& c : cases) {
        auto& s = open("AREA1", "A1_S04");
        auto before = s.stageTreeView()->buttonOf(c.node);
        // said() reads the whole log, so the messages of the case before have to go, or the size
        // check below would count them.
        log.clear();
        c.arrange();
        // Counted before the tap, because the check is for one more call, not for a total.
        const auto count = sent(c.path);
        tap(c.node);
        ASSERT_TRUE(until([&] { return !popups().empty(); })) << c.what;
        EXPECT_EQ(sent(c.path), count + 1) << c.what;
        ASSERT_EQ(said().size(), 1u) << c.what;
        EXPECT_EQ(said()[0].substr(0, c.told().size()), c.told()) << c.what;
        ASSERT_TRUE(ok());
        ASSERT_TRUE(idle()) << c.what;
        EXPECT_EQ(s.stageTreeView()->buttonOf(c.node), before) << c.what << ": the map was not drawn anew";
        EXPECT_EQ(s.miniAnime(), nullptr) << c.what;
        EXPECT_FALSE(userdata->getRecordAs<GiftNodeRecordData>("A1_GIFT")->receive);
        EXPECT_FALSE(userdata->getRecordAs<LockNodeRecordData>("A1_LOCK")->unlock);
        EXPECT_FALSE(userdata->getRecordAs<EventNodeRecordData>("A1_EVENT")->event);
        AbstractScene::shutdown();
    }
}

// --- Story movies ---

TEST_F(StageSelectTapsTest, AnUnseenMovieIsAskedForOnceAndATouchEndsItOnlyFromItsSixtiethFrame) {
    reach("A1_EVENT");
    auto& s = open("AREA1", "A1_S03");
    tap("A1_EVENT");
    EXPECT_TRUE(heard("SE_SYS_TOUCH_1"));
    ASSERT_TRUE(until([&] { return s.miniAnime() != nullptr; }));
    EXPECT_EQ(sent("api/stage/event"), 1u);
    EXPECT_EQ(server.bodiesTo("api/stage/event")[0]["player"], (Json{{"node_id", "A1_EVENT"}}));
    EXPECT_TRUE(record<EventNodeRecordData>("A1_EVENT")->event) << "seen from the answer";
    EXPECT_EQ(s.playingAnimationID(), std::optional<std::string>("MINI_ANIME::A1_EVENT"));
    auto clip = s.miniAnime();
    EXPECT_FALSE(s.progress()->visible()) << "the spinner went when the movie came";
    const AppInfo::View view = AppInfo::view();
    EXPECT_DOUBLE_EQ(clip->scaleX(), view.width / StageSelectScene::ANIMATION_WIDTH) << "the movie fills the view's width";
    EXPECT_DOUBLE_EQ(clip->x(), view.left());
    // One scale serves both directions, so the height left over after scaling is split evenly
    // above and below.
    EXPECT_DOUBLE_EQ(clip->y(), (view.height - StageSelectScene::ANIMATION_HEIGHT * clip->scaleX()) / 2);

    const auto touchEnd = [&] {
        touch(platform::RuntimeEvents::TouchPhase::Began);
        touch(platform::RuntimeEvents::TouchPhase::Ended);
    };
    const int first = clip->currentFrame();
    // Frame by frame, one movie frame each, up to the last frame before the skip is allowed.
    while (clip->currentFrame() < StageSelectScene::ANIMATION_SKIPPABLE_FRAME - 1) {
        // If the movie stood still, the ASSERT below would end the test; without it the loop could
        // run on for good.
        const int at = clip->currentFrame();
        frames(1);
        ASSERT_EQ(clip->currentFrame(), at + 1) << "one movie frame a frame";
    }
    EXPECT_LE(first, 2);
    // The clip is at frame 59 here, one short of the limit. The touch must leave it playing, and
    // one frame later it stands at 60, where the same touch ends it.
    touchEnd();
    frames(1);
    EXPECT_EQ(clip->currentFrame(), StageSelectScene::ANIMATION_SKIPPABLE_FRAME);
    EXPECT_TRUE(clip->isPlaying()) << "a touch in the first 59 frames is ignored";
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(shot("map-movie.png")), 0);
    touchEnd();
    EXPECT_FALSE(clip->isPlaying()) << "from frame 60 a touch ends the movie";
    ASSERT_TRUE(idle());
    EXPECT_EQ(s.miniAnime(), nullptr);
    EXPECT_TRUE(s.animationLayer()->children().empty()) << "the white backdrop went with the movie";
    EXPECT_TRUE(AnimationMovieAssets::assets->isDisposed()) << "the movie's group was freed";

    // Seen: no call, and the movie plays to its end by itself.
    tap("A1_EVENT");
    ASSERT_TRUE(until([&] { return s.miniAnime() != nullptr; }));
    EXPECT_EQ(sent("api/stage/event"), 1u) << "a seen movie is not asked for again";
    auto again = s.miniAnime();
    const int total = again->totalFrames();
    // The movie must be longer than the skip limit, or this run would not show that it goes on
    // past frame 60 untouched.
    ASSERT_GT(total, StageSelectScene::ANIMATION_SKIPPABLE_FRAME);
    // Stops one frame short of the end. With 200 frames and the clip at 2, 197 steps bring it to
    // 199, and the single step after that to the last.
    frames(total - again->currentFrame() - 1);
    EXPECT_TRUE(again->isPlaying());
    frames(1);
    EXPECT_FALSE(again->isPlaying()) << "the last frame ends it";
    EXPECT_TRUE(idle());
}

TEST_F(StageSelectTapsTest, AnUnseenStoryNodeOnTheWayPlaysBeforeTheMapAndTheRabbitStandsOnIt) {
    reach("A1_EVENT");
    // Launched by hand instead of through open(), which would wait until the map is idle and so
    // miss the movie that comes first.
    AbstractScene::launch(std::make_unique<StageSelectScene>(userdata, "AREA1", "A1_S03", "A1_EVENT"));
    auto* s = map();
    ASSERT_TRUE(until([&] { return s->miniAnime() != nullptr; }));
    EXPECT_EQ(s->stageTreeView(), nullptr) << "the movie comes before the map";
    EXPECT_EQ(sent("api/stage/event"), 1u);
    auto clip = s->miniAnime();
    frames(clip->totalFrames());
    ASSERT_TRUE(idle());
    // The scene was asked to stand on A1_S03 and walk to A1_EVENT; settling moves both one node
    // on.
    EXPECT_EQ(s->start(), (StageSelectScene::StartPosition{"AREA1", "A1_EVENT", "A1_S04", "A1_EVENT"}))
        << "the rabbit stands on the story node and walks on";
    EXPECT_TRUE(record<EventNodeRecordData>("A1_EVENT")->event);
    EXPECT_EQ(s->miniAnime(), nullptr);
    EXPECT_TRUE(s->stageTreeView()->visible() && MasterViewport::foregroundRoot->visible());
}

TEST_F(StageSelectTapsTest, AMovieThatCannotLoadIsToldAndTheMapComesBack) {
    reach("A2_EVENT");
    // Marked as seen, so the tap asks the server nothing and goes straight to loading, which is
    // the step that fails here.
    userdata->updateRecord("A2_EVENT", EventNodeRecordData(true));
    const std::string remote = Assets::getByName("MINI_ANIME::A2_EVENT").getRemote().value_or("");
    // The asset server knows files by their path, so the prefix is cut from the remote address.
    // The fault has to be in place before the tap starts the load.
    group.server().setFault(remote.substr(std::string(AssetProvider::REMOTE_PREFIX_FS).size()), testsupport::AssetServer::Fault::Fail);
    auto& s = open("AREA2", "A2_EVENT");
    tap("A2_EVENT");
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    const std::string failure = Locales::text("connect_failure", "");
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0].substr(0, failure.find("Error")), failure.substr(0, failure.find("Error")));
    EXPECT_EQ(s.miniAnime(), nullptr);
    EXPECT_FALSE(s.progress()->visible()) << "the spinner stops with the failure";
    ASSERT_TRUE(ok());
    ASSERT_TRUE(idle());
    EXPECT_TRUE(s.animationLayer()->children().empty()) << "the white backdrop is gone";
    EXPECT_TRUE(MasterViewport::backgroundRoot->visible());
    // The layers above the tree view and the buttons are checked, since a view inside a hidden or
    // untouchable parent could not be used however it is set itself.
    for (auto* layer : {s.stageTreeView()->parent(), s.buttonsLayer()->parent()}) {
        EXPECT_TRUE(layer->visible());
        EXPECT_TRUE(layer->touchable()) << "the map takes touches again";
    }
    EXPECT_EQ(MusicPlayer::currentName(), std::optional<std::string>(SystemAssets::BGM_TITLE));
}

// The map's music goes for a movie that asks for it and comes back afresh; any other movie plays
// over it.
TEST_F(StageSelectTapsTest, OnlyAMovieThatAsksForItTakesTheMusicAway) {
    struct Case {
        const char* area;
        const char* node;
        bool musicGoes;
    };
    for (const Case& c : {Case{"AREA1", "A1_EVENT", true}, Case{"AREA2", "A2_EVENT", false}}) {
        reach(c.node);
        userdata->updateRecord(c.node, EventNodeRecordData(true));
        auto& s = open(c.area, c.node);
        ASSERT_EQ(MusicPlayer::currentName(), std::optional<std::string>(SystemAssets::BGM_TITLE)) << c.node;
        // The name is the same before and after in both cases; the controller tells music that was
        // started again from music that played on.
        const auto before = MusicPlayer::controller();
        tap(c.node);
        ASSERT_TRUE(until([&] { return s.miniAnime() != nullptr; })) << c.node;
        EXPECT_EQ(MusicPlayer::currentName().has_value(), !c.musicGoes) << c.node;
        frames(s.miniAnime()->totalFrames());
        ASSERT_TRUE(idle()) << c.node;
        EXPECT_EQ(MusicPlayer::currentName(), std::optional<std::string>(SystemAssets::BGM_TITLE)) << c.node;
        EXPECT_EQ(MusicPlayer::controller() != before, c.musicGoes) << c.node << ": started again only when it went";
        AbstractScene::shutdown();
    }
}

// --- Stages ---

TEST_F(StageSelectTapsTest, AStageStartRefusedForStaminaWithTheOfferDeclinedLeavesTheMapAsItWas) {
    // Stamina is emptied on the server and then copied to the device, so the start is refused and
    // the device holds the same numbers.
    player.update([](testsupport::PlayerServer::Player& p) { p.stamina = 0; });
    userdata->syncRemoteProperties(player.holdings());
    auto& s = open("AREA1", "A1_S01");
    tap("A1_S01");
    EXPECT_TRUE(heard("JINGLE_STAGE_SELECT"));
    ASSERT_TRUE(until([&] { return !popups().empty() && !popups().back()->currentTween().isActive(); }));
    EXPECT_EQ(sent("api/stage/start"), 1u);
    popups().back()->getLayout()->button("buttonNO")->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_TRUE(idle());
    // Gives a start that was still pending time to show itself, as a wipe, a stage screen or a
    // second call.
    frames(200);
    EXPECT_EQ(map(), &s) << "no stage screen";
    EXPECT_FALSE(userdata->gameProgress()) << "no play recorded";
    EXPECT_FALSE(heard("SE_SYS_WIPE_IN")) << "no iris";
    EXPECT_EQ(sent("api/stage/start"), 1u);
}

// The rabbit's walk to a far stage takes longer than the wait: the iris starts 1.6 s after the
// answer all the same.
TEST_F(StageSelectTapsTest, AStartedStageOpensTheStageScreenNoLaterThanTheLongestWaitAfterTheAnswer) {
    reach("A1_S05");
    auto& s = open("AREA1", "A1_S01");
    tap("A1_S05");
    // The wait is measured from the answer, and the play recorded on the device is the sign that
    // it came.
    ASSERT_TRUE(until([&] { return userdata->gameProgress().has_value(); })) << "the start was answered";
    EXPECT_EQ(userdata->gameProgress()->nodeId, std::optional<std::string>("A1_S05"));
    // With the wait at 1600 ms this looks at about 1500 ms, when the iris must not have begun, and
    // the next advance at about 1700 ms, when it must.
    frame->loop.advance(StageSelectScene::MOVING_TIMEOUT - 100);
    EXPECT_EQ(map(), &s);
    EXPECT_FALSE(heard("SE_SYS_WIPE_IN")) << "the rabbit is still on its way";
    // Without this the test could pass for the wrong reason, a rabbit that had arrived in time.
    EXPECT_TRUE(s.stageSelectPlayer()->walking());
    frame->loop.advance(200);
    EXPECT_TRUE(heard("SE_SYS_WIPE_IN")) << "the wait is over: the iris closes";
    EXPECT_FALSE(MusicPlayer::currentName()) << "the music fades";
    ASSERT_TRUE(until([&] { return dynamic_cast<RabbitGameScene*>(AbstractScene::current()) != nullptr; }));
    EXPECT_EQ(dynamic_cast<RabbitGameScene*>(AbstractScene::current())->playedNode()->nodeId, "A1_S05");
}

// --- Links and the rest ---

TEST_F(StageSelectTapsTest, TheLinksCloseTheIrisOntoTheNeighbouringAreasMap) {
    reach("A2_S01");
    struct Case {
        const char* area;
        const char* link;
        // Where the neighbour's map must start. Going forward the rabbit lands on A2_PREV and
        // walks to A2_S01; going back it stands on A1_NEXT with no walk.
        StageSelectScene::StartPosition opens;
    };
    const std::vector<Case> cases{
        {"AREA1", "A1_NEXT", {"AREA2", "A2_PREV", "A2_S01", std::nullopt}},
        {"AREA2", "A2_PREV", {"AREA1", "A1_NEXT", std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        auto& s = open(c.area, c.link);
        tap(c.link);
        EXPECT_FALSE(s.isLocked()) << c.link << ": the iris, no lock";
        frames(2);
        EXPECT_TRUE(heard("SE_SYS_WIPE_IN")) << c.link;
        EXPECT_FALSE(MasterViewport::backgroundRoot->children().empty());
        // The old map may be destroyed by the time this holds, so s serves for its address alone.
        ASSERT_TRUE(until([&] { return map() && map() != &s; })) << c.link;
        EXPECT_EQ(map()->start(), c.opens) << c.link;
        ASSERT_TRUE(idle());
        AbstractScene::shutdown();
    }
}

TEST_F(StageSelectTapsTest, TheComingSoonNodeSaysSoUnderTheDimmedLock) {
    reach("A5_SOON");
    auto& s = open("AREA5", "A5_S05");
    tap("A5_SOON");
    ASSERT_TRUE(until([&] { return !popups().empty(); }));
    EXPECT_EQ(said(), (std::vector<std::string>{Locales::text("coming_soon_text")}));
    EXPECT_TRUE(s.isLocked());
    // The count covers the requests of the whole test, so the friends' association calls, which
    // are no part of the tap, are taken out; nothing else may remain.
    EXPECT_EQ(server.requestCount() - sent("api/friends/association"), 0u) << "no call";
    ASSERT_TRUE(ok());
    EXPECT_TRUE(idle());
}

// --- The item stock window and the item shop ---

TEST_F(StageSelectTapsTest, TheItemStockWindowHidesTheButtonsAndTheUnreadMarkComesBackOnlyWithUnreadMail) {
    // Both values are needed: with unread mail the mark must return, without it the mark must stay
    // hidden when the other buttons return.
    for (const bool unread : {true, false}) {
        userdata->setHasUnreadMail(unread);
        auto& s = open("AREA1");
        EXPECT_EQ(s.mailUnreadBadge()->visible(), unread);
        s.onItemButtonPressed();
        ASSERT_NE(s.itemStockWindow(), nullptr);
        EXPECT_TRUE(s.lockedForMenu());
        EXPECT_FALSE(s.isLocked()) << "a menu lock, not the screen lock";
        for (const auto& b : {s.mailButton(), s.friendButton(), s.itemButton(), s.backButton()}) EXPECT_FALSE(b->visible());
        EXPECT_FALSE(s.mailUnreadBadge()->visible());
        EXPECT_FALSE(s.buttonsLayer()->touchable());
        frames(40);
        EXPECT_EQ(testsupport::Snapshot::placeholderPixels(shot("map-item-stock.png")), 0);
        frame->loop.notifyBackKey();
        ASSERT_TRUE(until([&] { return s.itemStockWindow() == nullptr; })) << unread;
        // Time for the buttons to fade back in, since their alpha is expected to be 1 below.
        frames(12);
        EXPECT_FALSE(s.lockedForMenu());
        for (const auto& b : {s.mailButton(), s.friendButton(), s.itemButton(), s.backButton()}) {
            EXPECT_TRUE(b->visible());
            EXPECT_DOUBLE_EQ(b->alpha(), 1);
        }
        EXPECT_EQ(s.mailUnreadBadge()->visible(), unread) << "the mark follows the mail";
        EXPECT_TRUE(s.buttonsLayer()->touchable());
        AbstractScene::shutdown();
    }
}

TEST_F(StageSelectTapsTest, TheItemShopOpensOverTheStockWindowWithNothingSpentAndItsBackLeadsBackToIt) {
    auto& s = open("AREA1");
    s.onItemButtonPressed();
    auto stock = s.itemStockWindow();
    ASSERT_NE(stock, nullptr);
    frames(40);
    stock->buttonItemShop->broadcastEventWith(platform::DisplayEvents::TRIGGERED);
    ASSERT_NE(s.itemShop(), nullptr);
    // The shop exists at once but its window does not, so this is waited for; the menu is asked
    // from the server in between.
    ASSERT_TRUE(until([&] { return s.itemShop()->window() != nullptr; }));
    const auto menu = server.bodiesTo("api/shop_item/menu");
    ASSERT_EQ(menu.size(), 1u);
    for (const char* key : {"ITEM_KASHIWA", "ITEM_ISOBE", "ITEM_ICE", "ITEM_TSUKIMI", "ITEM_KINAKO"})
        EXPECT_EQ(menu[0]["spend_items"][key], 0) << key;
    frames(30);
    EXPECT_FALSE(stock->visible()) << "the stock window steps aside";
    EXPECT_EQ(testsupport::Snapshot::placeholderPixels(shot("map-item-shop.png")), 0);
    // This first back key closes the shop and leaves the stock window; the second one below closes
    // the stock window.
    frame->loop.notifyBackKey();
    ASSERT_TRUE(until([&] { return !s.itemShop()->isRunning(); }));
    frames(12);
    EXPECT_EQ(s.itemShop()->window(), nullptr);
    EXPECT_TRUE(stock->visible()) << "the stock window is back";
    EXPECT_EQ(s.itemShop()->dimmer(), nullptr);
    EXPECT_EQ(s.itemStockWindow(), stock);
    frame->loop.notifyBackKey();
    ASSERT_TRUE(until([&] { return s.itemStockWindow() == nullptr; }));
    EXPECT_TRUE(idle());
}

// --- What the map lets go of ---

// The area's group (its design and sheet) is freed once the map has gone, whichever road it took:
// back to the area select, into a started stage (while that stage's own group loads), or across a
// link to the next area's map (which loads a group of its own into the same place).
TEST_F(StageSelectTapsTest, TheAreasGroupIsFreedOnEveryRoadOffTheMap) {
    reach("A2_S01");
    reach("A1_S05");
    enum class Road { Back, Stage, Link };
    for (Road road : {Road::Back, Road::Stage, Road::Link}) {
        SCOPED_TRACE(road == Road::Back ? "back" : road == Road::Stage ? "stage" : "link");
        // For the link the rabbit starts on A1_NEXT itself; the other two roads use the area's
        // default start.
        auto& s = open("AREA1", road == Road::Link ? std::optional<std::string>("A1_NEXT") : std::nullopt);
        // Taken while the group is in use. StageSelectAssets::assets may hold another area's group
        // by the end of the round, so the old pictures are followed through these handles.
        testsupport::GroupHandles handles(*StageSelectAssets::assets,
                                          testsupport::GroupHandles::familyIds({StageSelectAssets::FAMILY_PREFIX + std::string("AREA1")}));
        // With nothing to follow, the check after the map has left would pass without proving
        // anything.
        ASSERT_GT(handles.pictures(), 0u);
        switch (road) {
        case Road::Back: frame->loop.notifyBackKey(); break;
        case Road::Stage: tap("A1_S05"); break;
        case Road::Link: tap("A1_NEXT"); break;
        }
        ASSERT_TRUE(until([&] { return AbstractScene::current() && AbstractScene::current() != &s; })) << "the map is left";
        frames(2);  // the map itself is freed on a later turn
        EXPECT_EQ(handles.alive(), "") << "still held after the map left";
        // The link loads a group of the same kind, so this makes sure that freeing the first
        // area's group did not take the second's with it.
        if (road == Road::Link) {
            ASSERT_TRUE(idle()) << "the next area's map is up, its own group loaded";
            EXPECT_TRUE(StageSelectAssets::assets->isDeployed("SPRITE_SHEET_STAGE_SELECT_AREA2"));
        }
        AbstractScene::shutdown();
        // The stage road leaves a stage group behind, perhaps still loading. It is released here
        // so the next round starts without it.
        if (GameAssets::assets) GameAssets::assets->dispose();
        GameAssets::assets.reset();
        frames(2);
    }
}

// A movie's group, its timeline and the clip that drew it are let go when the movie ends, while
// the map stays.
TEST_F(StageSelectTapsTest, AMoviesGroupAndClipAreFreedWhenItEnds) {
    reach("A1_EVENT");
    auto& s = open("AREA1", "A1_S03");
    tap("A1_EVENT");
    ASSERT_TRUE(until([&] { return s.miniAnime() != nullptr; }));
    // Taken while the movie plays, since its assets are gone afterwards.
    testsupport::GroupHandles movie(*AnimationMovieAssets::assets, {"MINI_ANIME::A1_EVENT"});
    ASSERT_EQ(movie.size(), 1u) << "the timeline";
    // A weak pointer, because a shared one would itself keep the clip alive and expired() could
    // not become true.
    std::weak_ptr<platform::TimelineClip> clip = s.miniAnime();
    frames(s.miniAnime()->totalFrames());
    ASSERT_TRUE(idle());
    frames(2);
    EXPECT_EQ(movie.alive(), "") << "still held after the movie ended";
    EXPECT_TRUE(clip.expired()) << "the clip and the pictures it made";
    EXPECT_EQ(map(), &s);
}

}  // namespace

// --- A map that cannot be built ---

TEST_F(StageSelectTapsTest, AMapThatCannotBeBuiltGoesBackToTheAreaSelectAndNothingOfItRunsAfterwards) {
    // A stage number the map has no picture for: its button cannot be made.
    nlohmann::json tree = *SystemAssets::assets->getJSON(SystemAssets::STAGE_TREE);
    // The tree is a copy, so the sample's own JSON keeps its values. The changed name comes back
    // in capitals in the logged error.
    tree["tree"]["A1_S01"]["node_name"] = "start";
    StageTree::init(tree);
    // Taken before the launch, because the check is that exactly one error is added.
    const auto uncaught = frame->loop.uncaughtErrorCount();
    AbstractScene::launch(std::make_unique<StageSelectScene>(userdata, "AREA1"));
    ASSERT_TRUE(until([&] { return AbstractScene::current() && !map(); })) << "the map is left";
    // Ten more frames for leftovers of the abandoned map to run; an uncaught failure in one of
    // them would raise the error count beyond one.
    frames(10);
    EXPECT_NE(dynamic_cast<TitleScene*>(AbstractScene::current()), nullptr);
    EXPECT_EQ(frame->loop.uncaughtErrorCount(), uncaught + 1);
    EXPECT_TRUE(log.contains("the map cannot be built: name属性の値が不適切です : START"));
}
