// UserData: the one player-state object of a run and the client's facade of the game server.
//
// It holds the identity, the device settings and the suspended play (through the three local
// records), the wallet, stamina with its refill clock, the item stock, stars, node progress, the
// friend profile, the unread-mail flag, the server's clock and settings and the context every
// signed request carries; and it has one method per server endpoint, named after the endpoint's
// path. Every answer of those methods is copied into the state by syncRemoteProperties before
// the caller sees it, whatever its result code. The server is the authority for the wallet,
// stamina, items, stars and progress: nothing else changes them but the answer sync, the local
// stamina refill and the merge of a clear into the node records.
//
// Events: "change" (no data) when an answer moved one of the six counters; PAYMENT_MENU_UPDATE
// and PAYMENT_FINISHED with the answer (a nlohmann::json) as data. The object never writes a
// record by itself: whoever changes a value writes the record. Time is the event loop's clock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/DeviceStorage.h"
#include "data/EncryptedStorage.h"
#include "data/NodeRecordSource.h"
#include "data/PlayerProgressData.h"
#include "friend/InvitationID.h"
#include "data/GameProgressSaveData.h"
#include "platform/runtime/EventDispatcher.h"
#include "platform/runtime/Promise.h"

namespace rabbit {

class Commodity;
class GameLog;

class UserData : public platform::EventDispatcher, public NodeRecordSource {
public:
    using Json = nlohmann::json;
    using Text = std::optional<std::string>;
    // Item id to a count ("skim", "balloon", "skate", "cloud", "pestle").
    using ItemCounts = std::map<std::string, std::int32_t>;
    using Answer = platform::Promise<Json>;

    static constexpr const char* CHANGE = "change";
    static constexpr const char* PAYMENT_MENU_UPDATE = "PAYMENT_MENU_UPDATE";
    static constexpr const char* PAYMENT_FINISHED = "PAYMENT_FINISHED";

    // A play id: this many characters, each drawn on its own from PLAY_ID_CHARACTERS.
    static constexpr std::size_t PLAY_ID_LENGTH = 64;
    static constexpr const char* PLAY_ID_CHARACTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    // The longest save-data text the takeover record call accepts, in characters.
    static constexpr std::size_t MAX_SAVE_DATA_LENGTH = 128;
    // Friends per page of the friend list.
    static constexpr int FRIENDS_PER_PAGE = 5;

    // Empty records, no progress, no items; numbers 0, texts null, the clocks not a number.
    UserData();
    ~UserData() override;

    // --- Identity (the identity record; written by writeEncryptedStorage) ---
    const Text& uuid() const { return encryptedStorage_.uuid; }
    void setUuid(Text v) { encryptedStorage_.uuid = std::move(v); }
    const Text& userID() const { return encryptedStorage_.userID; }
    void setUserID(Text v) { encryptedStorage_.userID = std::move(v); }
    const Text& icloudCertificationNumber() const { return encryptedStorage_.certNum; }
    void setIcloudCertificationNumber(Text v) { encryptedStorage_.certNum = std::move(v); }

    // --- Device settings (the device record; written by writeDeviceStorage) ---
    double volumeBGM() const { return deviceStorage_.volumeBGM; }
    void setVolumeBGM(double v) { deviceStorage_.volumeBGM = v; }
    double volumeSE() const { return deviceStorage_.volumeSE; }
    void setVolumeSE(double v) { deviceStorage_.volumeSE = v; }
    const Text& transaction_name() const { return deviceStorage_.transaction_name; }
    void setTransaction_name(Text v) { deviceStorage_.transaction_name = std::move(v); }
    const Text& transaction_id() const { return deviceStorage_.transaction_id; }
    void setTransaction_id(Text v) { deviceStorage_.transaction_id = std::move(v); }
    const Text& takeover_user_id() const { return deviceStorage_.takeover_user_id; }
    void setTakeover_user_id(Text v) { deviceStorage_.takeover_user_id = std::move(v); }
    // Forgets the pending transaction's name and id; the takeover user id stays.
    void resetTransaction();
    // The stored revision of the asset, or 0 when none is stored.
    std::int32_t getRevision(const std::string& assetId) const;
    void setRevision(const std::string& assetId, std::int32_t revision);
    // Whether the tutorial has an entry in the tutorial flags.
    bool getTutorialShown(const std::string& tutorialId) const;
    void setTutorialShown(const std::string& tutorialId);

    // --- Suspended play ---
    const std::optional<GameProgressSaveData>& gameProgress() const { return gameProgress_; }
    std::optional<GameProgressSaveData>& gameProgress() { return gameProgress_; }
    void setGameProgress(std::optional<GameProgressSaveData> record) { gameProgress_ = std::move(record); }

