/*
 * Turns a cleared stage or a friend ID into the address of a prefilled post. Each post method
 * first has its text method compose localised wording, then hands the result to getIntentURL,
 * which joins it to the endpoint, the web site address and the hashtag. Nothing is kept between
 * calls, but the wording depends on the current locale texts and the endpoint on its setting.
 */
#include "twitter/TwitterShareUtils.h"

#include <ctime>

#include "data/GameNodeRecordData.h"
#include "utils/ValueConversion.h"
#include "locales/Locales.h"
#include "net/URLDefines.h"
#include "platform/files/Settings.h"
#include "stage/GameNode.h"
#include "utils/encodeURIComponent.h"
#include "utils/lpad.h"

namespace rabbit {

std::string TwitterShareUtils::TWITTER_INTENT() {
    return platform::Settings::get(TWITTER_INTENT_SETTING, DEFAULT_TWITTER_INTENT);
}

std::string TwitterShareUtils::URL() { return URLDefines::PRODUCT(); }

std::string TwitterShareUtils::getIntentURL(const std::string& text, const std::string& pathAfterProductURL) {
    // Each value is encoded on its own, so an "&" or "#" inside a text cannot end its parameter
    // early. The endpoint goes in as it is and must not carry a query already.
    return TWITTER_INTENT() + "?text=" + encodeURIComponent(text) + "&url=" +
           encodeURIComponent(URL() + pathAfterProductURL) + "&hashtags=" +
           encodeURIComponent(Locales::text("tweet_hashtag"));
}

std::string TwitterShareUtils::clearTimeText(double seconds) {
    // Whole parts only: fractions of a second are cut off, never rounded up.
    const std::int32_t hours = ValueConversion::toInt32(seconds / 3600);
    // The remainder drops what the larger unit already holds: 3725.9 seconds give 1 hour, 62 % 60
    // = 2 minutes and 3725 % 60 = 5 seconds.
    const std::int32_t minutes = ValueConversion::toInt32(seconds / 60) % 60;
    const std::int32_t secs = ValueConversion::toInt32(seconds) % 60;
    std::string text;
    if (hours != 0) text += std::to_string(hours) + Locales::text("hour");
    if (minutes != 0) text += std::to_string(minutes) + Locales::text("min");
    // Seconds are added even when zero, so a time below one second still yields a text.
    text += std::to_string(secs) + Locales::text("sec");
    return text;
}

std::string TwitterShareUtils::stageClearText(const GameNode& node, const GameNodeRecordData& result) {
    const std::string areaText = Locales::text("tweet_message_" + node.areaId);
    const std::string stageName = (node.gameKind == GameKind::EX ? "EX" : "") + node.nodeName;
    const bool noMiss = result.miss == 0;
    // A time equal to the target still counts as achieved.
    const bool inTime = result.time <= node.targetTime;
    // Stays empty when neither goal was met, leaving the plain message.
    std::string suffix;
    if (noMiss && inTime)
        suffix = Locales::text("tweet_message_achieve_no_miss_target_time");
    else if (noMiss)
        suffix = Locales::text("tweet_message_achieve_no_miss");
    else if (inTime)
        suffix = Locales::text("tweet_message_achieve_target_time");
    return Locales::text("tweet_message", areaText, stageName, clearTimeText(result.time)) + suffix;
}

std::string TwitterShareUtils::stageClearPostURL(const GameNode& node, const GameNodeRecordData& result) {
    return getIntentURL(stageClearText(node, result));
}

std::string TwitterShareUtils::friendCodeText(const std::string& id, std::chrono::system_clock::time_point expireDate) {
    const std::time_t t = std::chrono::system_clock::to_time_t(expireDate);
    // Converts to the device's time zone; the text gets hour, minute and second, but no date.
    std::tm local{};
    localtime_r(&t, &local);
    return Locales::text("publish_id_share_text", id, lpad(local.tm_hour, "0", 2), lpad(local.tm_min, "0", 2),
                         lpad(local.tm_sec, "0", 2));
}

std::string TwitterShareUtils::friendCodePostURL(const std::string& id, std::chrono::system_clock::time_point expireDate) {
    return getIntentURL(friendCodeText(id, expireDate));
}

}  // namespace rabbit
