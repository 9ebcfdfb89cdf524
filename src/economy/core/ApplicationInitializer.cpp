/*
 * Runs the start-up handshake as one promise chain: assets and stage tree, sign-up or status
 * check, settling of owned purchases, then the player's data and progress. The steps share a Run
 * object, which holds the user data, the services and the cancel token tied to this instance. What
 * the server says about the run goes into flags kept in the application context, where it outlasts
 * the initializer. An answer with a bad code or shape rejects the chain, and so does an
 * interrupted play that can be resumed. initializeComplete is a separate call that marks the run
 * initialized and starts the session.
 */
#include "core/ApplicationInitializer.h"

#include <utility>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "core/AppInfo.h"
#include "core/ApplicationContext.h"
#include "core/Lissovane.h"
#include "core/Terminal.h"
#include "data/UserData.h"
#include "locales/Locales.h"
#include "net/RemoteRequest.h"
#include "net/RequestHash.h"
#include "net/ResultCode.h"
#include "net/URLDefines.h"
#include "payment/HandshakePurchaseSteps.h"
#include "payment/PaymentService.h"
#include "platform/crypto/Uuid.h"
#include "platform/gpu/GpuContext.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/Log.h"
#include "stage/StageTree.h"
#include "utils/encryptPostData.h"
#include "utils/isTruthy.h"

namespace rabbit {

namespace {

using Json = nlohmann::json;

constexpr const char* TRACE = "[ApplicationInitializer] ";
// The name of the errors raised for answers that are not what the handshake can use.
constexpr const char* PARSE_ERROR = RemoteRequest::PARSE_ERROR;

// Errors made here share one name, so a handler can tell a malformed answer from a refusal, which
// checkAnswer names REFUSED.
platform::Error badAnswer(const std::string& what) {
    return platform::Error::named(PARSE_ERROR, std::string(TRACE) + what);
}

// A text member, or nothing when it is absent or null. Numbers are taken in their decimal text
// (identifiers the server may send either way); any other type is refused, naming the member.
std::optional<std::string> textMember(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return it->dump();
    throw badAnswer(std::string("the member \"") + name + "\" is not a text");
}

bool isOne(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end()) return false;
    // The number 1 and the text "1" count as set; a boolean true does not, as JSON booleans are
    // not numbers.
    if (it->is_number()) return it->get<double>() == 1;
    return it->is_string() && it->get<std::string>() == "1";
}

std::string deviceModel() { return Terminal::DEVICE_MODEL.value_or(Terminal::UNKNOWN); }
std::string deviceOs() { return Terminal::DEVICE_OS.value_or(Terminal::UNKNOWN); }

}  // namespace

// State that the chain's callbacks hold through a shared pointer, so it stays valid for a callback
// that outlives the initializer. The user data is a plain pointer and must live longer than the
// chain.
struct ApplicationInitializer::Run {
    UserData* user;
    std::shared_ptr<Services> services;
    // True until initialize starts the chain, false while it runs and true again however it ends.
    bool chainEnded = true;
    // The instance's token: every step and request of the chain is bound to it.
    platform::CancelToken owner;
};

// --- Services of this platform: the billing and advertising front ends ---

platform::Promise<std::vector<Json>> ApplicationInitializer::Services::loadOwnedPurchases(UserData&) {
    auto* payment = PaymentService::service();
    // A missing billing service gives an empty list and not an error, so the handshake goes on
    // without purchases.
    if (!payment) return platform::Promise<std::vector<Json>>::resolved(std::vector<Json>{});
    // Without billing, or when it does not run, the inventory is empty and the store not asked.
    return payment->load_player_inventory(nullptr).then([](const PaymentService::Inventory& inventory) {
        std::vector<Json> purchases;
        for (auto& p : inventory.purchases)
            purchases.push_back(Json{{"product_key", p.product_key},
                                     {"payment_key", p.payment_key},
                                     {"reciept", p.reciept},
                                     {"transaction_id", nullptr}});
        return purchases;
    });
}

