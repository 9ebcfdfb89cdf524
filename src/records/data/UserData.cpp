/*
 * Holds the player's state in memory and runs the server calls that change it. Endpoint methods
 * build a JSON body and hand it to signedCall, which passes the answer through
 * syncRemoteProperties before the caller's handlers run; game_commit_transaction alone goes
 * straight to getAPI and syncs nothing. Play ids tie the stage calls together: stage_start sets
 * the current one, stage_again prepares the next and shiftPlayId moves it in. Changes to the local
 * records stay in memory until the matching write method is called.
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
#include "utils/ValueConversion.h"
#include "data/GameLog.h"
#include "net/RemoteRequest.h"
#include "net/RequestHash.h"
#include "net/URLDefines.h"
#include "platform/crypto/Uuid.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "shop/Commodity.h"
#include "utils/compress.h"
#include "utils/encodeURIComponent.h"

namespace rabbit {

namespace {

using Json = nlohmann::json;
using VC = ValueConversion;

// Stands for a time not known yet. It equals nothing, itself included, so differs reports the
// first heal time to arrive as a change.
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// A profile member as text: texts as they are, other values in their JSON form (a numeric
// account id, say), null and absent as null.
std::optional<std::string> profileText(const Json& profile, const char* key) {
    const Json* v = VC::member(profile, key);
    if (!v || v->is_null()) return std::nullopt;
    // Texts are returned before the dump, which would put quotes around them. The number 123 and
    // the text "123" both give 123.
    if (v->is_string()) return v->get<std::string>();
    return v->dump();
}

// A counter of the answer compared with the value held, as loose equality does: numbers,
// numeric texts and booleans by their number; anything else always differs.
bool differs(double held, const Json& value) {
    // A held 5 matches 5 and "5", whereas null counts as different even from a held 0.
    if (!value.is_number() && !value.is_string() && !value.is_boolean()) return true;
    return !(held == VC::toNumber(&value));
}

// One of the six counters: notes a difference and stores the answer's value.
void syncCounter(const Json& answer, const char* key, std::int32_t& field, bool& changed) {
    // A counter the answer leaves out keeps its value. The comparison must come before the store,
    // and changed is only ever set here, so one flag can gather the result of several calls.
    const Json* v = VC::member(answer, key);
    if (!v) return;
    if (differs(field, *v)) changed = true;
    field = VC::toInt32(v);
}

}  // namespace

UserData::UserData()
    : serverTime_(NOT_A_NUMBER), healTime_(NOT_A_NUMBER), random_(std::random_device{}()) {
    encryptedStorage_.clear();
}

UserData::~UserData() = default;

// --- Device settings ---

void UserData::resetTransaction() {
    // Name and id are cleared as a pair, in memory only; writeDeviceStorage has to follow for the
    // stored record to lose them.
    deviceStorage_.transaction_name.reset();
    deviceStorage_.transaction_id.reset();
}

std::int32_t UserData::getRevision(const std::string& assetId) const {
    // No map at all and an asset missing from the map both read as revision 0; a lookup creates
    // neither.
    if (!deviceStorage_.assetRevisions) return 0;
    auto it = deviceStorage_.assetRevisions->find(assetId);
    return it == deviceStorage_.assetRevisions->end() ? 0 : it->second;
}

void UserData::setRevision(const std::string& assetId, std::int32_t revision) {
    // The map may be absent, and dereferencing an empty optional is undefined, so it is created on
    // first use.
    if (!deviceStorage_.assetRevisions) deviceStorage_.assetRevisions.emplace();
    (*deviceStorage_.assetRevisions)[assetId] = revision;
}

bool UserData::getTutorialShown(const std::string& tutorialId) const {
    // Only membership counts: with no set held, every tutorial reads as not shown.
    return deviceStorage_.tutorialShown && deviceStorage_.tutorialShown->count(tutorialId) != 0;
}

void UserData::setTutorialShown(const std::string& tutorialId) {
    if (!deviceStorage_.tutorialShown) deviceStorage_.tutorialShown.emplace();
    deviceStorage_.tutorialShown->insert(tutorialId);
}

// --- Local records ---

void UserData::initializeEncryptedStorage() { encryptedStorage_ = EncryptedStorageReader::read(); }
// The assignment runs only after the reader has returned, so a read that throws leaves the
// settings held before in place. The other two initialize methods work the same way.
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
    // -1 marks a setting the server has not sent, which keeps it apart from a real 0.
    // updateStamina takes it as "no healing".
    if (!v) return -1;
    return VC::toInt32(v);
}

}  // namespace

std::int32_t UserData::recoverInterval() const { return staminaShopValue(etc_, "recovery_time"); }
std::int32_t UserData::staminaShopPrice() const { return staminaShopValue(etc_, "price"); }

// --- Stamina and the server clock ---

std::int32_t UserData::syncedUnixtime() const {
    double now = platform::EventLoop::current().now();
    // The clock is the last server time plus the local milliseconds since it arrived. With
    // serverTime_ 1000 and 2500 ms gone by, the sum is 1002500 ms, or 1002.5 seconds before the
    // conversion to a whole number.
    return VC::toInt32((serverTime_ * 1000 + (now - serverTimeUpdated_)) / 1000);
}

std::int32_t UserData::staminaHealTime() const {
    // Seconds until the next point: interval 600, heal time 1000 and clock 1250 leave 350. The
    // result falls below 0 when a point is due and updateStamina has not yet run.
    return VC::toInt32(recoverInterval() + healTime_ - syncedUnixtime());
}

// Credits the points earned since healTime_, which marks the moment the current interval began. It
// relies on the server clock and on the recovery time in etc_, both of which come from
// syncRemoteProperties.
void UserData::updateStamina() {
    const std::int32_t now = syncedUnixtime();
    // Widened to 64 bits first, so the difference cannot overflow.
    const std::int64_t missing = std::int64_t(maxStamina_) - stamina_;
    if (missing <= 0) {
        // At or above the cap no time is saved up: the next interval starts to count from now, so
        // a point spent later takes a full interval to return.
        healTime_ = now;
        return;
    }
    const std::int32_t interval = recoverInterval();
    // Without a positive interval (settings not known yet, or broken) nothing heals.
    if (interval <= 0) return;
    // With heal time 1000, clock 2500 and interval 600, 1500 / 600 is 2.5, so two points are due.
    double healed = std::floor((now - healTime_) / interval);
    // A heal time still ahead of the clock heals nothing yet; it never takes points away.
    if (std::isnan(healed) || healed <= 0) return;
    // Limits the gain to the room left: ten points due with two missing give two.
    if (healed > double(missing)) healed = double(missing);
    // The sum stays at or below the cap, so it fits.
    stamina_ = std::int32_t(std::int64_t(stamina_) + std::int64_t(healed));
    // Moves on by whole intervals instead of jumping to now, so a started interval is not lost. In
    // the example above healTime_ becomes 2200 and the 300 seconds already waited still count.
    healTime_ += healed * interval;
}

// --- Progress ---

std::shared_ptr<const NodeRecordData> UserData::getRecord(const std::string& nodeId) const {
    return records_.getRecord(nodeId);
}

void UserData::updateRecord(const std::string& nodeId, const NodeRecordData& record) {
    // The merge raises no CHANGE event; syncRemoteProperties does that, and only for counters and
    // the heal time.
    records_.updateRecord(nodeId, record);
}

// --- Play ids ---

void UserData::shiftPlayId() {
    // Call this once after each stage_again that succeeded. A further call with no next id waiting
    // leaves playId_ empty.
    playId_ = nextPlayId_.value_or("");
    nextPlayId_.reset();
}

std::string UserData::makePlayId() {
    static const std::string characters = PLAY_ID_CHARACTERS;
    // The upper bound is inclusive, hence size() - 1; each character is drawn with equal chance.
    std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
    std::string id;
    id.reserve(PLAY_ID_LENGTH);
    for (std::size_t i = 0; i < PLAY_ID_LENGTH; ++i) id += characters[pick(random_)];
    return id;
}

// --- Answer sync ---

const Json& UserData::syncRemoteProperties(const Json& answer) {
    // Takes over whichever known members the answer carries and leaves the state behind absent
    // ones alone. The server time is stored together with the local time of its arrival, since
    // syncedUnixtime needs the two as a pair.
    if (const Json* v = VC::member(answer, "server_time")) {
        serverTime_ = VC::toNumber(v);
        serverTimeUpdated_ = platform::EventLoop::current().now();
    }
    if (const Json* v = VC::member(answer, "num_items")) {
        // All five are set; a key the object lacks reads as 0.
        for (const GoodsKind* kind : GoodsKind::items())
            items_[std::string(kind->itemId())] = VC::toInt32(VC::member(*v, kind->toString()));
    }
    // The four fields are replaced as a group: a profile without "screen_name" clears the one
    // held.
    if (const Json* v = VC::member(answer, "profile")) {
        userName_ = profileText(*v, "name");
        twitterID_ = profileText(*v, "twitter_id");
        screenName_ = profileText(*v, "screen_name");
        profileImageURL_ = profileText(*v, "profile_image_url");
    }
    // A bad list throws here. The records keep their state, but the clock, items and profile above
    // are already updated, while the counters below are not reached and no CHANGE is sent.
    if (const Json* v = VC::member(answer, "progress")) records_.readProgressList(*v);
    if (const Json* v = VC::member(answer, "mail_unread")) {
        // Only the numbers 0 and 1 move the flag; any other value leaves it as it was.
        if (v->is_number()) {
            double n = v->get<double>();
            if (n == 0) hasUnreadMail_ = false;
            if (n == 1) hasUnreadMail_ = true;
        }
    }
    // The settings are replaced whole, not merged, so a setting missing from the new "etc" is
    // gone.
    if (const Json* v = VC::member(answer, "etc")) etc_ = *v;

    // Gathers differences in the five counters and the heal time. Items, profile, progress and
    // mail do not touch it, so an answer that changes only those raises no CHANGE.
    bool changed = false;
    syncCounter(answer, "current_stamina", stamina_, changed);
    syncCounter(answer, "max_stamina", maxStamina_, changed);
    if (const Json* v = VC::member(answer, "stamina_heal_time")) {
        if (differs(healTime_, *v)) changed = true;
        double t = VC::toNumber(v);
        // A heal time that is no finite number is stored as 0, so updateStamina never computes
        // with an infinity from an answer.
        healTime_ = std::isfinite(t) ? t : 0;
    }
    syncCounter(answer, "vmoney", token_, changed);
    syncCounter(answer, "fvmoney", freeToken_, changed);
    syncCounter(answer, "num_stars", numStars_, changed);
    // Sent once and last, so that listeners find all values of the answer in place, not a mix of
    // old and new.
    if (changed) dispatchEventWith(CHANGE);
    return answer;
}

// --- Endpoint calls ---

namespace {

// The spent items under the server's item keys; an item the map lacks counts 0.
Json spendItems(const UserData::ItemCounts& spent) {
    // The result names each kind in GoodsKind::items(), spent or not. Keys of the map that match
    // no item id are dropped.
    Json out = Json::object();
    for (const GoodsKind* kind : GoodsKind::items()) {
        auto it = spent.find(std::string(kind->itemId()));
        out[kind->toString()] = it == spent.end() ? 0 : it->second;
    }
    return out;
}

std::string joined(const std::vector<std::string>& ids) {
    std::string out;
    // The comma goes in front of an id once there is text before it, so "a" and "b" give "a,b"
    // with none at the end.
    for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
    return out;
}

// An absent text keeps its member in the body with the value null, unlike members that are added
// only when present.
Json textOrNull(const std::optional<std::string>& t) { return t ? Json(*t) : Json(); }

std::size_t characterCount(const std::string& utf8) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. "あ" takes three bytes
    // and counts as 1.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::int32_t resultCode(const Json& answer) { return VC::toInt32(VC::member(answer, "result_code")); }

// What is left after paying; never below 0 where the server expects a balance, not a debt.
std::int64_t leftAfter(std::int64_t total, std::int64_t price) { return std::max<std::int64_t>(total - price, 0); }

}  // namespace

// Common route of the endpoint calls: a null body is sent as no data at all. The two optional
// hooks run on either side of the sync, and the caller receives the answer unchanged.
UserData::Answer UserData::signedCall(const std::string& url, Json body, void (UserData::*beforeSync)(const Json&),
                                      void (UserData::*afterSync)(const Json&)) {
    Json* data = body.is_null() ? nullptr : &body;
    return RemoteRequest::requestAPI(url, uuid(), userID(), system_, treeRevision_, data)
        .bind(lifetime_.token())
        .then([this, beforeSync, afterSync](const Json& answer) -> Json {
            // This hook still sees the state from before the answer; the one after the sync sees
            // the new balances. If the sync throws, the second hook does not run.
            if (beforeSync) (this->*beforeSync)(answer);
            syncRemoteProperties(answer);
            if (afterSync) (this->*afterSync)(answer);
            return answer;
        });
}

// Reads playId_ at the moment of the call, so the id must be set before the body is built.
Json UserData::playerOf(const std::string& nodeId) const { return {{"node_id", nodeId}, {"play_id", playId_}}; }

void UserData::raisePaymentMenuUpdate(const Json& answer) {
    // Listeners hear of the menu only for these two codes, while the sync that follows happens for
    // any code. As a hook before the sync, it runs while the counters still hold their old values.
    const std::int32_t code = resultCode(answer);
    if (code == 0 || code == 200) dispatchEventWith(PAYMENT_MENU_UPDATE, answer);
}

void UserData::raisePaymentFinished(const Json& answer) { dispatchEventWith(PAYMENT_FINISHED, answer); }

UserData::Answer UserData::player_load() { return signedCall(URLDefines::PLAYER_LOAD(), nullptr); }

UserData::Answer UserData::player_progress() { return signedCall(URLDefines::PLAYER_PROGRESS(), nullptr); }

UserData::Answer UserData::sns_posted_notify(int type) {
    return signedCall(URLDefines::SNS_POSTED_NOTIFY(), {{"type", type}});
}

// Sets the play id and sends the start. If node "n1" goes out with id A and no answer arrives,
// another start of "n1" sends A again; a start of "n2" draws a new id.
UserData::Answer UserData::stage_start(const std::string& nodeId) {
    // The new id stays even when the start fails. A repeat carries the same members as the start
    // it repeats: the envelope is the same while the answer that would change it never came.
    playId_ = unansweredStart_ && unansweredStart_->nodeId == nodeId ? unansweredStart_->playId : makePlayId();
    // Noted before sending, so that a call that fails leaves the note behind for a repeat to find.
    unansweredStart_ = UnansweredStart{nodeId, playId_};
    // playId_ may have moved on by the time the answer comes, so the handler compares with its own
    // copy.
    const std::string sent = playId_;
    return signedCall(URLDefines::STAGE_START(), {{"player", playerOf(nodeId)}})
        .then([this, sent](const Json& answer) {
            // A late answer to A must not clear the note of a newer start B; only the start that
            // this answer belongs to is settled.
            if (unansweredStart_ && unansweredStart_->playId == sent) unansweredStart_.reset();
            return answer;
        });
}

UserData::Answer UserData::stage_again(const std::string& nodeId, std::int32_t clearTime, std::int32_t numMiss,
                                       const ItemCounts& spentItems, const GameLog& log) {
    // Only the next id changes; the caller shifts it in once the retry succeeded.
    return stage_again_repeat(nodeId, makePlayId(), clearTime, numMiss, spentItems, log);
}

UserData::Answer UserData::stage_again_repeat(const std::string& nodeId, const std::string& newPlayId,
                                              std::int32_t clearTime, std::int32_t numMiss, const ItemCounts& spentItems,
                                              const GameLog& log) {
    // Passing the id of an earlier attempt repeats that attempt under the same id, where
    // stage_again draws a fresh one each time.
    nextPlayId_ = newPlayId;
    // The body carries both ids: "play_id" is the play that just ended, "new_play_id" the one to
    // follow. playId_ itself stays as it is until shiftPlayId.
    Json player = playerOf(nodeId);
    player["new_play_id"] = *nextPlayId_;
    player["clear_time"] = clearTime;
    player["num_miss"] = numMiss;
    return signedCall(URLDefines::STAGE_AGAIN(),
                      {{"player", player}, {"spend_items", spendItems(spentItems)}, {"log", log.outputArray()}});
}

UserData::Answer UserData::stage_finish(const std::string& nodeId, std::int32_t clearTime, std::int32_t numMiss,
                                        const ItemCounts& spentItems, const GameLog& log) {
    // Finishing sends the current play id and leaves it in place; the next stage_start replaces
    // it.
    Json player = playerOf(nodeId);
    player["clear_time"] = clearTime;
    player["num_miss"] = numMiss;
    return signedCall(URLDefines::STAGE_FINISH(),
                      {{"player", player}, {"spend_items", spendItems(spentItems)}, {"log", log.outputArray()}});
}

UserData::Answer UserData::stage_cancel(const std::string& nodeId) {
    return signedCall(URLDefines::STAGE_CANCEL(), {{"player", playerOf(nodeId)}});
}

UserData::Answer UserData::stage_abort(const std::string& nodeId, const ItemCounts& spentItems, const GameLog& log) {
    return signedCall(URLDefines::STAGE_ABORT(),
                      {{"player", playerOf(nodeId)}, {"spend_items", spendItems(spentItems)}, {"log", log.outputArray()}});
}

UserData::Answer UserData::stage_play_continue(const std::string& nodeId, std::int32_t rubies, const GameLog& log) {
    Json player = playerOf(nodeId);
    player["use_vmoney"] = rubies;
    // The balance sent is a forecast. The held tokens change only when the answer brings new
    // counters.
    player["after_vmoney"] = leftAfter(totalToken(), rubies);
    return signedCall(URLDefines::STAGE_PLAY_CONTINUE(), {{"player", player}, {"log", log.outputArray()}});
}

UserData::Answer UserData::stage_unlock(const std::string& nodeId) {
    // Opening a gate is not part of a play, so only the node is named and no play id goes along;
    // stage_gift and stage_event do the same.
    return signedCall(URLDefines::STAGE_UNLOCK(), {{"player", {{"node_id", nodeId}}}});
}

UserData::Answer UserData::stage_gift(const std::string& nodeId) {
    return signedCall(URLDefines::STAGE_GIFT(), {{"player", {{"node_id", nodeId}}}});
}

UserData::Answer UserData::stage_event(const std::string& nodeId) {
    return signedCall(URLDefines::STAGE_EVENT(), {{"player", {{"node_id", nodeId}}}});
}

UserData::Answer UserData::shop_stamina_buy() {
    const std::int32_t price = staminaShopPrice();
    return signedCall(URLDefines::STAMINA_BUY(),
                      {{"player", {{"use_vmoney", price}, {"after_vmoney", leftAfter(totalToken(), price)}}}});
}

UserData::Answer UserData::shop_item_menu(const std::optional<ItemCounts>& spentItems) {
    // With no map given, each item is still listed, with count 0.
    return signedCall(URLDefines::ITEM_MENU(), {{"spend_items", spendItems(spentItems.value_or(ItemCounts{}))}});
}

UserData::Answer UserData::shop_item_buy(const Commodity& commodity) {
    // Not held at 0 here: the server judges a purchase the player cannot afford.
    const std::int64_t after = totalToken() - commodity.price;
    return signedCall(URLDefines::ITEM_BUY(),
                      {{"player", {{"commodity_id", commodity.key}, {"use_vmoney", commodity.price}, {"after_vmoney", after}}}});
}

UserData::Answer UserData::payment_menu(const Text& birthday) {
    // Without a birthday the value is null and signedCall sends no body, instead of an empty
    // object. The menu event is raised before the sync.
    return signedCall(URLDefines::PAYMENT_MENU(), birthday ? Json{{"birthday", *birthday}} : Json(),
                      &UserData::raisePaymentMenuUpdate);
}

UserData::Answer UserData::payment_start(const std::string& productKey) {
    return signedCall(URLDefines::PAYMENT_START(), {{"payment", {{"product_key", productKey}}}});
}

UserData::Answer UserData::payment_finish(const std::string& productKey, const std::string& purchaseData,
                                          const std::string& signature) {
    Json payment = {{"product_key", productKey},
                    {"payment_key", encodeURIComponent(purchaseData)},
                    {"original_reciept", encodeURIComponent(signature)}};
    // The finished event is passed as the second hook, so its listeners already find the bought
    // tokens in the counters when the answer carries them.
    return signedCall(URLDefines::PAYMENT_FINISH(), {{"payment", payment}}, nullptr, &UserData::raisePaymentFinished);
}

UserData::Answer UserData::friends_get_list(int page) {
    return signedCall(URLDefines::FRIENDS_GET_LIST(), {{"page", page}, {"amount", FRIENDS_PER_PAGE}});
}

UserData::Answer UserData::friends_bye(const std::vector<std::string>& userIds) {
    // The ids travel as one comma-separated text that is compressed as a whole.
    return signedCall(URLDefines::FRIENDS_BYE(), {{"data", compress(joined(userIds))}});
}

UserData::Answer UserData::friends_add_friend(const std::string& oneTimeId) {
    return signedCall(URLDefines::FRIENDS_ADD_FRIEND(), {{"friend_temp_id", oneTimeId}});
}

UserData::Answer UserData::friends_publish_id() { return signedCall(URLDefines::FRIENDS_PUBLISH_ID(), nullptr); }

UserData::Answer UserData::friends_register(const std::vector<std::string>& followerIds, const Text& name,
                                            const Text& twitter_id, const Text& screen_name,
                                            const Text& profile_image_url) {
    Json body = {{"profile",
                  {{"name", textOrNull(name)},
                   {"twitter_id", textOrNull(twitter_id)},
                   {"screen_name", textOrNull(screen_name)},
                   {"profile_image_url", textOrNull(profile_image_url)}}}};
    // With no followers the member is left out altogether, whereas absent profile texts above are
    // sent as null.
    if (!followerIds.empty()) body["data"] = compress(joined(followerIds));
    return signedCall(URLDefines::FRIENDS_REGISTER(), std::move(body));
}

UserData::Answer UserData::friends_update_profile(const std::string& name) {
    return signedCall(URLDefines::FRIENDS_UPDATE_PROFILE(), {{"name", name}});
}

UserData::Answer UserData::friends_association(const std::string& areaId) {
    return signedCall(URLDefines::FRIENDS_ASSOCIATION(), {{"area_id", areaId}});
}

UserData::Answer UserData::friends_dissolve() { return signedCall(URLDefines::FRIENDS_DISSOLVE(), nullptr); }

UserData::Answer UserData::mail_inbox() { return signedCall(URLDefines::MAIL_INBOX(), nullptr); }

UserData::Answer UserData::mail_receive(const std::string& mailId) {
    return signedCall(URLDefines::MAIL_RECEIVE(), {{"mail_id", mailId}});
}

UserData::Answer UserData::tool_json_record(const std::string& saveData) {
    // Counts characters, not bytes, so Japanese text has the same limit as ASCII. The error is
    // thrown straight from this call, before any request exists, and does not come through the
    // returned Answer.
    if (characterCount(saveData) > MAX_SAVE_DATA_LENGTH) throw platform::Error("セーブデータの長さは 128文字までです");
    return signedCall(URLDefines::TOOL_JSON_RECORD(), {{"save_data", saveData}});
}

UserData::Answer UserData::tool_generate(int service) {
    return signedCall(URLDefines::TOOL_GENERATE(), {{"service", service}});
}

UserData::Answer UserData::tool_candidates(int service, const std::string& oauthCode, const Text& requestToken) {
    Json body = {{"service", service}, {"oauth_code", oauthCode}};
    // Added only when there is a token; without one the key is absent and not null.
    if (requestToken) body["request_token"] = *requestToken;
    return signedCall(URLDefines::TOOL_CANDIDATES(), std::move(body));
}

UserData::Answer UserData::tool_takeover_start(int service, const std::string& to) {
    return signedCall(URLDefines::TOOL_TAKEOVER_START(), {{"service", service}, {"to", to}});
}

UserData::Answer UserData::tool_register(int service, const std::string& individual) {
    return signedCall(URLDefines::TOOL_REGISTER(), {{"service", service}, {"individual", individual}});
}

UserData::Answer UserData::tool_self_certificate(const Json& list) {
    return signedCall(URLDefines::TOOL_SELF_CERTIFICATE(), {{"service", 2}, {"myself", list}});
}

UserData::Answer UserData::game_commit_transaction(const std::string& transactionId) {
    const std::string url = URLDefines::COMMIT_TRANSACTION();
    // Drawn once and kept, because the hash is computed over the very time that is sent beside it;
    // a second draw could make the two disagree.
    const std::string clientTime = RequestHash::drawClientTime();
    // The stored device id enters only the hash; the request carries a fresh one.
    Json fields = {{"uuid", platform::Uuid::v4()},
                   {"user_id", textOrNull(userID())},
                   {"client_time", clientTime},
                   {"hash", RequestHash::clientTimeHash(uuid(), url, clientTime, userID())},
                   {"transaction_id", transactionId}};
    // Bypasses signedCall: the answer reaches the caller without updating counters, clock or
    // records here.
    return RemoteRequest::getAPI(url, fields);
}

}  // namespace rabbit
