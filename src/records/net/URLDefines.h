// URLDefines: every address the game opens or calls. The game server's origin, the public web
// site and the two store pages are settings; everything below them is fixed here. Each address is
// built anew from the settings on every call, and the request channel hashes it character for
// character, so client and server must agree on the origin text exactly.
#pragma once

#include <string>

namespace rabbit {

class URLDefines {
public:
    URLDefines() = delete;

    // Setting names of the origins outside the game server (AppInfo holds the game server's).
    static constexpr const char* WEB_SITE_SETTING = "WEB_SITE_ORIGIN";
    static constexpr const char* APP_STORE_SETTING = "APP_STORE_PAGE";
    static constexpr const char* GOOGLE_PLAY_SETTING = "GOOGLE_PLAY_PAGE";
    // The asset server's origin: this setting, else the game server's. Only https.
    static constexpr const char* ASSET_SERVER_SETTING = "ASSET_SERVER_ORIGIN";
    // The asset folder below the asset server's origin.
    static constexpr const char* ASSETS_PATH = "assets/1_0_7/2/";

    // The game server's origin followed by a path.
    static std::string onGameServer(const std::string& path);

    // Folders and pages of the game server.
    static std::string API();  // "api/"
    // The one asset base address: the rule file, the catalogue and every asset load use it.
    static std::string ASSETS();  // the asset server's origin + "assets/1_0_7/2/"
    static std::string NEWS();  // "web/"
    static std::string HELP();  // "api/document/howto"
    static std::string POLICY();  // "api/document/kiyaku"
    static std::string CREDITS();  // "api/document/credit"
    static std::string RIGHTS();  // "api/document/copyright"
    static std::string LAW_SHIKIN_KESSAI();  // "api/document/shikin"
    static std::string LAW_TOKUSHO();  // "api/document/tokusho"
    static std::string SERIAL_INPUT();  // "api/campaign/serial_input"
    static std::string VALIDATION();  // "api/debug/validation/index"

    // The public web site, and the game's pages in the two app stores.
    static std::string PRODUCT();
    static std::string CONTACT();  // PRODUCT followed by "contact.php"
    static std::string APP_STORE();
    static std::string GOOGLE_PLAY();

    // Endpoints of the game server.
    static std::string SIGNUP();  // "api/game/signup"
    static std::string STATUS_CHECK();  // "api/game/status_check"
    static std::string ERROR_REPORT();  // "api/game/error_report"
    static std::string COMMIT_TRANSACTION();  // "api/game/commit_transaction"
    static std::string PLAYER_LOAD();  // "api/player/load"
    static std::string PLAYER_PROGRESS();  // "api/player/progress"
    static std::string STAGE_START();  // "api/stage/start"
    static std::string STAGE_CANCEL();  // "api/stage/cancel"
    static std::string STAGE_ABORT();  // "api/stage/abort"
    static std::string STAGE_FINISH();  // "api/stage/finish"
    static std::string STAGE_AGAIN();  // "api/stage/again"
    static std::string STAGE_UNLOCK();  // "api/stage/unlock"
    static std::string STAGE_GIFT();  // "api/stage/gift"
    static std::string STAGE_EVENT();  // "api/stage/event"
    static std::string STAGE_PLAY_CONTINUE();  // "api/stage/play_continue"
    static std::string STAMINA_BUY();  // "api/shop_stamina/buy"
    static std::string ITEM_MENU();  // "api/shop_item/menu"
    static std::string ITEM_BUY();  // "api/shop_item/buy"
    static std::string PAYMENT_MENU();  // "api/payment_android/menu"
    static std::string PAYMENT_START();  // "api/payment_android/start"
    static std::string PAYMENT_FINISH();  // "api/payment_android/finish"
    static std::string FRIENDS_GET_LIST();  // "api/friends/get_list"
    static std::string FRIENDS_REGISTER();  // "api/friends/register"
    static std::string FRIENDS_BYE();  // "api/friends/bye"
    static std::string FRIENDS_ASSOCIATION();  // "api/friends/association"
    static std::string FRIENDS_PUBLISH_ID();  // "api/friends/publish_id"
    static std::string FRIENDS_ADD_FRIEND();  // "api/friends/add_friend"
    static std::string FRIENDS_UPDATE_PROFILE();  // "api/friends/update_profile"
    static std::string FRIENDS_DISSOLVE();  // "api/friends/dissolve"
    static std::string MAIL_INBOX();  // "api/mail/inbox"
    static std::string MAIL_RECEIVE();  // "api/mail/receive"
    static std::string SNS_POSTED_NOTIFY();  // "api/sns/posted_notify"
    static std::string TOOL_JSON_RECORD();  // "api/tool/json_record"
    static std::string TOOL_GENERATE();  // "api/tool/generate"
    static std::string TOOL_CANDIDATES();  // "api/tool/candidates"
    static std::string TOOL_TAKEOVER_START();  // "api/tool/takeover_start"
    static std::string TOOL_REGISTER();  // "api/tool/register"
    static std::string TOOL_SELF_CERTIFICATE();  // "api/tool/self_certificate"
    static std::string STAGE_DATA_ALL_NODES();  // "api/stage_data/detail"
    static std::string STAGE_DATA_DETAIL();  // "api/stage_data/detail"
};

}  // namespace rabbit
