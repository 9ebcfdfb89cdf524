/*
 * Turns settings and fixed paths into full addresses. Most functions hand a literal path to
 * onGameServer, which joins it to the game server's origin. Asset and web site addresses take
 * their origin from settings of their own and refuse a malformed one with std::invalid_argument,
 * while the store pages are returned just as they are set. Nothing is cached, so a changed setting
 * that is read here shows in the next call, and a bad one throws when its address is asked for,
 * not at start-up.
 */
#include "net/URLDefines.h"

#include <stdexcept>

#include "core/AppInfo.h"
#include "platform/files/Settings.h"

namespace rabbit {

namespace {

// Development defaults beside the local test server; a release build sets its own.
constexpr const char* DEV_WEB_SITE_ORIGIN = "https://localhost:8443/site/";
// The store defaults are whole pages, not origins, so they need no final slash.
constexpr const char* DEV_APP_STORE_PAGE = "https://localhost:8443/store/ios";
constexpr const char* DEV_GOOGLE_PLAY_PAGE = "https://localhost:8443/store/android";

// The check runs on whatever the lookup returns, the fallback included. Emptiness is tested first
// because back() on an empty string is undefined. The final slash matters because callers append a
// bare name such as "contact.php", which would otherwise run into the last part of the origin.
std::string origin(const char* setting, const char* fallback) {
    std::string value = platform::Settings::get(setting, fallback);
    if (value.empty() || value.back() != '/')
        throw std::invalid_argument(std::string("[URLDefines] the setting ") + setting +
                                    " must be an address ending in \"/\"");
    return value;
}

}  // namespace

// A plain join with nothing put between the parts: an origin ending in "/" and "api/mail/inbox"
// give a well-formed address, so paths here start without a slash. A second slash would also
// change the text that the request hash covers.
std::string URLDefines::onGameServer(const std::string& path) { return AppInfo::GAME_SERVER_ORIGIN() + path; }

std::string URLDefines::API() { return onGameServer("api/"); }
// Does not use the origin helper, since the fallback here is the game server's origin and the
// scheme is checked as well.
std::string URLDefines::ASSETS() {
    std::string origin = platform::Settings::get(ASSET_SERVER_SETTING, "");
    // An empty setting counts as unset. The game server's origin then has to pass the same https
    // and slash check, so a plain http game server makes this throw unless an asset server is set.
    if (origin.empty()) origin = AppInfo::GAME_SERVER_ORIGIN();
    // Assets are trusted because of the connection they come over: only https.
    if (origin.rfind("https://", 0) != 0 || origin.back() != '/')
        throw std::invalid_argument(std::string("[URLDefines] the setting ") + ASSET_SERVER_SETTING +
                                    " must be an https address ending in \"/\"");
    // ASSETS_PATH ends in a slash itself, so the result can be followed directly by a file name.
    return origin + ASSETS_PATH;
}
// Lies under "web/", beside the "api/" folder and not inside it.
std::string URLDefines::NEWS() { return onGameServer("web/"); }
// The document pages spell out their whole path and do not build on API(), so changing API() moves
// none of them.
std::string URLDefines::HELP() { return onGameServer("api/document/howto"); }
std::string URLDefines::POLICY() { return onGameServer("api/document/kiyaku"); }
std::string URLDefines::CREDITS() { return onGameServer("api/document/credit"); }
std::string URLDefines::RIGHTS() { return onGameServer("api/document/copyright"); }
std::string URLDefines::LAW_SHIKIN_KESSAI() { return onGameServer("api/document/shikin"); }
std::string URLDefines::LAW_TOKUSHO() { return onGameServer("api/document/tokusho"); }
std::string URLDefines::SERIAL_INPUT() { return onGameServer("api/campaign/serial_input"); }
std::string URLDefines::VALIDATION() { return onGameServer("api/debug/validation/index"); }

// Throws std::invalid_argument when the web site setting does not end in "/".
std::string URLDefines::PRODUCT() { return origin(WEB_SITE_SETTING, DEV_WEB_SITE_ORIGIN); }
// Built on PRODUCT, so it follows the same setting and throws in the same case.
std::string URLDefines::CONTACT() { return PRODUCT() + "contact.php"; }
// Neither store page is checked: the setting's text goes to the caller unchanged, and a wrong one
// shows only when it is used.
std::string URLDefines::APP_STORE() { return platform::Settings::get(APP_STORE_SETTING, DEV_APP_STORE_PAGE); }
std::string URLDefines::GOOGLE_PLAY() { return platform::Settings::get(GOOGLE_PLAY_SETTING, DEV_GOOGLE_PLAY_PAGE); }

// From here on each endpoint is a literal path on the game server. The full address is part of the
// hashed text, so a path changed here without the server's agreement breaks the hashes as well as
// the routing.
std::string URLDefines::SIGNUP() { return onGameServer("api/game/signup"); }
std::string URLDefines::STATUS_CHECK() { return onGameServer("api/game/status_check"); }
std::string URLDefines::ERROR_REPORT() { return onGameServer("api/game/error_report"); }
std::string URLDefines::COMMIT_TRANSACTION() { return onGameServer("api/game/commit_transaction"); }
std::string URLDefines::PLAYER_LOAD() { return onGameServer("api/player/load"); }
std::string URLDefines::PLAYER_PROGRESS() { return onGameServer("api/player/progress"); }
std::string URLDefines::STAGE_START() { return onGameServer("api/stage/start"); }
std::string URLDefines::STAGE_CANCEL() { return onGameServer("api/stage/cancel"); }
std::string URLDefines::STAGE_ABORT() { return onGameServer("api/stage/abort"); }
std::string URLDefines::STAGE_FINISH() { return onGameServer("api/stage/finish"); }
std::string URLDefines::STAGE_AGAIN() { return onGameServer("api/stage/again"); }
std::string URLDefines::STAGE_UNLOCK() { return onGameServer("api/stage/unlock"); }
std::string URLDefines::STAGE_GIFT() { return onGameServer("api/stage/gift"); }
std::string URLDefines::STAGE_EVENT() { return onGameServer("api/stage/event"); }
std::string URLDefines::STAGE_PLAY_CONTINUE() { return onGameServer("api/stage/play_continue"); }
std::string URLDefines::STAMINA_BUY() { return onGameServer("api/shop_stamina/buy"); }
std::string URLDefines::ITEM_MENU() { return onGameServer("api/shop_item/menu"); }
std::string URLDefines::ITEM_BUY() { return onGameServer("api/shop_item/buy"); }
// The payment paths name Android outright; no platform is looked at here, so every caller gets
// these same addresses.
std::string URLDefines::PAYMENT_MENU() { return onGameServer("api/payment_android/menu"); }
std::string URLDefines::PAYMENT_START() { return onGameServer("api/payment_android/start"); }
std::string URLDefines::PAYMENT_FINISH() { return onGameServer("api/payment_android/finish"); }
std::string URLDefines::FRIENDS_GET_LIST() { return onGameServer("api/friends/get_list"); }
std::string URLDefines::FRIENDS_REGISTER() { return onGameServer("api/friends/register"); }
std::string URLDefines::FRIENDS_BYE() { return onGameServer("api/friends/bye"); }
std::string URLDefines::FRIENDS_ASSOCIATION() { return onGameServer("api/friends/association"); }
std::string URLDefines::FRIENDS_PUBLISH_ID() { return onGameServer("api/friends/publish_id"); }
std::string URLDefines::FRIENDS_ADD_FRIEND() { return onGameServer("api/friends/add_friend"); }
std::string URLDefines::FRIENDS_UPDATE_PROFILE() { return onGameServer("api/friends/update_profile"); }
std::string URLDefines::FRIENDS_DISSOLVE() { return onGameServer("api/friends/dissolve"); }
std::string URLDefines::MAIL_INBOX() { return onGameServer("api/mail/inbox"); }
std::string URLDefines::MAIL_RECEIVE() { return onGameServer("api/mail/receive"); }
std::string URLDefines::SNS_POSTED_NOTIFY() { return onGameServer("api/sns/posted_notify"); }
std::string URLDefines::TOOL_JSON_RECORD() { return onGameServer("api/tool/json_record"); }
std::string URLDefines::TOOL_GENERATE() { return onGameServer("api/tool/generate"); }
std::string URLDefines::TOOL_CANDIDATES() { return onGameServer("api/tool/candidates"); }
std::string URLDefines::TOOL_TAKEOVER_START() { return onGameServer("api/tool/takeover_start"); }
std::string URLDefines::TOOL_REGISTER() { return onGameServer("api/tool/register"); }
std::string URLDefines::TOOL_SELF_CERTIFICATE() { return onGameServer("api/tool/self_certificate"); }
// Gives the same address as STAGE_DATA_DETAIL, so the address alone does not tell the two calls
// apart, and a change of this path has to be made in both.
std::string URLDefines::STAGE_DATA_ALL_NODES() { return onGameServer("api/stage_data/detail"); }
std::string URLDefines::STAGE_DATA_DETAIL() { return onGameServer("api/stage_data/detail"); }

}  // namespace rabbit
