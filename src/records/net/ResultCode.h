// ResultCode: every result code an answer of the game server can carry. Flows compare an
// answer's "result_code" with these; a code no flow handles shows the answer's message unchanged.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace rabbit {

class ResultCode {
public:
    ResultCode() = delete;

    // The answer's "result_code" when it is a whole number an int holds (written as an integer,
    // or as a number without a fraction); none when it is absent, not a number, has a fraction or
    // lies beyond an int, so that no such value is cut into a code it does not say (2^32 is not OK).
    static std::optional<int> of(const nlohmann::json& answer);
    // The answer's "result_message" when it is a string; empty otherwise.
    static std::string messageOf(const nlohmann::json& answer);

    static constexpr int OK = 0;
    // The stored identity is not accepted.
    static constexpr int USER_AUTHORIZE_ERROR = 20;
    static constexpr int STAMINA_SHORTAGE = 50;
    static constexpr int STAMINA_HEAL_FAILED = 51;
    static constexpr int STAR_SHORTAGE = 60;
    // The ruby counts disagree with the server.
    static constexpr int TOKEN_DISCREPANCY = 100;
    static constexpr int TOKEN_SHORTAGE = 101;
    static constexpr int SNS_DUPLICATE_NOTIFY = 150;
    static constexpr int BIRTHDAY_OK = 200;
    static constexpr int BIRTHDAY_FAIL = 201;
    static constexpr int MAIL_ITEM_FULL = 300;
    static constexpr int MIGRATION_ID_NOT_FOUND = 350;
    static constexpr int MIGRATION_ID_OWNED = 351;
    static constexpr int MIGRATION_SUPERNUMERARY = 352;
    static constexpr int PRODUCT_IS_UNAVAILABLE = 700;
    static constexpr int ITEM_UNIT_UNSIGNED = 710;
    static constexpr int INSUFFICIENT_ITEMS = 711;
    static constexpr int PLAY_ID_FAILURE = 721;
    static constexpr int PURCHASE_NETWORK_ERROR = 750;
    static constexpr int PURCHASE_DUPLICATE_ERROR = 751;
    static constexpr int PURCHASE_RECEIPT_INCORRECT = 752;
    static constexpr int PURCHASE_NETWORK_TIMEOUT = 753;
    static constexpr int APP_VERSION_UP = 800;
    static constexpr int APP_VERSION_UP_IOS = 801;
    static constexpr int APP_VERSION_UP_ANDROID = 802;
    static constexpr int BANNED_USER = 803;
    static constexpr int MAINTENANCE = 810;
    static constexpr int MAINTENANCE_FORCE = 811;
    static constexpr int MAINTENANCE_PURCHASE = 812;
    static constexpr int RESTART_ALERT = 820;
    static constexpr int RESTART_ALERT_IOS = 821;
    static constexpr int RESTART_ALERT_AND = 822;
    static constexpr int NETWORK_ERROR = 900;
    static constexpr int SERVER_ERROR = 903;
    static constexpr int DATABASE_ERROR = 904;
    static constexpr int USER_DUPLICATE_REGISTRATION = 9000;
    static constexpr int HTTP_HEADER_ERROR = 9002;
    static constexpr int REQUEST_PARAMETER_ERROR = 9003;

    // The answers the request channel accepts without checking their hash: the server sends
    // these before (or instead of) knowing the user, so it cannot sign them. 803 is signed.
    static constexpr bool isExemptFromAnswerCheck(int code) {
        switch (code) {
            case USER_AUTHORIZE_ERROR:
            case APP_VERSION_UP:
            case APP_VERSION_UP_IOS:
            case APP_VERSION_UP_ANDROID:
            case MAINTENANCE:
            case MAINTENANCE_FORCE:
            case MAINTENANCE_PURCHASE:
            case RESTART_ALERT:
            case RESTART_ALERT_IOS:
            case RESTART_ALERT_AND:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace rabbit
