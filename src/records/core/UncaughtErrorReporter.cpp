/*
 * Handles uncaught error events: each is logged, and those within a shared limit may also be sent
 * as a report. The report function belongs to the application context, so replacing it affects the
 * reporters of that run together. By default it passes the report to RemoteRequest. A report that
 * fails to go out ends as a warning in the log.
 */
#include "core/UncaughtErrorReporter.h"

#include <stdexcept>

#include "core/ApplicationContext.h"
#include "net/RemoteRequest.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"

namespace rabbit {

namespace {
UncaughtErrorReporter::ReportFunction defaultReportFunction() {
    // The reporters neither wait for the report nor read its answer.
    return [](const std::optional<std::string>& uuid, const std::optional<std::string>& userID,
              const std::string& description, const std::string& playData, int errorCode) {
        RemoteRequest::errorReport(uuid, userID, description, playData, errorCode);
    };
}

// The run's report function, kept by the application context.
struct ReportFunctionState {
    UncaughtErrorReporter::ReportFunction fn = defaultReportFunction();
};
}  // namespace

UncaughtErrorReporter::UncaughtErrorReporter(std::string tag, std::string objectDescription,
                                             std::string eventDescription, int& count, IdentitySource identity)
    : tag_(std::move(tag)),
      objectDescription_(std::move(objectDescription)),
      eventDescription_(std::move(eventDescription)),
      count_(&count),
      identity_(std::move(identity)) {}

UncaughtErrorReporter::ReportFunction& UncaughtErrorReporter::reportFunction() {
    return ApplicationContext::current().state<ReportFunctionState>().fn;
}

void UncaughtErrorReporter::setReportFunction(ReportFunction fn) { reportFunction() = std::move(fn); }

void UncaughtErrorReporter::restoreReportFunction() { reportFunction() = defaultReportFunction(); }

void UncaughtErrorReporter::handle(platform::Event& event) {
    event.preventDefault();
    const auto* error = event.dataAs<platform::Error>();
    platform::Log::error("[" + tag_ + "] uncaught error: " + (error ? error->stackTrace() : std::string("(not an error)")));
    if (*count_ >= LIMIT) return;
    // Counted before the kind is checked, so an event that is then not reported still uses up part
    // of the limit.
    ++*count_;
    if (!error || error->kind() == platform::Error::Kind::Value) return;
    try {
        Identity who = identity_ ? identity_() : Identity{};
        auto& send = reportFunction();
        // setReportFunction accepts an empty function; this throw is caught below and becomes a
        // warning.
        if (!send) throw std::runtime_error("no request channel to send the report through");
        // Error objects are reported with their stack trace, the remaining kinds with their
        // message alone.
        if (error->kind() == platform::Error::Kind::Object)
            send(who.uuid, who.userID, objectDescription_, error->stackTrace(), error->code());
        else
            send(who.uuid, who.userID, eventDescription_, error->message(), error->code());
    } catch (const std::exception& e) {
        platform::Log::warning("[" + tag_ + "] the error report failed: " + e.what());
    } catch (...) {
        platform::Log::warning("[" + tag_ + "] the error report failed");
    }
}

}  // namespace rabbit
