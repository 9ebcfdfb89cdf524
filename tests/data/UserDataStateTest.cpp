// The player state: answer sync and its "change" event, stamina refill, server clock, device
// settings, play ids and the local records.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "data/GameNodeRecordData.h"
#include "data/GiftNodeRecordData.h"
#include "data/UserData.h"
#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "stage/StageTree.h"
#include "support/TestSupport.h"
#include "support/stagetree/StageTreeGenerator.h"

using namespace rabbit;
using Json = nlohmann::json;

namespace {

// Fixture in which time moves only through loop.advance, given in milliseconds, while server times
// and intervals are in seconds. Each test feeds answers to user through syncRemoteProperties and
// reads the state back, and changes counts the CHANGE events raised so far, so expected counts add
// up over the steps of a test.
class UserDataState : public ::testing::Test {
protected:
    void SetUp() override {
        loop.setFrameRate(0);  // only the clock matters here
        // StageTree is reached through static calls, so it is built anew for each test. The
        // progress test relies on g1 coming right after s1 and on s3 being a node of this tree.
        StageTree::init(testsupport::StageTreeGenerator::build("AREA1: s1 > g1:gift > s2 > s3"));
        user.addEventListener(UserData::CHANGE, [this](platform::Event&) { ++changes; });
    }

    // Sets the clock and the stamina state through an answer, as the server would.
    void staminaState(double t, int stamina, int maxStamina, int interval) {
        // The heal time equals the server time, so no part of an interval has been waited yet. A
        // second call in the same test also sets the server clock back to t, however far the loop
        // has advanced.
        user.syncRemoteProperties({{"server_time", t},
                                   {"etc", {{"stamina_shop", {{"recovery_time", interval}, {"price", 10}}}}},
                                   {"current_stamina", stamina},
                                   {"max_stamina", maxStamina},
                                   {"stamina_heal_time", t}});
    }

    // Declared before user, so the clock that user reads is built first and destroyed last.
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    UserData user;
    int changes = 0;
};

}  // namespace

TEST_F(UserDataState, StartsEmpty) {
    // Joined with ||, so one check fails as soon as any of the three ids is set.
    EXPECT_FALSE(user.uuid() || user.userID() || user.icloudCertificationNumber());
    EXPECT_EQ(user.stamina(), 0);
    EXPECT_EQ(user.totalToken(), 0);
    EXPECT_TRUE(user.items().empty());
    // Before the first answer the server time is NaN, which equals nothing, not even itself, so it
    // needs isnan. The synced time derived from it still reads as a plain 0.
    EXPECT_TRUE(std::isnan(user.serverTime()));
    EXPECT_EQ(user.syncedUnixtime(), 0);
    // -1 marks a setting that has not been received, which keeps it apart from a real 0.
    EXPECT_EQ(user.recoverInterval(), -1);
    EXPECT_EQ(user.staminaShopPrice(), -1);
    EXPECT_FALSE(user.nextPlayId());
    EXPECT_FALSE(user.invitationID());
    EXPECT_FALSE(user.hasUnreadMail());
    EXPECT_FALSE(user.gameProgress());
    EXPECT_EQ(user.records().size(), 0u);
}

TEST_F(UserDataState, ChangeIsRaisedOnceWhenCountersMove) {
    user.syncRemoteProperties({{"current_stamina", 3}, {"vmoney", 10}, {"num_stars", 4}});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(user.stamina(), 3);
    EXPECT_EQ(user.token(), 10);
    EXPECT_EQ(user.numStars(), 4);

    // Values are compared after conversion: "10" equals the stored 10 and 4.0 equals 4. The keys
    // sent for the first time, fvmoney and max_stamina, carry the 0 they already hold.
    user.syncRemoteProperties({{"current_stamina", 3}, {"vmoney", "10"}, {"num_stars", 4.0}, {"fvmoney", 0},
                               {"max_stamina", 0}});
    EXPECT_EQ(changes, 1) << "the same values, one as numeric text, raise nothing";
    user.syncRemoteProperties({{"stamina_heal_time", 100.5}});
    EXPECT_EQ(changes, 2) << "the first heal time differs from the unset one";
    user.syncRemoteProperties({{"stamina_heal_time", "100.5"}});
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(user.healTime(), 100.5);

    user.syncRemoteProperties({{"num_items", {{"ITEM_ICE", 2}}}, {"profile", {{"name", "Usa"}}}, {"progress", Json::array()},
                               {"mail_unread", 1}, {"server_time", 5}});
    EXPECT_EQ(changes, 2) << "items, profile, progress, mail and clock are not counters";

    // A non-zero result code changes nothing about the copying.
    user.syncRemoteProperties({{"result_code", 101}, {"result_message", "short"}, {"vmoney", 7}, {"fvmoney", "3"}});
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(user.token(), 7);
    EXPECT_EQ(user.freeToken(), 3);
    EXPECT_EQ(user.totalToken(), 10);

    // Listeners see every counter already updated.
    int seenStars = -1;
    user.addEventListener(UserData::CHANGE, [&](platform::Event&) { seenStars = user.numStars(); });
    // This is the fourth change. The listener reads the stars although vmoney moved too, so an
    // event raised between the two assignments could show the old 4.
    user.syncRemoteProperties({{"vmoney", 1}, {"num_stars", 9}});
    EXPECT_EQ(seenStars, 9);

    // Values of the wrong type read as 0 and still count as a change.
    user.syncRemoteProperties({{"num_stars", "many"}, {"max_stamina", Json()}});
    EXPECT_EQ(user.numStars(), 0);
    EXPECT_EQ(changes, 5);
}

