// MigrationListTableController: the scrolling list of takeover candidates, one row each in the
// order the server gave; a row's "select" (with its MigrationCandidate) is raised again here.
#pragma once

#include <vector>

#include "mig/MigrationCandidate.h"
#include "ui/layout/AbstractTableViewController.h"

namespace rabbit {

class MigrationListTableController : public AbstractTableViewController {
public:
    static constexpr const char* SELECT = "select";

    MigrationListTableController(const std::vector<MigrationCandidate>& list, const platform::Rectangle& contentArea);

protected:
    void initCells() override;
};

}  // namespace rabbit
