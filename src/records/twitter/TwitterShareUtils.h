// TwitterShareUtils: addresses of a prefilled post on the social network (a text, the game's
// public web site and its hashtag), for a cleared stage and for a one-time friend ID. The
// player finishes the post on the network's own page, opened in the system browser.
#pragma once

#include <chrono>
#include <string>

namespace rabbit {

class GameNode;
class GameNodeRecordData;

class TwitterShareUtils {
public:
    TwitterShareUtils() = delete;

    // The setting that holds the network's post endpoint (an absolute address whose path is
    // "intent/tweet"), and its default.
    static constexpr const char* TWITTER_INTENT_SETTING = "TWITTER_INTENT";
    static constexpr const char* DEFAULT_TWITTER_INTENT = "https://twitter.com/intent/tweet";

    // The post endpoint.
    static std::string TWITTER_INTENT();
    // The game's public web site address, ending in "/".
    static std::string URL();

    // The post for a cleared stage: the node's area text and stage name, the clear's time and
    // the achievement it earned (`time` and `miss` of the record are read).
    static std::string stageClearPostURL(const GameNode& node, const GameNodeRecordData& result);
    // The post that shares a one-time friend ID valid until `expireDate` (local clock).
    static std::string friendCodePostURL(const std::string& id, std::chrono::system_clock::time_point expireDate);
    // The post for any text; `pathAfterProductURL` is appended to the web site address.
    static std::string getIntentURL(const std::string& text, const std::string& pathAfterProductURL = "");

    // The texts the two posts carry (exposed for their tests).
    static std::string stageClearText(const GameNode& node, const GameNodeRecordData& result);
    static std::string clearTimeText(double seconds);
    static std::string friendCodeText(const std::string& id, std::chrono::system_clock::time_point expireDate);
};

}  // namespace rabbit
