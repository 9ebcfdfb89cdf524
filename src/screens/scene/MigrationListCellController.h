// MigrationListCellController: one account of the takeover candidates: its latest stage (the area
// number and the stage's name), its rubies (paid and free together) and its stars, and a select
// button that raises "select" with the candidate. The row itself takes no tap.
#pragma once

#include <memory>

#include "mig/MigrationCandidate.h"
#include "ui/design/DesignedSprite.h"
#include "ui/layout/AbstractTableCellController.h"

namespace rabbit {

class MigrationListCellController : public AbstractTableCellController {
public:
    static constexpr const char* SELECT = "select";
    static constexpr const char* ROW_COMPONENT = "COMPONENTS/MIG_DATA_ROW";
    static constexpr double WIDTH = 600;
    static constexpr double HEIGHT = 150;

    explicit MigrationListCellController(MigrationCandidate data);

    const MigrationCandidate& candidate() const { return candidate_; }
    // The row's view while it is shown.
    const std::shared_ptr<DesignedSprite>& row() const { return row_; }

protected:
    void readyToDispatchEvent() override {}
    void onCancel() override {}
    void onShow() override;
    void onHide() override;
    platform::Rectangle localLayout() const override { return {0, 0, WIDTH, HEIGHT}; }

private:
    MigrationCandidate candidate_;
    std::shared_ptr<DesignedSprite> row_;
};

}  // namespace rabbit
