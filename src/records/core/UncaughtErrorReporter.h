// UncaughtErrorReporter: sends the runtime's uncaught errors to the game server, at most LIMIT
// per count, and suppresses the runtime's own handling of every one.
//
// The entry object reports with the descriptions "10" (error object) and "11" (error notice) and
// no identity until the layer tree exists; every boot scene then reports with "20" and "21" and
// its player's identity, all boot scenes sharing one count. Any other uncaught value (a bare
// thrown text) uses up a count and sends nothing. Failures while reporting are traced and
// swallowed; the report's outcome is not watched.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/runtime/Event.h"

namespace rabbit {

class UncaughtErrorReporter {
public:
    static constexpr int LIMIT = 5;

    struct Identity {
        std::optional<std::string> uuid;
        std::optional<std::string> userID;
    };
    // The reporter's identity at the time of an error; may throw (no player object yet), which
    // counts the error and sends nothing.
    using IdentitySource = std::function<Identity()>;
    // errorReport(uuid, userID, description, play data, error code) of the request channel.
    using ReportFunction = std::function<void(const std::optional<std::string>& uuid,
                                              const std::optional<std::string>& userID, const std::string& description,
                                              const std::string& playData, int errorCode)>;

    // `count` is shared by every reporter of one kind and must outlive this one.
    UncaughtErrorReporter(std::string tag, std::string objectDescription, std::string eventDescription, int& count,
                          IdentitySource identity);

    // The listener of the uncaught-error notice (its payload a platform::Error).
    void handle(platform::Event& event);

    // Where reports go; the request channel's errorReport by default. Empty: sending fails (and
    // is swallowed), which tests use to check that nothing is sent.
    static void setReportFunction(ReportFunction fn);
    static void restoreReportFunction();

private:
    static ReportFunction& reportFunction();
    std::string tag_;
    std::string objectDescription_;
    std::string eventDescription_;
    int* count_;
    IdentitySource identity_;
};

}  // namespace rabbit
