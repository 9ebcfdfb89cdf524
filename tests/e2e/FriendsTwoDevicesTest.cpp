// Two devices befriend each other on one local server, from the map's friends button on: A plays
// two stages, names itself and publishes a one-time friend ID; B names itself and types that ID;
// both friend lists (the server's pages and the list screens) then hold the other, and B's map
// shows A on the furthest stage A cleared.
//
// Both devices run in this one process, each with its own records folder and its own player data,
// on the manual clock against the local server serving the sample content: the input script of a
// game process has no way to type into the native text field the friend ID goes in, so the
// screens are driven here by taps and typing as a player would, through the same display trees.
#include <gtest/gtest.h>

#include "data/GameLog.h"
#include "data/UserData.h"
#include "platform/display/TextField.h"
#include "scene/StageSelectScene.h"
#include "scene/friend/FriendExchangeIDScene.h"
#include "scene/friend/FriendListCellController.h"
#include "scene/friend/FriendListController.h"
#include "scene/friend/FriendListScene.h"
#include "scene/friend/FriendScene.h"
#include "scene/friend/GetIDDialog.h"
#include "scene/friend/InputFriendIDDialog.h"
#include "scene/friend/InputNameDialog.h"
#include "scene/stagemap/GameNodeDisplay.h"
#include "ui/controll/ImageButton.h"
#include "scene/stagemap/StageTreeView.h"
#include "support/friend/FriendScreensRig.h"
#include "support/frame/SceneSteps.h"
#include "utils/decompress.h"

using namespace rabbit;

namespace {

class FriendsTwoDevicesTest : public ::testing::Test, public testsupport::FriendScreensRig {
protected:
    FriendsTwoDevicesTest() : FriendScreensRig({"SHEET_STAGE_SELECT", "SHEET_HUD", "SHEET_FRIEND_LIST", "USAGI_0001"}) {}

    // The names in a player's first page of friends, as the server sends them.
    std::vector<std::string> friendNames(UserData& user) {
        const nlohmann::json page = settle(user.friends_get_list(-1));
        std::vector<std::string> names;
        if (!page.contains("data")) return names;
        for (const auto& row : nlohmann::json::parse(decompress(page["data"].get<std::string>())))
            names.push_back(row.value("name", ""));
        return names;
    }

    // The names in the rows of the friend list screen once its page has come.
    std::vector<std::string> listedNames() {
        steps.until([] {
            auto* list = testsupport::SceneSteps::scene<FriendListScene>();
            return list && list->list() && !list->isLocked();
        });
        auto* list = testsupport::SceneSteps::scene<FriendListScene>();
        EXPECT_TRUE(list && list->list()) << "the friend list with its rows";
        std::vector<std::string> names;
        if (!list || !list->list()) return names;
        for (const auto& cell : list->list()->getCells())
            if (auto row = std::dynamic_pointer_cast<FriendListCellController>(cell)) names.push_back(row->row().name.value_or(""));
        return names;
    }