TEST_F(UserDataState, ItemsFromTheServerKeys) {
    // The server's item keys are translated to local names, numeric text is accepted, and a key
    // without a local name, such as OTHER, is dropped. An item the answer does not mention, here
    // cloud, is still present with 0.
    user.syncRemoteProperties({{"num_items",
                                {{"ITEM_KASHIWA", 1}, {"ITEM_ICE", "2"}, {"ITEM_KINAKO", 3}, {"ITEM_ISOBE", 4}, {"OTHER", 9}}}});
    const UserData::ItemCounts expected{{"skim", 1}, {"skate", 2}, {"pestle", 3}, {"balloon", 4}, {"cloud", 0}};
    EXPECT_EQ(user.items(), expected);
    // A num_items value that is no object clears the counts instead of keeping the old ones, and
    // all five names stay in the map, so at() keeps working.
    user.syncRemoteProperties({{"num_items", "none"}});
    EXPECT_EQ(user.items(), (UserData::ItemCounts{{"skim", 0}, {"skate", 0}, {"pestle", 0}, {"balloon", 0}, {"cloud", 0}}));
}

TEST_F(UserDataState, ProfileIsReplacedAsAWhole) {
    // The id is sent as a number too large for 32 bits and must come back as text with every digit
    // intact.
    user.syncRemoteProperties({{"profile",
                                {{"name", "Usa"}, {"twitter_id", 123456789012LL}, {"screen_name", "usa"},
                                 {"profile_image_url", "https://img/1.png"}}}});
    EXPECT_EQ(user.userName(), "Usa");
    EXPECT_EQ(user.twitterID(), "123456789012");
    EXPECT_EQ(user.screenName(), "usa");
    // Keys absent from the new profile become unset. Merging would leave the old account's id
    // beside the new name.
    user.syncRemoteProperties({{"profile", {{"name", "Mochi"}}}});
    EXPECT_EQ(user.userName(), "Mochi");
    EXPECT_FALSE(user.twitterID());
    EXPECT_FALSE(user.screenName());
    EXPECT_FALSE(user.profileImageURL());
    user.syncRemoteProperties({{"profile", Json()}});
    EXPECT_FALSE(user.userName());
}

TEST_F(UserDataState, UnreadMailFlagOnlyForZeroAndOne) {
    user.syncRemoteProperties({{"mail_unread", 1}});
    EXPECT_TRUE(user.hasUnreadMail());
    // The flag is already true, and none of these values may alter it. Text "0" is ignored here,
    // although the counters do accept numeric text.
    for (const Json& v : {Json(2), Json("0"), Json(), Json(true)}) {
        user.syncRemoteProperties({{"mail_unread", v}});
        EXPECT_TRUE(user.hasUnreadMail()) << v.dump();
    }
    user.syncRemoteProperties({{"mail_unread", 0}});
    EXPECT_FALSE(user.hasUnreadMail());
}

TEST_F(UserDataState, SettingsGiveIntervalAndPrice) {
    // The interval may arrive as text, and a fractional price loses its fraction: 12.7 becomes 12.
    user.syncRemoteProperties({{"etc", {{"stamina_shop", {{"recovery_time", "300"}, {"price", 12.7}}}}}});
    EXPECT_EQ(user.recoverInterval(), 300);
    EXPECT_EQ(user.staminaShopPrice(), 12);
    // setEtc replaces the settings as a whole, so an object without stamina_shop brings both
    // values back to -1.
    user.setEtc({{"disable", {{"gift_code", 1}}}});
    EXPECT_EQ(user.recoverInterval(), -1);
    EXPECT_EQ(user.staminaShopPrice(), -1);
    user.setEtc(Json());
    EXPECT_EQ(user.recoverInterval(), -1);
}