// Reports one purchase to the server and resolves when it may be consumed. The texts are checked
// first, so a malformed purchase throws before a request is made.
platform::Promise<void> ApplicationInitializer::Services::reportPurchase(UserData& user, const Json& purchase) {
    auto member = [&](const char* name) {
        auto it = purchase.find(name);
        if (it == purchase.end() || !it->is_string())
            throw badAnswer(std::string("the purchase's \"") + name + "\" is not a text");
        return it->get<std::string>();
    };
    return user.payment_finish(member("product_key"), member("payment_key"), member("reciept"))
        .then(
            [](const Json& answer) {
                const int code = ResultCode::of(answer).value_or(-1);
                // A duplicate means the server already has this purchase, so it counts as reported
                // and can go on to be consumed. Refusing it would stop the handshake again at the
                // next start, as the store would still list the purchase.
                if (code == ResultCode::OK || code == ResultCode::PURCHASE_DUPLICATE_ERROR) return;
                std::string message;
                if (auto m = answer.find("result_message"); m != answer.end() && m->is_string())
                    message = m->get<std::string>();
                // A refusal carries the server's message and code in its text, with 0 as the
                // error's own code; a failed request below carries REPORT_FAILED_CODE, so a caller
                // can tell them apart.
                throw platform::Error(Locales::text("payment_network_error", message, code), 0);
            },
            [](const platform::Error&) {
                throw platform::Error(Locales::text("connect_failure", ErrorCode::PAYMENT_FINISH_NETWORK_ERROR),
                                      REPORT_FAILED_CODE);
            });
}

platform::Promise<void> ApplicationInitializer::Services::consumePurchase(UserData&, const Json& purchase) {
    auto* payment = PaymentService::service();
    auto key = purchase.find("product_key");
    // Both problems come back as rejected promises and not as exceptions, so a caller handles them
    // like a failure of the store.
    if (!payment)
        return platform::Promise<void>::rejected(platform::Error(std::string(TRACE) + "no store to consume purchases at"));
    if (key == purchase.end() || !key->is_string())
        return platform::Promise<void>::rejected(badAnswer("the purchase's \"product_key\" is not a text"));
    return payment->consume(key->get<std::string>());
}

void ApplicationInitializer::Services::startSession(const std::optional<std::string>& userID) {
    // Without a user id there is nobody to start a session for, so the call does nothing.
    if (userID) Lissovane::startSession(*userID);
}

std::string ApplicationInitializer::Services::graphicsName() const {
    if (platform::GpuContext* context = platform::GpuContext::current()) return context->renderer();
    return Terminal::UNKNOWN;
}

// --- Run flags ---

ApplicationInitializer::Flags& ApplicationInitializer::flags() { return ApplicationContext::current().state<Flags>(); }

void ApplicationInitializer::setUp(ApplicationContext& run) { run.setUp<Flags>(); }

// Puts the flags back to their defaults, so the next initialize goes through the whole chain
// again.
void ApplicationInitializer::reset() { flags() = Flags{}; }

// --- The chain ---

ApplicationInitializer::ApplicationInitializer(PurchaseChain* purchases, UserData& user, std::shared_ptr<Services> services)
    : run_(std::make_shared<Run>()) {
    // The token comes from this instance's lifetime, which the destructor ends. The step that
    // captures the instance itself relies on this binding not to run after its destruction.
    run_->owner = lifetime_.token();
    run_->user = &user;
    // Services passed in win over the purchase chain, which wins over the plain platform services.
    if (services)
        run_->services = std::move(services);
    else if (purchases)
        run_->services = std::make_shared<HandshakePurchaseSteps>(*purchases);
    else
        run_->services = std::make_shared<Services>();
}

ApplicationInitializer::~ApplicationInitializer() { lifetime_.end(); }

bool ApplicationInitializer::chainEnded() const { return run_->chainEnded; }

namespace {

// The check every handshake answer passes: code 20 marks the run, any code but 0 rejects with the
// answer's message and code. An answer without a numeric code is not one the server meant.
template <class SetAuthError> Json checkAnswer(const Json& answer, SetAuthError setAuthError) {
    const std::optional<int> read = ResultCode::of(answer);
    // Thrown before the code is used, so an answer without one is reported as malformed and not as
    // a refusal.
    if (!read) throw badAnswer("the answer has no result code");
    const int code = *read;
    // The flag is set before the throw below, so it is already in place when a rejection handler
    // runs.
    if (code == ResultCode::USER_AUTHORIZE_ERROR) setAuthError();
    if (code == ResultCode::OK) return answer;
    std::string message;
    if (auto m = answer.find("result_message"); m != answer.end() && m->is_string()) message = m->get<std::string>();
    throw platform::Error::named(ApplicationInitializer::REFUSED, message, code);
}

}  // namespace