    // --- Local records: read replaces the held record, write stores it (a null suspended play
    // deletes its file). Unreadable records throw. ---
    void initializeEncryptedStorage();
    void initializeDeviceStorage();
    void initializeGameProgressSaveData();
    void writeEncryptedStorage() const;
    void writeDeviceStorage() const;
    void writeGameProgressSaveData() const;

    // --- Server settings ---
    // Replaces the settings object (the "etc" member of the sign-up, status and other answers).
    void setEtc(Json etc) { etc_ = std::move(etc); }
    // Seconds for one stamina point, and the ruby price of a stamina refill, from the settings'
    // "stamina_shop"; -1 while no settings are known or they lack the value.
    std::int32_t recoverInterval() const;
    std::int32_t staminaShopPrice() const;

    // --- Wallet and stamina ---
    std::int32_t stamina() const { return stamina_; }
    std::int32_t maxStamina() const { return maxStamina_; }
    std::int32_t token() const { return token_; }
    std::int32_t freeToken() const { return freeToken_; }
    // The rubies the player can spend: paid and free together (wider than either, so two large
    // counts from the server cannot overflow).
    std::int64_t totalToken() const { return std::int64_t(token_) + freeToken_; }
    std::int32_t numStars() const { return numStars_; }
    const ItemCounts& items() const { return items_; }
    // Server time, in seconds, of the last stamina heal.
    double healTime() const { return healTime_; }
    // Whole seconds until the next stamina point.
    std::int32_t staminaHealTime() const;
    // Adds the points healed since the heal time, at most up to the cap, and moves the heal time
    // on by whole intervals; at or above the cap it only sets the heal time to now. Without a
    // positive recovery interval nothing heals.
    void updateStamina();
    // The server's time now, in whole seconds; 0 before any server time arrived.
    std::int32_t syncedUnixtime() const;
    double serverTime() const { return serverTime_; }

    // --- Progress ---
    PlayerProgressData& records() { return records_; }
    const PlayerProgressData& records() const { return records_; }
    std::shared_ptr<const NodeRecordData> getRecord(const std::string& nodeId) const override;
    void updateRecord(const std::string& nodeId, const NodeRecordData& record);

    // --- Profile and mail ---
    const Text& userName() const { return userName_; }
    void setUserName(Text v) { userName_ = std::move(v); }
    const Text& twitterID() const { return twitterID_; }
    void setTwitterID(Text v) { twitterID_ = std::move(v); }
    const Text& screenName() const { return screenName_; }
    void setScreenName(Text v) { screenName_ = std::move(v); }
    const Text& profileImageURL() const { return profileImageURL_; }
    void setProfileImageURL(Text v) { profileImageURL_ = std::move(v); }
    bool hasUnreadMail() const { return hasUnreadMail_; }
    void setHasUnreadMail(bool v) { hasUnreadMail_ = v; }
    // The last one-time friend ID received in this run; memory only.
    const std::optional<InvitationID>& invitationID() const { return invitationID_; }
    void setInvitationID(std::optional<InvitationID> v) { invitationID_ = std::move(v); }

    // --- Request context ---
    const Text& system() const { return system_; }
    void setSystem(Text v) { system_ = std::move(v); }
    std::int32_t treeRevision() const { return treeRevision_; }
    void setTreeRevision(std::int32_t v) { treeRevision_ = v; }
    const std::string& playId() const { return playId_; }
    void setPlayId(std::string v) { playId_ = std::move(v); }
    const Text& nextPlayId() const { return nextPlayId_; }
    // Makes the retry's play id the current one.
    void shiftPlayId();
    // A new random play id.
    std::string makePlayId();

    // --- Answer sync ---
    // Copies every known key of the answer into the state and returns the answer. Raises
    // "change" once when one of "current_stamina", "max_stamina", "stamina_heal_time", "vmoney",
    // "fvmoney" or "num_stars" differs from the value held. A "progress" list that cannot be read
    // throws; the keys after it are then not applied.
    const Json& syncRemoteProperties(const Json& answer);

    // --- Endpoint calls. Each resolves with the answer after the sync, whatever its code; it
    // rejects when the channel fails or the sync does. ---
    Answer player_load();
    Answer player_progress();
    Answer sns_posted_notify(int type = 1);

