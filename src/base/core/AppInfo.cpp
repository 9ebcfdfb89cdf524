#include "core/AppInfo.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/ApplicationContext.h"
#include "platform/files/Settings.h"

namespace rabbit {

namespace {
// The run's three views, kept by the application context.
struct Views {
    std::optional<AppInfo::View> min, max, current;
};
}  // namespace

std::optional<AppInfo::View>& AppInfo::ViewSlot::holder() const {
    Views& v = ApplicationContext::current().state<Views>();
    switch (which_) {
        case Which::Min: return v.min;
        case Which::Max: return v.max;
        case Which::Current: break;
    }
    return v.current;
}


namespace {

// The installed application's version; the asset folder "assets/1_0_7/..." belongs to it.
constexpr const char* APPLICATION_VERSION = "1.0.7";

// Development defaults: a local test server and keys that guard nothing. A release build sets
// its own values through the environment or the config file.
constexpr const char* DEV_API_SECRET_KEY = "cYzPkH1uxsNfFQGByvJvmUIk3P7v5Qw4kvGK3PQ7wOE=";
constexpr const char* DEV_API_SHARED_KEY = "4c72aba313c4bdea9bf811c1fee48be1be872ed9";
constexpr const char* DEV_ASSET_KEY = "fd2a583fef9a670ac1c54b47094698fb27a242823df2466cbbaa30eb542505a8";
constexpr const char* DEV_ASSET_IV = "546825a24d0b915278ef5004059cc285";
constexpr const char* DEV_ELS_KEY = "ThbhF2EOnbtpJ5DfCaZeMwpCkh2F6Hqm";
constexpr const char* DEV_GPSD_NAME = "YC3Y5W01BesIQUDg2PTez11sBGHoqFcF";
constexpr const char* DEV_DS_NAME = "tkqPIq05pbogygdj2qE2sKnw9JrFkxqR";
constexpr const char* DEV_GAME_SERVER_ORIGIN = "https://localhost:8443/";

bool allOf(const std::string& s, int (*pred)(int)) {
    return std::all_of(s.begin(), s.end(), [pred](unsigned char c) { return pred(c) != 0; });
}

bool isBase64Char(int c) { return std::isalnum(c) || c == '+' || c == '/' || c == '='; }

// Reads a setting and checks its form; the message names the setting, never its value.
std::string checked(const char* name, const char* fallback, std::size_t length, bool (*valid)(const std::string&),
                    const char* form) {
    std::string value = platform::Settings::get(name, fallback);
    if (value.size() != length || !valid(value))
        throw std::invalid_argument(std::string("[AppInfo] the setting ") + name + " must be " + form);
    return value;
}

bool validBase64Key(const std::string& s) {
    // 32 bytes give 43 Base64 digits and one "=" of padding.
    return allOf(s.substr(0, 43), [](int c) { return isBase64Char(c) && c != '=' ? 1 : 0; }) && s[43] == '=';
}
bool validAlnum(const std::string& s) { return allOf(s, [](int c) { return std::isalnum(c); }); }
bool validHex(const std::string& s) { return allOf(s, [](int c) { return std::isxdigit(c); }); }

}  // namespace

std::string AppInfo::VERSION() { return APPLICATION_VERSION; }

std::string AppInfo::API_SECRET_KEY() {
    return checked("API_SECRET_KEY", DEV_API_SECRET_KEY, 44, validBase64Key, "the Base64 text of a 32-byte key");
}

std::string AppInfo::API_SHARED_KEY() {
    return checked("API_SHARED_KEY", DEV_API_SHARED_KEY, 40, validAlnum, "40 letters and digits");
}

std::string AppInfo::ASSET_KEY() { return checked("ASSET_KEY", DEV_ASSET_KEY, 64, validHex, "64 hexadecimal digits"); }

std::string AppInfo::ASSET_IV() { return checked("ASSET_IV", DEV_ASSET_IV, 32, validHex, "32 hexadecimal digits"); }

std::string AppInfo::ELS_KEY() { return checked("ELS_KEY", DEV_ELS_KEY, 32, validAlnum, "32 letters and digits"); }

std::string AppInfo::GPSD_NAME() {
    return checked("GPSD_NAME", DEV_GPSD_NAME, 32, validAlnum, "32 letters and digits");
}

std::string AppInfo::DS_NAME() { return checked("DS_NAME", DEV_DS_NAME, 32, validAlnum, "32 letters and digits"); }

std::string AppInfo::GAME_SERVER_ORIGIN() {
    std::string value = platform::Settings::get(GAME_SERVER_SETTING, DEV_GAME_SERVER_ORIGIN);
    if (value.empty() || value.back() != '/')
        throw std::invalid_argument("[AppInfo] the setting GAME_SERVER_ORIGIN must be an address ending in \"/\"");
    return value;
}

}  // namespace rabbit