// Starts the handshake and resolves when the player's data is loaded. Call it again after an
// interrupted play was found and just the final check is repeated. A rejection with
// INTERRUPTED_CODE is not a failed handshake: the handshake flag is already set by then, and the
// code tells the caller that a play can be resumed.
platform::Promise<void> ApplicationInitializer::initialize() {
    std::shared_ptr<Run> run = run_;
    auto finalCheck = [run]() {
        Flags& f = flags();
        f.handshake = true;
        const auto& record = run->user->gameProgress();
        // The local record must match both the node and the play id the server named. With another
        // record, or one without a play id, there is nothing to resume and the chain resolves.
        if (f.interrupted && record && record->playId && record->nodeId == f.interruptedNodeId && record->playId == f.interruptedPlayId) {
            // Restores the play id before the rejection, so that a resumed play goes on under the
            // id the server knows.
            run->user->setPlayId(record->playId.value_or(""));
            throw platform::Error(Locales::text(RESUME_LABEL), INTERRUPTED_CODE);
        }
    };

    // The server was already asked in this run, so no request is repeated. The zero delay keeps
    // the result asynchronous, as on the full path.
    if (flags().handshake && flags().interrupted)
        return platform::delay(0).bind(run->owner).then(finalCheck);

    run->chainEnded = false;
    auto authError = [] { flags().hasUserAuthorizeError = true; };

    return platform::delay(START_DELAY_MS)
        .bind(run->owner)
        .then([run]() {
            // Checked here because the group is used directly; the rejection names the cause
            // instead of a null access.
            if (!SystemAssets::assets) throw platform::Error(std::string(TRACE) + "the system asset group is not made");
            return SystemAssets::assets->loadFamily(SystemAssets::FAMILY, *run->user);
        })
        .then([run]() {
            auto tree = SystemAssets::assets ? SystemAssets::assets->getJSON(SystemAssets::STAGE_TREE) : nullptr;
            if (!tree) throw platform::Error(std::string(TRACE) + "the asset \"STAGE_TREE\" is missing");
            StageTree::init(*tree);
        })
        .then([this, run]() {
            const auto& userID = run->user->userID();
            // A missing or empty user id means that no account is stored on this device yet, so
            // one is created; otherwise the stored one is checked.
            if (!userID || userID->empty()) return game_signup();
            return statusCheck(run);
        })
        .then([run](const Json&) { return run->services->loadOwnedPurchases(*run->user); })
        .then([run](const std::vector<Json>& purchases) {
            // The list is copied into shared storage because settlePurchases shortens it over
            // several turns.
            return settlePurchases(run, std::make_shared<std::vector<Json>>(purchases));
        })
        .then([run, authError]() {
            return run->user->player_load().bind(run->owner).then([authError](const Json& a) { return checkAnswer(a, authError); });
        })
        .then([run, authError](const Json&) {
            return run->user->player_progress().bind(run->owner).then(
                [authError](const Json& a) { return checkAnswer(a, authError); });
        })
        .then([finalCheck](const Json&) { finalCheck(); })
        .always([run]() { run->chainEnded = true; });
}

// Settles the purchases one at a time by calling itself with the shortened list. The report comes
// before the consuming: if it fails, the purchase stays in the store and is met again at the next
// start. If the consuming fails, the next report may be answered as a duplicate, which
// reportPurchase accepts.
platform::Promise<void> ApplicationInitializer::settlePurchases(const std::shared_ptr<Run>& run,
                                                                 std::shared_ptr<std::vector<Json>> purchases) {
    platform::Log::debug(std::string(PAYMENT_TRACE) + " CONSUME ITEMS LENGTH = " + std::to_string(purchases->size()));
    if (purchases->empty()) {
        platform::Log::debug(std::string(PAYMENT_TRACE) + " END CONSUME ITEMS");
        return platform::Promise<void>::resolved();
    }
    // A copy, as the entry is erased from the list while the callbacks below may still hold it.
    const Json purchase = purchases->front();
    return run->services->reportPurchase(*run->user, purchase)
        .bind(run->owner)
        .then([run, purchase]() { return run->services->consumePurchase(*run->user, purchase); })
        .then([run, purchases]() {
            platform::Log::info(std::string(PAYMENT_TRACE) + " SHIFT ITEM ...");
            // The purchase leaves the list on the next turn, after the store's answer has settled.
            return platform::delay(0).bind(run->owner).then([run, purchases]() {
                // Taken off just after both steps succeeded; a rejection earlier skips this and
                // ends the whole chain.
                purchases->erase(purchases->begin());
                platform::Log::info(std::string(PAYMENT_TRACE) + " SHIFT ITEM DONE");
                return settlePurchases(run, purchases);
            });
        });
}

