/*
 * Exercises the locally stored records, namely identity, device settings and suspended play,
 * through their readers and writers against a temporary folder. Settings and play become files of
 * their own through LocalRequest, while the identity is an item inside the encrypted store; the
 * three share one versioned, compressed container format. The fixture redirects storage before
 * each test and afterwards undoes the process-wide settings and write fault. store() builds files
 * by hand for contents and versions the writers would not produce.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/AppInfo.h"
#include "data/DeviceStorageReader.h"
#include "data/DeviceStorageWriter.h"
#include "data/EncryptedStorageReader.h"
#include "data/EncryptedStorageWriter.h"
#include "data/GameProgressSaveDataReader.h"
#include "data/GameProgressSaveDataWriter.h"
#include "data/LocalRequest.h"
#include "data/RecordContainer.h"
#include "platform/codec/Zlib.h"
#include "platform/files/EncryptedLocalStore.h"
#include "platform/files/Files.h"
#include "platform/files/Settings.h"
#include "platform/runtime/Error.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"

namespace rabbit {
namespace {

class LocalRecords : public testing::Test {
protected:
    void SetUp() override {
        // Must happen before the first read or write of a test, as the storage paths are derived
        // from this setting.
        platform::Settings::set("STORAGE_DIR", dir.path().string());
    }
    void TearDown() override {
        // Cleared here as well, because a test that stops early at a failed ASSERT would otherwise
        // leave writes failing for the tests after it.
        platform::Files::setWriteFaultForTests(nullptr);
        platform::Settings::reset();
    }

    // A stored file in the container, with any JSON text and version.
    void store(const std::string& name, const std::string& json, std::uint32_t version = 1) {
        // The version comes first as four bytes, highest byte first, so version 2 is 0, 0, 0, 2.
        // The JSON text follows directly.
        platform::Bytes plain = {static_cast<std::uint8_t>(version >> 24), static_cast<std::uint8_t>(version >> 16),
                                 static_cast<std::uint8_t>(version >> 8), static_cast<std::uint8_t>(version)};
        plain.insert(plain.end(), json.begin(), json.end());
        // The tag stays uncompressed in front; only the version and the JSON go through deflate.
        platform::Bytes bytes = platform::toBytes("DAT_ZM");
        const platform::Bytes z = platform::Zlib::deflate(plain);
        bytes.insert(bytes.end(), z.begin(), z.end());
        LocalRequest::writeStorageFile(name, bytes);
    }

    static void failWrites() {
        // The hook ignores the path it is given, so it makes writes to the encrypted store fail
        // just like writes to plain files.
        platform::Files::setWriteFaultForTests([](const std::filesystem::path&) {
            throw platform::Error::named("IOError", "disk full (injected)", 28);
        });
    }

    testsupport::TempDir dir;
    // The storage traces are debug lines: kept here, never shown at the default level.
    testsupport::LogRecorder log{platform::Log::Level::Debug};
};

// Builds a record whose values mostly differ from those init() sets, so a field lost in storage
// shows up in a comparison. It includes text outside ASCII, fractions, negative coordinates, an
// item count of 0 and a step with id 0.
GameProgressSaveData playedRecord() {
    GameProgressSaveData r;
    r.init("3-12", "play-ω-1");
    r.state = GameProgressSaveData::STATE_MISS_BY_EATEN;
    r.spentItems = std::map<std::string, std::int32_t>{{"skim", 1}, {"balloon", 0}, {"pestle", 2}};
    r.time = 12.345678;
    r.strokes = 9;
    r.cancelable = false;
    r.currentLevelStatus = {{"colorSwitch_color", "blue"}};
    r.gameLogArray = nlohmann::json::parse(R"([{"x":1.5,"y":-3,"action":0},{"x":0,"y":0,"action":1,"option":"ITEM_ICE"}])");
    r.life = 1;
    r.missCount = 2;
    r.respawnStepUniqueId = 17;
    r.respawnPoint_x = -4.25;
    r.respawnPoint_y = 3.5;
    r.respawnStatus_item = "skate";
    // Left unset beside a set respawnStatus_item, so the round trip also has to carry an absent
    // value.
    r.respawnStatus_tempSpentItem = std::nullopt;
    r.respawnStatus_itemUsedFromMenu = true;
    r.usingItem = "cloud";
    r.tempSpentItem = "cloud";
    r.itemPurchasedFromMenu = true;
    r.playerCoord_x = 10;
    r.playerCoord_y = -812.75;
    r.frame = 4321;
    r.setStepStatus({{"SAVE_state", "open"}, {"SAVE_isOpen", true}}, 4);
    r.setStepStatus({{"SAVE_state", "壊れた"}}, 0);
    return r;
}

// Comparing the JSON covers what the writer stores. The direct comparisons are needed as well,
// because a fault in toJSON() would affect both sides alike and stay hidden.
void expectSameRecord(const GameProgressSaveData& a, const GameProgressSaveData& b) {
    EXPECT_EQ(GameProgressSaveDataWriter::toJSON(a), GameProgressSaveDataWriter::toJSON(b));
    EXPECT_EQ(a.nodeId, b.nodeId);
    EXPECT_EQ(a.spentItems, b.spentItems);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.respawnStatus_tempSpentItem, b.respawnStatus_tempSpentItem);
    EXPECT_EQ(a.stepStatusData, b.stepStatusData);
}

TEST_F(LocalRecords, OnTheFirstRunEveryRecordReadsAsAbsent) {
    const EncryptedStorage identity = EncryptedStorageReader::read();
    EXPECT_FALSE(identity.userID || identity.uuid || identity.certNum);

    const DeviceStorage device = DeviceStorageReader::read();
    EXPECT_EQ(device.volumeBGM, 1);
    EXPECT_EQ(device.volumeSE, 1);
    // With no file, the two collections are present but empty, unlike the transaction fields,
    // which are unset.
    EXPECT_EQ(device.assetRevisions, (std::map<std::string, std::int32_t>{}));
    EXPECT_EQ(device.tutorialShown, std::set<std::string>{});
    EXPECT_FALSE(device.transaction_name || device.transaction_id || device.takeover_user_id);

    // An absent play is an empty optional, so callers can tell it from a stored record that
    // happens to be neutral.
    EXPECT_FALSE(GameProgressSaveDataReader::read());
    // Reading created nothing.
    EXPECT_FALSE(LocalRequest::storageFileIsAvailable(AppInfo::DS_NAME()));
    EXPECT_FALSE(LocalRequest::storageFileIsAvailable(AppInfo::GPSD_NAME()));
}

TEST_F(LocalRecords, TheIdentityRoundTripsThroughTheEncryptedStore) {
    EncryptedStorage identity;
    identity.userID = "100200300";
    identity.uuid = "6f1c1a52-7f1e-4b8e-9a0e-2b1e5c0d9f11";
    identity.certNum = std::nullopt;
    EncryptedStorageWriter::write(identity);
    EXPECT_EQ(EncryptedStorageReader::read(), identity);

    // Stored as a container item under ELS_KEY, not as a file of its own.
    const auto item = platform::EncryptedLocalStore::open().getItem(AppInfo::ELS_KEY());
    // The item is dereferenced below, so the test has to stop here if it is missing.
    ASSERT_TRUE(item);
    // The unset certNum is stored as an explicit null and not left out.
    EXPECT_EQ(RecordContainer::read(*item), nlohmann::json::parse(
                                                R"({"userID":"100200300","uuid":"6f1c1a52-7f1e-4b8e-9a0e-2b1e5c0d9f11","certNum":null})"));

    // The title's data reset empties the store: the identity reads as cleared.
    platform::EncryptedLocalStore::open().reset();
    EXPECT_EQ(EncryptedStorageReader::read(), EncryptedStorage());
}

TEST_F(LocalRecords, DeviceSettingsRoundTripWithTextsOutsideAscii) {
    DeviceStorage d;
    d.assetRevisions = std::map<std::string, std::int32_t>{{"STAGE_TREE", 12}, {"ロケール", 3}};
    d.tutorialShown = std::set<std::string>{"TUTORIAL_1", "チュートリアル"};
    d.volumeBGM = 0.25;
    // 0 is a real setting and must not come back as the default volume of 1.
    d.volumeSE = 0;
    d.transaction_name = "https://game.test/api/tool/takeover_start";
    d.transaction_id = "tx-é-9";
    d.takeover_user_id = "777";
    DeviceStorageWriter::write(d);
    EXPECT_EQ(DeviceStorageReader::read(), d);

    const std::string path = LocalRequest::storagePath(AppInfo::DS_NAME()).string();
    // These lines are visible only because the fixture's recorder listens at debug level.
    EXPECT_TRUE(log.wrote("[LocalRequest] " + path + " に保存"));
    EXPECT_TRUE(log.wrote("[LocalRequest] " + path + " から読み込み"));
}

// A first start saves and reads its records dozens of times: at the default level none of that,
// nor the player's folders, reaches the console.
TEST_F(LocalRecords, StorageTracesAreDebugLinesOnly) {
    auto saveReadAndDelete = [] {
        DeviceStorageWriter::write(DeviceStorage{});
        DeviceStorageReader::read();
        GameProgressSaveDataWriter::write(playedRecord());
        GameProgressSaveDataReader::read();
        GameProgressSaveDataWriter::write(std::optional<GameProgressSaveData>());
    };
    {
        // Scoped so that this recorder is gone before the debug one below takes over.
        testsupport::LogRecorder shown{platform::Log::DEFAULT_LEVEL};
        saveReadAndDelete();
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(shown.lines().empty()) << shown.lines().front().text;
    }
    testsupport::LogRecorder debug{platform::Log::Level::Debug};
    saveReadAndDelete();
    // One line per step: settings written and read, play written and read, then the play file
    // deleted. Each of the five names the storage folder.
    EXPECT_EQ(debug.count(dir.path().string()), 5u);
    for (const auto& line : debug.lines()) EXPECT_EQ(line.level, platform::Log::Level::Debug) << line.text;
}

TEST_F(LocalRecords, ClearKeepsTheTakeoverUserId) {
    DeviceStorage d;
    d.volumeBGM = 0.5;
    d.transaction_id = "t";
    d.tutorialShown->insert("x");
    d.takeover_user_id = "55";
    d.clear();
    DeviceStorage fresh;
    // The expected value is a default record plus the one field that clear() must spare.
    fresh.takeover_user_id = "55";
    EXPECT_EQ(d, fresh);
}

TEST_F(LocalRecords, ADeviceFileWithNullMembersKeepsItsTakeoverUserId) {
    // Null members stand before the id in this file, so the reader has to get past them without
    // giving up or resetting the record.
    store(AppInfo::DS_NAME(),
          R"({"assetRevisions":null,"tutorialShown":null,"volumeBGM":null,"transaction_name":null,"takeover_user_id":"u-9"})");
    const DeviceStorage d = DeviceStorageReader::read();
    EXPECT_EQ(d.takeover_user_id, "u-9");
    // A null collection reads as unset, whereas a missing file gives an empty one.
    EXPECT_FALSE(d.assetRevisions);
    EXPECT_FALSE(d.tutorialShown);
    EXPECT_FALSE(d.transaction_name);
    // A null volume reads as 0, a missing one as not-a-number (the boot scene repairs both).
    EXPECT_EQ(d.volumeBGM, 0);
    EXPECT_TRUE(std::isnan(d.volumeSE));
}

TEST_F(LocalRecords, TheSuspendedPlayRoundTripsEveryField) {
    const GameProgressSaveData r = playedRecord();
    GameProgressSaveDataWriter::write(r);
    const auto back = GameProgressSaveDataReader::read();
    ASSERT_TRUE(back);
    expectSameRecord(*back, r);
    // Pins the number of stored members. Adding or removing a field means changing this number
    // along with the writer and the reader.
    EXPECT_EQ(GameProgressSaveDataWriter::toJSON(r).size(), 25u);

    // A record made without init: its unset numbers are stored as null and read back as 0.
    GameProgressSaveData unset;
    // JSON has no not-a-number, so an unset number does not survive the trip as unset: time goes
    // in as NaN, is stored as null and returns as 0.
    GameProgressSaveDataWriter::write(unset);
    const auto u = GameProgressSaveDataReader::read();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->state, "neutral");
    EXPECT_FALSE(u->nodeId);
    // The JSON members keep their null, unlike the numbers below.
    EXPECT_TRUE(u->gameLogArray.is_null() && u->stepStatusData.is_null());
    EXPECT_EQ(u->time, 0);
    EXPECT_EQ(u->respawnPoint_x, 0);
}

TEST_F(LocalRecords, MissingSuspendedPlayMembersFollowTheFieldTypes) {
    // The types decide what a gap means: a missing coordinate becomes not-a-number, a missing
    // integer 0, a missing flag false and a missing optional stays unset. Fractions are cut toward
    // zero, so 2.9 gives 2 and -7.5 gives -7, where rounding down would give -8.
    store(AppInfo::GPSD_NAME(), R"({"nodeId":"1-1","state":"start","time":null,"life":2.9,"frame":-7.5})");
    const auto r = GameProgressSaveDataReader::read();
    ASSERT_TRUE(r);
    // A "start" record reads like any other.
    EXPECT_EQ(r->state, "start");
    EXPECT_EQ(r->nodeId, "1-1");
    EXPECT_FALSE(r->playId);
    EXPECT_EQ(r->time, 0);
    EXPECT_TRUE(std::isnan(r->playerCoord_x));
    EXPECT_EQ(r->life, 2);
    EXPECT_EQ(r->frame, -7);
    EXPECT_EQ(r->respawnStepUniqueId, 0);
    EXPECT_FALSE(r->cancelable);
    EXPECT_FALSE(r->spentItems);
}

TEST_F(LocalRecords, WritingNoSuspendedPlayDeletesTheFileOrDoesNothing) {
    // Both nullptr and an empty optional mean that there is no play. With no file to delete, this
    // call must not even log.
    GameProgressSaveDataWriter::write(nullptr);
    EXPECT_TRUE(log.lines().empty());
    GameProgressSaveDataWriter::write(playedRecord());
    EXPECT_TRUE(GameProgressSaveDataReader::read());
    GameProgressSaveDataWriter::write(std::optional<GameProgressSaveData>());
    EXPECT_FALSE(GameProgressSaveDataReader::read());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text, "[LocalRequest] " + LocalRequest::storagePath(AppInfo::GPSD_NAME()).string() + " を削除");
    // The file is already gone, so a second delete must be silent and must not throw.
    const std::size_t before = log.lines().size();
    LocalRequest::deleteStorageFile(AppInfo::GPSD_NAME());
    EXPECT_EQ(log.lines().size(), before);
}

TEST_F(LocalRecords, EveryReaderFailsOnARecordOfVersion2) {
    store(AppInfo::DS_NAME(), "{}", 2);
    store(AppInfo::GPSD_NAME(), "{}", 2);
    // The identity lives inside the encrypted store, which store() cannot reach, so the same
    // container is put together here by hand.
    platform::EncryptedLocalStore::open().setItem(AppInfo::ELS_KEY(), [] {
        platform::Bytes plain = {0, 0, 0, 2, '{', '}'};
        platform::Bytes out = platform::toBytes("DAT_ZM");
        const platform::Bytes z = platform::Zlib::deflate(plain);
        out.insert(out.end(), z.begin(), z.end());
        return out;
    }());
    const std::function<void()> readers[] = {[] { DeviceStorageReader::read(); },
                                             [] { GameProgressSaveDataReader::read(); },
                                             [] { EncryptedStorageReader::read(); }};
    // The content {} is valid JSON, so the version number is what has to trigger the error.
    // ADD_FAILURE does not end the test, which lets the remaining readers run.
    for (const auto& read : readers) {
        try {
            read();
            ADD_FAILURE() << "a version 2 record was read";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.code(), 60000);
            EXPECT_EQ(e.message(), "セーブデータ破損 バージョン : 2");
        }
    }
}

TEST_F(LocalRecords, ADamagedRecordFailsInsteadOfReadingAsCleared) {
    // The tag is right but what follows is no compressed stream, so the failure has to come from
    // behind the tag check.
    LocalRequest::writeStorageFile(AppInfo::DS_NAME(), platform::toBytes("DAT_ZM not a stream"));
    EXPECT_THROW(DeviceStorageReader::read(), platform::Error);
    // Unlike null or a missing member, a word in a number field is an error.
    store(AppInfo::GPSD_NAME(), R"({"life":"three"})");
    EXPECT_THROW(GameProgressSaveDataReader::read(), platform::Error);
}

// Every record write is atomic: a failure during the write leaves the old record readable.
TEST_F(LocalRecords, AFailedWriteLeavesTheOldRecordReadable) {
    EncryptedStorage identity;
    identity.userID = "1";
    identity.uuid = "u";
    EncryptedStorageWriter::write(identity);
    DeviceStorage device;
    device.volumeSE = 0.3;
    DeviceStorageWriter::write(device);
    const GameProgressSaveData play = playedRecord();
    GameProgressSaveDataWriter::write(play);

    // Faults start only now, after a good copy of the three records is on disk. The new versions
    // differ from the old in one field each, enough to show which one is read back.
    failWrites();
    EncryptedStorage other = identity;
    other.userID = "2";
    DeviceStorage louder = device;
    louder.volumeSE = 1;
    GameProgressSaveData later = play;
    later.frame = 99999;
    // The writers have to pass the failure on to the caller and not swallow it.
    EXPECT_THROW(EncryptedStorageWriter::write(other), platform::Error);
    EXPECT_THROW(DeviceStorageWriter::write(louder), platform::Error);
    EXPECT_THROW(GameProgressSaveDataWriter::write(later), platform::Error);
    // Lifted before reading back, so the checks below run under normal file access.
    platform::Files::setWriteFaultForTests(nullptr);

    EXPECT_EQ(EncryptedStorageReader::read(), identity);
    EXPECT_EQ(DeviceStorageReader::read(), device);
    expectSameRecord(*GameProgressSaveDataReader::read(), play);
    // No temporary file was left behind.
    for (const auto& name : platform::Files::list(dir.path()))
        EXPECT_TRUE(name == AppInfo::DS_NAME() || name == AppInfo::GPSD_NAME() ||
                    name == platform::EncryptedLocalStore::kFileName)
            << name;
}

TEST_F(LocalRecords, StoragePathsCannotLeaveTheStorageFolder) {
    // Covers a climb to the parent, an absolute path, an empty name, and a climb behind a
    // subfolder: a/../../b resolves to ../b.
    for (const char* bad : {"../outside", "/etc/passwd", "", "a/../../b"})
        EXPECT_THROW(LocalRequest::storagePath(bad), platform::Error) << bad;
    EXPECT_EQ(LocalRequest::storagePath("name"), dir.path() / "name");
}

}  // namespace
}  // namespace rabbit
