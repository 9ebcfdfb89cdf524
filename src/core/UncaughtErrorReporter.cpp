/*
 * Turns an uncaught error event into a line on stderr and, within a limit, a report to the server.
 * The report goes through one replaceable function shared by the reporters, which sends a remote
 * request by default. The count is held by the caller, so reporters given the same count share one
 * limit. A failure while reporting is logged and goes no further.
 */
#include "core/UncaughtErrorReporter.h"

#include <cstdio>
#include <stdexcept>

#include "net/RemoteRequest.h"
#include "platform/runtime/Error.h"

namespace rabbit {

namespace {
UncaughtErrorReporter::ReportFunction defaultReportFunction() {
    // The reporters neither wait for the report nor read its answer.
    return [](const std::optional<std::string>& uuid, const std::optional<std::string>& userID,
              const std::string& description, const std::string& playData, int errorCode) {
        RemoteRequest::errorReport(uuid, userID, description, playData, errorCode);
    };
}
}  // namespace

// The count is kept as a pointer to the caller's variable, which must outlive the reporter.
UncaughtErrorReporter::UncaughtErrorReporter(std::string tag, std::string objectDescription,
                                             std::string eventDescription, int& count, IdentitySource identity)
    : tag_(std::move(tag)),
      objectDescription_(std::move(objectDescription)),
      eventDescription_(std::move(eventDescription)),
      count_(&count),
      identity_(std::move(identity)) {}

UncaughtErrorReporter::ReportFunction& UncaughtErrorReporter::reportFunction() {
    // Made on first use, so it does not depend on the order in which statics are initialised.
    static ReportFunction fn = defaultReportFunction();
    return fn;
}

void UncaughtErrorReporter::setReportFunction(ReportFunction fn) { reportFunction() = std::move(fn); }

void UncaughtErrorReporter::restoreReportFunction() { reportFunction() = defaultReportFunction(); }

void UncaughtErrorReporter::handle(platform::Event& event) {
    event.preventDefault();
    const auto* error = event.dataAs<platform::Error>();
    std::fprintf(stderr, "[%s] uncaught error: %s\n", tag_.c_str(),
                 error ? error->stackTrace().c_str() : "(not an error)");
    // Past the limit errors are still logged above, but no longer reported.
    if (*count_ >= LIMIT) return;
    // Counted before the kind is looked at, so events that send no report use up the limit too.
    ++*count_;
    if (!error || error->kind() == platform::Error::Kind::Value) return;
    try {
        Identity who = identity_ ? identity_() : Identity{};
        auto& send = reportFunction();
        if (!send) throw std::runtime_error("no request channel to send the report through");
        // Object errors are described by their stack trace, the other reported kinds by their
        // message.
        if (error->kind() == platform::Error::Kind::Object)
            send(who.uuid, who.userID, objectDescription_, error->stackTrace(), error->code());
        else
            send(who.uuid, who.userID, eventDescription_, error->message(), error->code());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[%s] the error report failed: %s\n", tag_.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "[%s] the error report failed\n", tag_.c_str());
    }
}

}  // namespace rabbit