platform::Promise<ApplicationInitializer::Json> ApplicationInitializer::game_signup() {
    std::shared_ptr<Run> run = run_;
    // Drawn once and kept for the callback: the encrypted form is sent, and the plain one is
    // stored if the server accepts it.
    const std::string uuid = platform::Uuid::v4();
    Json fields = {{"uuid", encryptPostData(uuid, AppInfo::API_SECRET_KEY())},
                   {"device_name", deviceModel()},
                   {"graphics_name", run->services->graphicsName()},
                   {"os_version", deviceOs()}};
    return RemoteRequest::getAPI(URLDefines::SIGNUP(), fields, run->owner).then([run, uuid](const Json& answer) {
        // Called for its checks; a refusal throws here, before the identity is touched.
        checkAnswer(answer, [] { flags().hasUserAuthorizeError = true; });
        std::optional<std::string> userID = textMember(answer, "user_id");
        // A sign-up that gives no user id leaves nothing to go on with: refuse it rather than
        // store an identity the server will never accept.
        if (!userID || userID->empty()) throw badAnswer("the sign-up answer has no user id");
        std::optional<std::string> certNum = textMember(answer, "cert_num");
        UserData& user = *run->user;
        user.setUuid(uuid);
        user.setUserID(std::move(userID));
        user.setIcloudCertificationNumber(std::move(certNum));
        // Written before the settings are read, so a malformed settings member cannot lose an
        // account the server has already created. The next start then takes the status check path.
        user.writeEncryptedStorage();
        return readSettings(*run, answer);
    });
}

// Asks the server about the stored account. The user id must be present, which initialize makes
// sure of before choosing this path.
platform::Promise<ApplicationInitializer::Json> ApplicationInitializer::statusCheck(const std::shared_ptr<Run>& run) {
    UserData& user = *run->user;
    const std::string url = URLDefines::STATUS_CHECK();
    // Drawn once, because the field and the hash below must be made from the same client time.
    const std::string clientTime = RequestHash::drawClientTime();
    // The uuid field is newly drawn for the request; the stored uuid enters through the hash.
    Json fields = {{"uuid", platform::Uuid::v4()},
                   {"user_id", *user.userID()},
                   {"client_time", clientTime},
                   {"device_name", deviceModel()},
                   {"graphics_name", run->services->graphicsName()},
                   {"os_version", deviceOs()},
                   {"hash", RequestHash::clientTimeHash(user.uuid(), url, clientTime, user.userID())}};
    return RemoteRequest::getAPI(url, fields, run->owner).then([run](const Json& answer) {
        checkAnswer(answer, [] { flags().hasUserAuthorizeError = true; });
        return readSettings(*run, answer);
    });
}

ApplicationInitializer::Json ApplicationInitializer::readSettings(Run& run, const Json& answer) {
    // Everything is read before anything changes, so a malformed answer changes nothing.
    const Json etc = answer.contains("etc") ? answer.at("etc") : Json();
    std::optional<std::string> system = textMember(answer, "system");
    std::optional<std::string> nodeId, playId;
    // A null member counts as no interruption, the same as an absent one.
    const bool interrupted = answer.contains("interrupted") && !answer.at("interrupted").is_null();
    if (interrupted) {
        const Json& member = answer.at("interrupted");
        if (!member.is_object()) throw badAnswer("the member \"interrupted\" is not an object");
        nodeId = textMember(member, "node_id");
        playId = textMember(member, "play_id");
    }

    run.user->setEtc(etc);
    run.user->setSystem(std::move(system));
    Flags& f = flags();
    f.interrupted = interrupted;
    // Both ids are replaced in any case, so an answer without an interruption also clears those of
    // an earlier one.
    f.interruptedNodeId = std::move(nodeId);
    f.interruptedPlayId = std::move(playId);
    // This flag and the two below change just when the answer carries their part; otherwise they
    // keep their earlier values.
    if (answer.contains("announcement")) f.announcement = isTruthy(answer.at("announcement"));
    if (etc.is_object() && etc.contains("disable") && etc.at("disable").is_object()) {
        const Json& disable = etc.at("disable");
        // Within a disable object, a missing key reads as not disabled.
        f.disableGiftCode = isOne(disable, "gift_code");
        f.disableAnnounce = isOne(disable, "announce");
    }
    return answer;
}

void ApplicationInitializer::initializeComplete() {
    flags().initialized = true;
    // Needs the user id, which a new player has just after the sign-up, so this belongs after the
    // handshake.
    run_->services->startSession(run_->user->userID());
}

}  // namespace rabbit
