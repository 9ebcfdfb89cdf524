// ErrorCode: the client-side error codes a failure carries as its numeric id, beside the
// server's result codes.
#pragma once

namespace rabbit {

struct ErrorCode {
    // The start-up handshake found the suspended play that the server reports as interrupted.
    static constexpr int INTERRUPTED_DATA_FOUND = -1;
    static constexpr int TWITTER_OAUTH_ERROR = 4000;
    static constexpr int TWITTER_OAUTH_CANCELD = 4001;
    // The step of the ruby purchase chain that failed to reach the server or the store.
    static constexpr int PAYMENT_START_NETWORK_ERROR = 4101;
    static constexpr int PAYMENT_CONSUME_NETWORK_ERROR = 4102;
    static constexpr int PAYMENT_FINISH_NETWORK_ERROR = 4103;
    static constexpr int PAYMENT_PLAYER_LOAD_NETWORK_ERROR = 4104;
    static constexpr int PAYMENT_RELOAD_PAYMENT_MENU_NETWORK_ERROR = 4105;
    // Raised by nothing; shares its value with GOOGLE_OAUTH_ERROR.
    static constexpr int PAYMENT_INIT_NETWORK_ERROR = 4106;
    static constexpr int GOOGLE_OAUTH_ERROR = 4106;
    static constexpr int GOOGLE_OAUTH_CANCELD = 4107;
    // Asset downloads: failed in transfer, failed to write the file, timed out.
    static constexpr int ASSET_DOWNLOAD_FIALED_1 = 4201;
    static constexpr int ASSET_DOWNLOAD_FIALED_2 = 4202;
    static constexpr int ASSET_DOWNLOAD_FIALED_3 = 4203;
    static constexpr int SIGNUP_ERROR = 4300;
    static constexpr int STATUS_CHECK_ERROR = 4301;
};

}  // namespace rabbit
