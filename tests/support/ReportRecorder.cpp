/*
 * Redirects uncaught-error reports into `sent` through a callback that captures `this`, which is
 * why the destructor restores the report function before the recorder's memory goes away.
 */
#include "support/ReportRecorder.h"

#include "core/UncaughtErrorReporter.h"

namespace testsupport {

ReportRecorder::ReportRecorder() { install(); }

ReportRecorder::~ReportRecorder() { rabbit::UncaughtErrorReporter::restoreReportFunction(); }

void ReportRecorder::install() {
    rabbit::UncaughtErrorReporter::setReportFunction(
        [this](const std::optional<std::string>& uuid, const std::optional<std::string>& userID,
               const std::string& description, const std::string& playData,
               int code) { sent.push_back({uuid, userID, description, playData, code}); });
}

}  // namespace testsupport
