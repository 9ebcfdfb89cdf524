// MailListTableController: the mail box's scrolling list, one row per mail in the given order, or
// the text "mail_list_empty" when there is none; a row's read button raises "select" here with
// its mail record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/layout/AbstractTableViewController.h"

namespace platform {
class Image;
}

namespace rabbit {

class MailListCellController;

class MailListTableController : public AbstractTableViewController {
public:
    static constexpr const char* SELECT = "select";
    static constexpr double EMPTY_TEXT_WIDTH = 550;
    static constexpr double EMPTY_TEXT_SIZE = 32;
    static constexpr double EMPTY_TEXT_RAISE = 170;

    // `currentTime`: the server's time (seconds) against which the rows give their ages.
    MailListTableController(const std::vector<nlohmann::json>& list, const platform::Rectangle& contentArea,
                            std::int64_t currentTime);

    std::int64_t currentTime() const { return currentTime_; }
    // The text shown for an empty box, or null.
    const std::shared_ptr<platform::Image>& emptyText() const { return emptyText_; }
    // The row of that mail, or null.
    MailListCellController* cellOf(const std::string& mailId) const;
    // The first row of that mail turns to the read look.
    void updateReadStatusByMailId(const std::string& mailId);

protected:
    void initCells() override;

private:
    std::int64_t currentTime_;
    std::shared_ptr<platform::Image> emptyText_;
};

}  // namespace rabbit