TEST_F(UserDataState, StaminaRefillCarriesThePartOfAnIntervalAlreadyWaited) {
    const double T = 1'000'000;
    staminaState(T, 2, 5, 300);
    // 650 seconds at 300 per point give two whole points, 2 + 2 = 4. The heal time moves by 2 *
    // 300 = 600 only, so the 50 seconds left over count towards the next point, due in 300 - 50 =
    // 250.
    loop.advance(650'000);
    EXPECT_EQ(user.syncedUnixtime(), T + 650);
    user.updateStamina();
    EXPECT_EQ(user.stamina(), 4);
    EXPECT_EQ(user.healTime(), T + 600);
    EXPECT_EQ(user.staminaHealTime(), 250);

    // Far later: six points healed, cut to the three missing; then full sets the clock to now.
    staminaState(T, 2, 5, 300);
    // The clock was set back to T, so now is T + 2000, enough for six points. The heal time
    // advances only for the three points granted, 3 * 300 = 900. The second call finds the stamina
    // full and moves the heal time to now.
    loop.advance(2'000'000);
    user.updateStamina();
    EXPECT_EQ(user.stamina(), 5);
    EXPECT_EQ(user.healTime(), T + 900);
    user.updateStamina();
    EXPECT_EQ(user.healTime(), T + 2000);

    // Above the cap nothing is added and the heal time becomes now.
    staminaState(T, 6, 5, 300);
    loop.advance(1000);
    user.updateStamina();
    EXPECT_EQ(user.stamina(), 6);
    EXPECT_EQ(user.healTime(), T + 1);
}

TEST_F(UserDataState, StaminaWithoutAUsableIntervalOrClock) {
    const double T = 5000;
    // An interval of zero or less cannot be used to count points, so 100 seconds of waiting must
    // leave both stamina and heal time untouched.
    for (int interval : {0, -1, -300}) {
        staminaState(T, 1, 5, interval);
        loop.advance(100'000);
        user.updateStamina();
        EXPECT_EQ(user.stamina(), 1) << interval;
        EXPECT_EQ(user.healTime(), T) << interval;
    }
    // A heal time ahead of the clock takes nothing away.
    staminaState(T, 3, 5, 300);
    // The elapsed time is now -400 seconds. Counted in intervals of 300 that would be a negative
    // number of points, which must not be subtracted from the 3.
    user.syncRemoteProperties({{"stamina_heal_time", T + 400}});
    user.updateStamina();
    EXPECT_EQ(user.stamina(), 3);
    EXPECT_EQ(user.healTime(), T + 400);
    // No heal time at all: nothing heals.
    UserData fresh;
    // Interval and cap are present, but neither a server time nor a heal time, so there is no span
    // to count points from.
    fresh.syncRemoteProperties({{"etc", {{"stamina_shop", {{"recovery_time", 300}}}}}, {"max_stamina", 5}});
    fresh.updateStamina();
    EXPECT_EQ(fresh.stamina(), 0);
    // Extreme counters stay in range.
    staminaState(T, -2147483647 - 1, 2147483647, 1);
    loop.advance(1e9);
    user.updateStamina();
    EXPECT_LE(user.stamina(), 2147483647);
}

TEST_F(UserDataState, ServerClockRunsOnTheLoopsClock) {
    // The 200 ms before the answer must not count, since the server time is tied to the moment of
    // the sync. 50.5 + 0.4 = 50.9 reads as 50, and 0.3 more gives 51.2, read as 51. With the early
    // 200 ms the first check would already see 51.
    loop.advance(200);
    user.syncRemoteProperties({{"server_time", 50.5}});
    loop.advance(400);
    EXPECT_EQ(user.syncedUnixtime(), 50);
    loop.advance(300);
    EXPECT_EQ(user.syncedUnixtime(), 51);
}

TEST_F(UserDataState, DeviceSettingsAndPlayIds) {
    EXPECT_EQ(user.getRevision("LOCALE"), 0);
    user.setRevision("LOCALE", 12);
    EXPECT_EQ(user.getRevision("LOCALE"), 12);
    EXPECT_FALSE(user.getTutorialShown("1-1"));
    user.setTutorialShown("1-1");
    EXPECT_TRUE(user.getTutorialShown("1-1"));

    user.setTransaction_name("https://server/api/tool/takeover_start");
    user.setTransaction_id("tx");
    user.setTakeover_user_id("42");
    // Resetting clears the name and id of the transaction but keeps the takeover user id.
    user.resetTransaction();
    EXPECT_FALSE(user.transaction_name());
    EXPECT_FALSE(user.transaction_id());
    EXPECT_EQ(user.takeover_user_id(), "42");

    std::string a = user.makePlayId(), b = user.makePlayId();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, b);
    // npos means that no character outside the permitted set was found.
    EXPECT_EQ(a.find_first_not_of(UserData::PLAY_ID_CHARACTERS), std::string::npos);
}

TEST_F(UserDataState, ProgressForwardsAndAFailedListStopsTheSync) {
    user.syncRemoteProperties({{"progress", {{{"node_id", "s1"}, {"node_kind", "GAME"}, {"achievement_clear", 1},
                                              {"clear_time", 40}}}}});
    auto s1 = user.getRecordAs<GameNodeRecordData>("s1");
    ASSERT_TRUE(s1);
    EXPECT_TRUE(s1->clear);
    // The stored time goes from the 40 of the answer to 35. With s1 cleared, the next node, g1,
    // becomes selectable.
    user.updateRecord("s1", GameNodeRecordData(true, 35, 0, true));
    EXPECT_EQ(user.getRecordAs<GameNodeRecordData>("s1")->time, 35);
    EXPECT_TRUE(StageTree::getStageTree()->isSelectableNode("g1", user));

    // Json keeps its keys sorted, so the order written here is lost. What is applied before the
    // failure follows the sync's own order: server_time sorts after progress yet is applied, while
    // mail_unread sorts before it and is not.
    Json answer = {{"server_time", 77},
                   {"num_items", {{"ITEM_ICE", 5}}},
                   {"progress",
                    {{{"node_id", "g1"}, {"node_kind", "GIFT"}, {"gift", 1}}, {{"node_id", "s3"}, {"node_kind", "SOON"}}}},
                   {"mail_unread", 1},
                   {"vmoney", 99}};
    EXPECT_THROW(user.syncRemoteProperties(answer), platform::Error);
    EXPECT_EQ(user.serverTime(), 77) << "keys before the list stay applied";
    EXPECT_EQ(user.items().at("skate"), 5);
    EXPECT_FALSE(user.records().recordExists("g1")) << "no part of the list is applied";
    EXPECT_FALSE(user.hasUnreadMail()) << "keys after the list are not applied";
    EXPECT_EQ(user.token(), 0);
    // The exception leaves the sync before vmoney is copied, so no event is raised; the earlier
    // progress answer raised none either.
    EXPECT_EQ(changes, 0);
}

TEST_F(UserDataState, LocalRecordsRoundTrip) {
    testsupport::TempDir dir;
    // The directory must be set before any storage is initialized, as all three users are to share
    // the same files.
    platform::Settings::set("STORAGE_DIR", dir.path().string());
    {
        // The inner scope destroys the first user before the second one loads, so the values can
        // only come from what was written.
        UserData first;
        first.initializeEncryptedStorage();
        first.initializeDeviceStorage();
        first.initializeGameProgressSaveData();
        // With no files yet, initializing leaves the defaults: no user id, volume 1 and no
        // suspended play.
        EXPECT_FALSE(first.userID());
        EXPECT_EQ(first.volumeBGM(), 1);
        EXPECT_FALSE(first.gameProgress());

        first.setUuid("0f0e-uuid");
        first.setUserID("1001");
        first.setIcloudCertificationNumber("cert");
        first.setVolumeSE(0.25);
        first.setRevision("STAGE_TREE", 3);
        first.setTutorialShown("2-1");
        GameProgressSaveData record;
        record.init("s2", "play");
        first.setGameProgress(record);
        first.writeEncryptedStorage();
        first.writeDeviceStorage();
        first.writeGameProgressSaveData();
    }
    UserData second;
    second.initializeEncryptedStorage();
    second.initializeDeviceStorage();
    second.initializeGameProgressSaveData();
    EXPECT_EQ(second.uuid(), "0f0e-uuid");
    EXPECT_EQ(second.userID(), "1001");
    EXPECT_EQ(second.icloudCertificationNumber(), "cert");
    EXPECT_EQ(second.volumeSE(), 0.25);
    EXPECT_EQ(second.getRevision("STAGE_TREE"), 3);
    EXPECT_TRUE(second.getTutorialShown("2-1"));
    ASSERT_TRUE(second.gameProgress());
    EXPECT_EQ(second.gameProgress()->nodeId, "s2");

    // Writing no suspended play deletes its file.
    second.setGameProgress(std::nullopt);
    second.writeGameProgressSaveData();
    UserData third;
    third.initializeGameProgressSaveData();
    EXPECT_FALSE(third.gameProgress());
    // The setting is static and would otherwise still name the temporary directory in later tests.
    platform::Settings::reset();
}