    // A start whose answer never came (the channel failed) is sent again with the same play id
    // when the same stage is started next, so that the server can answer it as the first and
    // charges its stamina once; any answer, a refusal included, makes the next start a new one.
    Answer stage_start(const std::string& nodeId);
    Answer stage_again(const std::string& nodeId, std::int32_t clearTime, std::int32_t numMiss,
                       const ItemCounts& spentItems, const GameLog& log);
    // The repeat of a retry whose answer never came: it sends the new play id the first attempt
    // made again (and keeps it as `nextPlayId`), so that the server can tell the same retry from
    // another retry of a play it has already closed.
    Answer stage_again_repeat(const std::string& nodeId, const std::string& newPlayId, std::int32_t clearTime,
                              std::int32_t numMiss, const ItemCounts& spentItems, const GameLog& log);
    Answer stage_finish(const std::string& nodeId, std::int32_t clearTime, std::int32_t numMiss,
                        const ItemCounts& spentItems, const GameLog& log);
    Answer stage_cancel(const std::string& nodeId);
    Answer stage_abort(const std::string& nodeId, const ItemCounts& spentItems, const GameLog& log);
    Answer stage_play_continue(const std::string& nodeId, std::int32_t rubies, const GameLog& log);
    Answer stage_unlock(const std::string& nodeId);
    Answer stage_gift(const std::string& nodeId);
    Answer stage_event(const std::string& nodeId);

    Answer shop_stamina_buy();
    Answer shop_item_menu(const std::optional<ItemCounts>& spentItems = std::nullopt);
    Answer shop_item_buy(const Commodity& commodity);
    // Raises PAYMENT_MENU_UPDATE with the answer before the sync when its code is 0 or 200.
    Answer payment_menu(const Text& birthday = std::nullopt);
    Answer payment_start(const std::string& productKey);
    // Raises PAYMENT_FINISHED with the answer after the sync, whatever its code: a listener that
    // counts completed purchases asks PaymentService::isCredited(answer), since a refusal is
    // raised as well.
    Answer payment_finish(const std::string& productKey, const std::string& purchaseData, const std::string& signature);

    Answer friends_get_list(int page);
    Answer friends_bye(const std::vector<std::string>& userIds);
    Answer friends_add_friend(const std::string& oneTimeId);
    Answer friends_publish_id();
    Answer friends_register(const std::vector<std::string>& followerIds, const Text& name, const Text& twitter_id,
                            const Text& screen_name, const Text& profile_image_url);
    Answer friends_update_profile(const std::string& name);
    Answer friends_association(const std::string& areaId);
    Answer friends_dissolve();
    Answer mail_inbox();
    Answer mail_receive(const std::string& mailId);

    // A text over MAX_SAVE_DATA_LENGTH characters is refused at once: it throws, and nothing is sent.
    Answer tool_json_record(const std::string& saveData);
    Answer tool_generate(int service = 1);
    Answer tool_candidates(int service, const std::string& oauthCode, const Text& requestToken = std::nullopt);
    Answer tool_takeover_start(int service, const std::string& to);
    Answer tool_register(int service, const std::string& individual);
    Answer tool_self_certificate(const Json& list);

    // The unsigned commit of a pending takeover; its answer is not synced.
    Answer game_commit_transaction(const std::string& transactionId);

private:
    // Sends a signed call and syncs its answer; `beforeSync` and `afterSync` run around the sync.
    Answer signedCall(const std::string& url, Json body, void (UserData::*beforeSync)(const Json&) = nullptr,
                      void (UserData::*afterSync)(const Json&) = nullptr);
    void raisePaymentMenuUpdate(const Json& answer);
    void raisePaymentFinished(const Json& answer);
    Json playerOf(const std::string& nodeId) const;

    EncryptedStorage encryptedStorage_;
    DeviceStorage deviceStorage_;
    std::optional<GameProgressSaveData> gameProgress_;
    Json etc_;
    std::optional<InvitationID> invitationID_;
    double serverTime_;
    double serverTimeUpdated_ = 0;
    std::int32_t stamina_ = 0;
    double healTime_;
    std::int32_t maxStamina_ = 0;
    std::int32_t token_ = 0;
    std::int32_t freeToken_ = 0;
    std::int32_t numStars_ = 0;
    ItemCounts items_;
    std::string playId_;
    Text nextPlayId_;
    // The stage and play id of the last start that got no answer.
    struct UnansweredStart {
        std::string nodeId;
        std::string playId;
    };
    std::optional<UnansweredStart> unansweredStart_;
    Text userName_;
    Text twitterID_;
    Text screenName_;
    Text profileImageURL_;
    Text system_;
    std::int32_t treeRevision_ = 0;
    bool hasUnreadMail_ = false;
    PlayerProgressData records_;
    std::mt19937 random_;
    // Answers that arrive after the object is gone are dropped, not applied to freed memory.
    // Ends with the player state: answers arriving later change nothing.
    platform::Lifetime lifetime_;
};

}  // namespace rabbit
