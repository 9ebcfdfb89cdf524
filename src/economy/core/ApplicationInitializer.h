// ApplicationInitializer: the start-up handshake with the game server, the chain that must
// succeed once per run before the player may enter a stage map: the system asset family, the
// stage tree, the sign-up (first run) or the status check (later runs), the store purchases that
// were paid but never credited, the player and its progress, and last the check for a stage play
// that was interrupted and can be resumed.
//
// What the server said about the run is kept in run flags of the application context, shared by
// every instance, false or null at start and after reset(). The title screen makes one instance for itself; a failure
// rejects with a message and a numeric code that decide what its failure panel offers (-1: the
// interrupted play can be resumed). Nothing here retries by itself.
//
// The store and the advertising extension are reached through Services, so that the chain runs
// the same with the platform's billing, with none, and with a test double. Every step runs on a
// later turn; an instance destroyed while its chain runs ends it: its requests are dropped, the
// chain rejects as cancelled ("AbortError") and none of its steps runs afterwards.
// Traces never carry the device UUID or the keys.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/CancelToken.h"
#include "platform/runtime/Promise.h"
#include "utils/ErrorCode.h"

namespace rabbit {

class ApplicationContext;
class PurchaseChain;
class UserData;

class ApplicationInitializer {
public:
    using Json = nlohmann::json;

    // Wait before the first step, so the title is on screen when the downloads start.
    static constexpr double START_DELAY_MS = 500;
    // The rejection of the final check when the interrupted play can be resumed.
    static constexpr int INTERRUPTED_CODE = ErrorCode::INTERRUPTED_DATA_FOUND;
    // The numeric code of a purchase report whose request failed.
    static constexpr int REPORT_FAILED_CODE = -2;
    static constexpr const char* RESUME_LABEL = "game_progress_resume";
    static constexpr const char* PAYMENT_TRACE = "[PaymentService]";
    // The name of a rejection for an answer the server refused (a code other than 0): its message
    // is the server's, its numeric code the answer's.
    static constexpr const char* REFUSED = "ServerRefusal";

    // What the handshake needs of the store, the screen's purchase steps and the advertising
    // extension. A purchase is the store's record of it: texts "product_key" (the product),
    // "payment_key" (the store's purchase data) and "reciept" (the store's signature).
    class Services {
    public:
        virtual ~Services() = default;
        // The purchases the store still lists as owned, oldest first; empty when billing is not
        // available. A failing billing service rejects with its text and id.
        virtual platform::Promise<std::vector<Json>> loadOwnedPurchases(UserData& user);
        // Reports the purchase to the server (payment_finish of the player state): resolves when
        // the answer's code is 0 or 751 (credited before); any other code rejects with the locale
        // text "payment_network_error" built with the answer's message and code (numeric code 0),
        // a failed request with "connect_failure" built with 4103 (numeric code -2).
        virtual platform::Promise<void> reportPurchase(UserData& user, const Json& purchase);
        // Consumes the purchase at the store (the screen's purchase chain's consume_item); rejects with the store's
        // text and id.
        virtual platform::Promise<void> consumePurchase(UserData& user, const Json& purchase);
        // Starts the advertising service's session for the user id (nothing where there is none).
        virtual void startSession(const std::optional<std::string>& userID);
        // The GPU context's driver description sent as "graphics_name".
        virtual std::string graphicsName() const;
    };

    // `purchases` is the purchase chain of the screen that runs the handshake (may be null: the
    // sign-up alone); `user` the player state, which outlives the instance. Without services: this
    // platform's (the billing front end PaymentService and the advertising front end Lissovane),
    // the purchases settled through that chain's own steps when there is one.
    ApplicationInitializer(PurchaseChain* purchases, UserData& user, std::shared_ptr<Services> services = nullptr);
    ~ApplicationInitializer();
    ApplicationInitializer(const ApplicationInitializer&) = delete;
    ApplicationInitializer& operator=(const ApplicationInitializer&) = delete;

    // Runs the handshake; resolves when the player may go on, rejects with the first failure's
    // message and numeric code. After the interrupted-play rejection (and until reset) it runs
    // only the final check. Call it again only after the previous run has settled.
    platform::Promise<void> initialize();
    // The sign-up alone: resolves with its answer after the identity was stored and the settings
    // read.
    platform::Promise<Json> game_signup();
    // The handshake succeeded (or the player resumes the interrupted play): sets `initialized`
    // and starts the advertising session.
    void initializeComplete();

    // True when made, false while a full chain runs, true again once it has settled.
    bool chainEnded() const;

    // Clears every run flag (a new boot starts a new handshake).
    static void reset();
    static bool initialized() { return flags().initialized; }
    static bool announcement() { return flags().announcement; }
    static void setAnnouncement(bool v) { flags().announcement = v; }
    static bool hasUserAuthorizeError() { return flags().hasUserAuthorizeError; }
    static void setHasUserAuthorizeError(bool v) { flags().hasUserAuthorizeError = v; }
    static bool disableGiftCode() { return flags().disableGiftCode; }
    static bool disableAnnounce() { return flags().disableAnnounce; }
    // Sets the run's flags up in `run` (the run's order of set-up).
    static void setUp(ApplicationContext& run);

private:
    // The run's flags, kept by the application context.
    struct Flags {
        bool initialized = false;
        bool handshake = false;
        bool interrupted = false;
        std::optional<std::string> interruptedNodeId;
        std::optional<std::string> interruptedPlayId;
        bool announcement = false;
        bool hasUserAuthorizeError = false;
        bool disableGiftCode = false;
        bool disableAnnounce = false;
    };
    static Flags& flags();

    // What the chain's later turns need; they hold it, and none runs once the instance's lifetime
    // has ended.
    struct Run;
    // Reports, consumes and drops the first purchase, then goes on with the rest.
    static platform::Promise<void> settlePurchases(const std::shared_ptr<Run>& run,
                                                   std::shared_ptr<std::vector<Json>> purchases);
    static platform::Promise<Json> statusCheck(const std::shared_ptr<Run>& run);
    // Takes the server settings and the run flags from a sign-up or status answer.
    static Json readSettings(Run& run, const Json& answer);

    platform::Lifetime lifetime_;
    std::shared_ptr<Run> run_;
};

}  // namespace rabbit
