/*
 * Builds the row's view when the table shows it and drops it when the row is hidden, so the
 * candidate outlives the view and each showing starts from a fresh component. A press on the
 * select button goes out as a SELECT event with the candidate attached.
 */
#include "scene/MigrationListCellController.h"

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/DisplayEvents.h"
#include "platform/runtime/Error.h"
#include "ui/design/UIDesigner.h"

namespace rabbit {

// The base takes `data` before the member moves from it; bases are initialised first, so the base
// still sees the full value.
MigrationListCellController::MigrationListCellController(MigrationCandidate data)
    : AbstractTableCellController(data), candidate_(std::move(data)) {}

void MigrationListCellController::onShow() {
    if (!SystemAssets::assets) throw platform::Error("[MigrationListCellController] the system group is not loaded");
    auto design = SystemAssets::assets->getXML(SystemAssets::DESIGN_UI);
    if (!design) throw platform::Error("[MigrationListCellController] the interface design is not loaded");
    row_ = UIDesigner::getComponent(ROW_COMPONENT, *design, *SystemAssets::assets, "RocknRollStd");
    row_->setText("textTitle", candidate_.rowStageText());
    row_->setText("textRuby", candidate_.rubyText());
    row_->setText("textStar", candidate_.starText());
    for (const char* name : {"textTitle", "textRuby", "textStar"}) row_->setTextAlign(name, "left", "top");
    row_->addButtonEvent("buttonSelect", [this](platform::Event&) { dispatchEventWith(SELECT, candidate_); });
    _view = row_;
}

void MigrationListCellController::onHide() {
    row_.reset();
    AbstractTableCellController::onHide();
}

}  // namespace rabbit
