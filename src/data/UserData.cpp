/*
 * Holds the player's state in memory: the local records, the server's settings, stamina, progress
 * and play ids. The local records are loaded and saved whole by the initialize and write methods,
 * and the setters change memory alone until a write follows. Server answers enter through
 * syncRemoteProperties, which overwrites the members an answer carries and raises CHANGE when a
 * counter differs. Between answers, updateStamina advances the stamina from an estimate of the
 * server's clock, so it depends on the server time and settings of an earlier answer.
 */
#include "data/UserData.h"

#include <cmath>
#include <limits>

#include "data/DeviceStorageReader.h"
#include "data/DeviceStorageWriter.h"
#include "data/EncryptedStorageReader.h"
#include "data/EncryptedStorageWriter.h"
#include "data/GameProgressSaveDataReader.h"
#include "data/GameProgressSaveDataWriter.h"
#include "data/GoodsKind.h"
#include "data/ValueConversion.h"
#include "platform/runtime/EventLoop.h"

namespace rabbit {

namespace {

using Json = nlohmann::json;
using VC = ValueConversion;

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// A profile member as text: texts as they are, other values in their JSON form (a numeric
// account id, say), null and absent as null.
std::optional<std::string> profileText(const Json& profile, const char* key) {
    const Json* v = VC::member(profile, key);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    return v->dump();
}

// A counter of the answer compared with the value held, as loose equality does: numbers,
// numeric texts and booleans by their number; anything else always differs.
bool differs(double held, const Json& value) {
    // Null, arrays and objects have no number to compare here, so they count as a change.
    if (!value.is_number() && !value.is_string() && !value.is_boolean()) return true;
    // Written as a negated equality so that NaN on either side counts as different.
    return !(held == VC::toNumber(&value));
}

// One of the six counters: notes a difference and stores the answer's value.
void syncCounter(const Json& answer, const char* key, std::int32_t& field, bool& changed) {
    const Json* v = VC::member(answer, key);
    // An absent counter keeps its held value and does not count as a change.
    if (!v) return;
    if (differs(field, *v)) changed = true;
    field = VC::toInt32(v);
}

}  // namespace

// The two times start as NaN, meaning not known yet. The first heal time in an answer therefore
// differs from the held one and is announced as a change.
UserData::UserData()
    : serverTime_(NOT_A_NUMBER), healTime_(NOT_A_NUMBER), random_(std::random_device{}()) {
    encryptedStorage_.clear();
}

UserData::~UserData() = default;

// --- Device settings ---

void UserData::resetTransaction() {
    deviceStorage_.transaction_name.reset();
    deviceStorage_.transaction_id.reset();
}

std::int32_t UserData::getRevision(const std::string& assetId) const {
    // An asset without a stored revision reads as revision 0, whether the whole map or just its
    // entry is absent.
    if (!deviceStorage_.assetRevisions) return 0;
    auto it = deviceStorage_.assetRevisions->find(assetId);
    return it == deviceStorage_.assetRevisions->end() ? 0 : it->second;
}

void UserData::setRevision(const std::string& assetId, std::int32_t revision) {
    // The map is created on the first write, so a record that never had one stays distinct from
    // one with an empty map.
    if (!deviceStorage_.assetRevisions) deviceStorage_.assetRevisions.emplace();
    (*deviceStorage_.assetRevisions)[assetId] = revision;
}

bool UserData::getTutorialShown(const std::string& tutorialId) const {
    return deviceStorage_.tutorialShown && deviceStorage_.tutorialShown->count(tutorialId) != 0;
}

void UserData::setTutorialShown(const std::string& tutorialId) {
    if (!deviceStorage_.tutorialShown) deviceStorage_.tutorialShown.emplace();
    deviceStorage_.tutorialShown->insert(tutorialId);
}

// --- Local records ---

void UserData::initializeEncryptedStorage() { encryptedStorage_ = EncryptedStorageReader::read(); }
void UserData::initializeDeviceStorage() { deviceStorage_ = DeviceStorageReader::read(); }
void UserData::initializeGameProgressSaveData() { gameProgress_ = GameProgressSaveDataReader::read(); }
void UserData::writeEncryptedStorage() const { EncryptedStorageWriter::write(encryptedStorage_); }
void UserData::writeDeviceStorage() const { DeviceStorageWriter::write(deviceStorage_); }
void UserData::writeGameProgressSaveData() const { GameProgressSaveDataWriter::write(gameProgress_); }

// --- Server settings ---

namespace {

std::int32_t staminaShopValue(const Json& etc, const char* key) {
    const Json* shop = VC::member(etc, "stamina_shop");
    const Json* v = shop ? VC::member(*shop, key) : nullptr;
    // The -1 for a missing setting lets updateStamina recognise an unknown interval, as it heals
    // nothing unless the interval is positive.
    if (!v) return -1;
    return VC::toInt32(v);
}

}  // namespace

std::int32_t UserData::recoverInterval() const { return staminaShopValue(etc_, "recovery_time"); }
std::int32_t UserData::staminaShopPrice() const { return staminaShopValue(etc_, "price"); }

// --- Stamina and the server clock ---

std::int32_t UserData::syncedUnixtime() const {
    double now = platform::EventLoop::current().now();
    // The server time is in seconds and the loop's clock in milliseconds. With a server time of
    // 1000 received 2500 ms ago, the estimate is 1002.5 seconds before the conversion.
    return VC::toInt32((serverTime_ * 1000 + (now - serverTimeUpdated_)) / 1000);
}

std::int32_t UserData::staminaHealTime() const {
    // Seconds left until the next point: with an interval of 180, a heal time of 1000 and a clock
    // at 1060, 120 remain.
    return VC::toInt32(recoverInterval() + healTime_ - syncedUnixtime());
}

void UserData::updateStamina() {
    const std::int32_t now = syncedUnixtime();
    // Taken in 64 bits because the difference of two 32-bit values may not fit in 32.
    const std::int64_t missing = std::int64_t(maxStamina_) - stamina_;
    if (missing <= 0) {
        // While the stamina is full the heal time follows the clock, so the first point spent
        // later needs a whole interval to return.
        healTime_ = now;
        return;
    }
    const std::int32_t interval = recoverInterval();
    // Without a positive interval (settings not known yet, or broken) nothing heals.
    if (interval <= 0) return;
    // Only whole intervals count: with a heal time of 1000, a clock at 1400 and an interval of
    // 180, 400 / 180 gives 2 points.
    double healed = std::floor((now - healTime_) / interval);
    // A heal time still ahead of the clock heals nothing yet; it never takes points away.
    if (std::isnan(healed) || healed <= 0) return;
    if (healed > double(missing)) healed = double(missing);
    // The sum stays at or below the cap, so it fits.
    stamina_ = std::int32_t(std::int64_t(stamina_) + std::int64_t(healed));
    // Moves on by the healed intervals and not to the clock, so the started interval is kept: in
    // the example above the heal time becomes 1360 and 40 seconds already count towards the next
    // point.
    healTime_ += healed * interval;
}

// --- Progress ---

std::shared_ptr<const NodeRecordData> UserData::getRecord(const std::string& nodeId) const {
    return records_.getRecord(nodeId);
}

void UserData::updateRecord(const std::string& nodeId, const NodeRecordData& record) {
    records_.updateRecord(nodeId, record);
}

// --- Play ids ---

void UserData::shiftPlayId() {
    // The next id becomes the current one and is then cleared, so a second shift without a new
    // next id leaves an empty play id.
    playId_ = nextPlayId_.value_or("");
    nextPlayId_.reset();
}

std::string UserData::makePlayId() {
    static const std::string characters = PLAY_ID_CHARACTERS;
    // The distribution includes both ends, hence the last index and not the size.
    std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
    std::string id;
    id.reserve(PLAY_ID_LENGTH);
    for (std::size_t i = 0; i < PLAY_ID_LENGTH; ++i) id += characters[pick(random_)];
    return id;
}

// --- Answer sync ---

const Json& UserData::syncRemoteProperties(const Json& answer) {
    // The members are read independently: one that is absent leaves what is held untouched.
    if (const Json* v = VC::member(answer, "server_time")) {
        serverTime_ = VC::toNumber(v);
        // Stamped together with the server time, since syncedUnixtime adds the time elapsed since
        // this moment.
        serverTimeUpdated_ = platform::EventLoop::current().now();
    }
    if (const Json* v = VC::member(answer, "num_items")) {
        // All five are set; a key the object lacks reads as 0.
        for (const GoodsKind* kind : GoodsKind::items())
            items_[std::string(kind->itemId())] = VC::toInt32(VC::member(*v, kind->toString()));
    }
    if (const Json* v = VC::member(answer, "profile")) {
        // The profile is replaced as a whole, so a key missing from it clears the text held
        // before.
        userName_ = profileText(*v, "name");
        twitterID_ = profileText(*v, "twitter_id");
        screenName_ = profileText(*v, "screen_name");
        profileImageURL_ = profileText(*v, "profile_image_url");
    }
    if (const Json* v = VC::member(answer, "progress")) records_.readProgressList(*v);
    if (const Json* v = VC::member(answer, "mail_unread")) {
        if (v->is_number()) {
            double n = v->get<double>();
            // Numbers other than 0 and 1 leave the mark as it was.
            if (n == 0) hasUnreadMail_ = false;
            if (n == 1) hasUnreadMail_ = true;
        }
    }
    if (const Json* v = VC::member(answer, "etc")) etc_ = *v;

    bool changed = false;
    syncCounter(answer, "current_stamina", stamina_, changed);
    syncCounter(answer, "max_stamina", maxStamina_, changed);
    if (const Json* v = VC::member(answer, "stamina_heal_time")) {
        if (differs(healTime_, *v)) changed = true;
        double t = VC::toNumber(v);
        // A heal time that is not a finite number is stored as 0, which keeps NaN out of the
        // stamina arithmetic.
        healTime_ = std::isfinite(t) ? t : 0;
    }
    syncCounter(answer, "vmoney", token_, changed);
    syncCounter(answer, "fvmoney", freeToken_, changed);
    syncCounter(answer, "num_stars", numStars_, changed);
    // Raised once, after the counters are stored, so a listener sees the new values together and
    // not a half-updated state.
    if (changed) dispatchEventWith(CHANGE);
    return answer;
}

}  // namespace rabbit