    // The map of AREA1, once it is up.
    StageSelectScene* map(std::shared_ptr<UserData> user) {
        AbstractScene::launch(std::make_unique<StageSelectScene>(std::move(user), "AREA1"));
        const bool up = steps.until([&] {
            auto* s = testsupport::SceneSteps::scene<StageSelectScene>();
            return s && s->stageTreeView() && s->friendButton() && !s->isLocked();
        });
        EXPECT_TRUE(up) << "the map is up";
        frame->loop.advance(1000);  // the lock's dimmer fades away
        auto* m = testsupport::SceneSteps::scene<StageSelectScene>();
        EXPECT_TRUE(m && m->friendButton()) << "the map was built";
        return m && m->friendButton() ? m : nullptr;
    }
    // From the map: the friends button, the name (the player has none yet) and the ID screen.
    FriendExchangeIDScene* toIdScreen(StageSelectScene& m, const std::string& name) {
        const FriendReturnRecord back = FriendReturnRecord::toMap("AREA1", m.start().nextNodeId.value_or(m.start().nodeId));
        steps.tapIn(*frame->graphics.foreground, *m.friendButton());
        auto* menu = steps.reach<FriendScene>();
        EXPECT_NE(menu, nullptr) << "the friends button opens the menu";
        if (!menu) return nullptr;
        EXPECT_EQ(menu->prevScene(), back);
        tap(*menu, "buttonID");
        type<InputNameDialog>(name);
        press("buttonOK");
        return steps.reach<FriendExchangeIDScene>();
    }
};

TEST_F(FriendsTwoDevicesTest, AnIdPublishedByOneDeviceAndTypedOnTheOtherMakesFriendsSeenInBothListsAndOnTheMap) {
    // Device A plays its first two stages.
    auto a = device("a");
    GameLog playLog;
    for (const char* node : {"A1_S01", "A1_S02"}) {
        ASSERT_EQ(settle(a->stage_start(node)).value("result_code", -1), 0) << node;
        ASSERT_EQ(settle(a->stage_finish(node, 30, 0, {}, playLog)).value("result_code", -1), 0) << node;
    }
    // A names itself on the way to the ID screen and publishes an ID.
    auto* mapA = map(a);
    ASSERT_NE(mapA, nullptr);
    auto* idsA = toIdScreen(*mapA, "うさぎA");
    ASSERT_NE(idsA, nullptr);
    tap(*idsA, "buttonGetID");
    auto shown = window<GetIDDialog>();
    ASSERT_NE(shown, nullptr);
    const std::string id = shown->idText()->text();
    ASSERT_EQ(id.size(), 9u) << id;
    shot("friends-two-devices-a-id.png");
    press("buttonOK");
    AbstractScene::shutdown();

    // Device B, a first start of its own, names itself and types A's ID.
    auto b = device("b");
    auto* mapB = map(b);
    ASSERT_NE(mapB, nullptr);
    EXPECT_TRUE(mapB->friends() && mapB->friends()->empty()) << "no friends yet";
    auto* idsB = toIdScreen(*mapB, "かめB");
    ASSERT_NE(idsB, nullptr);
    tap(*idsB, "buttonSetID");
    type<InputFriendIDDialog>(id);
    shot("friends-two-devices-b-types.png");
    press("buttonOK");
    press("buttonOK");  // "add_friend_success"
    // On to B's list, which holds A by the name A chose.
    EXPECT_EQ(listedNames(), std::vector<std::string>{"うさぎA"});
    shot("friends-two-devices-b-list.png");
    AbstractScene::shutdown();
    EXPECT_EQ(friendNames(*b), std::vector<std::string>{"うさぎA"});

    // A's list, opened from its friend menu, holds B.
    use("a");
    EXPECT_EQ(friendNames(*a), std::vector<std::string>{"かめB"});
    AbstractScene::launch(std::make_unique<FriendScene>(a, FriendReturnRecord::toMap("AREA1", "A1_S02")));
    auto* menuA = steps.reach<FriendScene>();
    ASSERT_NE(menuA, nullptr);
    tap(*menuA, "buttonFriendList");
    EXPECT_EQ(listedNames(), std::vector<std::string>{"かめB"});
    shot("friends-two-devices-a-list.png");
    AbstractScene::shutdown();

    // B's map shows A on the furthest stage A cleared.
    use("b");
    mapB = map(b);
    ASSERT_NE(mapB, nullptr);
    ASSERT_TRUE(mapB->friends());
    ASSERT_EQ(mapB->friends()->size(), 1u) << mapB->friends()->dump();
    EXPECT_EQ((*mapB->friends())[0].value("node_id", ""), "A1_S02");
    EXPECT_EQ((*mapB->friends())[0].value("name", ""), "うさぎA");
    // The stage's button carries the friend's bubble with the picture; the one before it none.
    auto far = std::dynamic_pointer_cast<GameNodeDisplay>(mapB->stageTreeView()->buttonOf("A1_S02"));
    auto near = std::dynamic_pointer_cast<GameNodeDisplay>(mapB->stageTreeView()->buttonOf("A1_S01"));
    ASSERT_TRUE(far && near);
    EXPECT_NE(far->friendPicture(), nullptr);
    EXPECT_EQ(near->friendPicture(), nullptr);
    shot("friends-two-devices-b-map.png");
}

}  // namespace
