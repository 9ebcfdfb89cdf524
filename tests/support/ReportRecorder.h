// ReportRecorder: takes the uncaught-error reports in place of the request channel while it lives,
// then puts the request channel back.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ReportRecorder {
public:
    struct Report {
        std::optional<std::string> uuid, userID;
        std::string description, playData;
        int code;
        bool operator==(const Report&) const = default;
    };

    ReportRecorder();
    ~ReportRecorder();
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    // Takes the reports again (after something else set the report function).
    void install();

    std::vector<Report> sent;
};

}  // namespace testsupport
