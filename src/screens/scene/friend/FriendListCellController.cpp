/*
 * Builds the view of one friend's row when the table shows it and lets go of it when the table
 * hides it. The row data stays in the controller between the two, so each showing makes a new view
 * and a new picture loader from it. A press on the row's button is passed to the list controller
 * as an event carrying the row.
 */
#include "scene/friend/FriendListCellController.h"

#include "assets/AssetProvider.h"
#include "assets/ProfileImageLoader.h"
#include "assets/SystemAssets.h"
#include "data/UserData.h"
#include "platform/display/TextField.h"
#include "platform/runtime/Error.h"
#include "scene/friend/FriendListController.h"
#include "ui/design/UIDesigner.h"
#include "utils/textOverflowEllipsisWidth.h"

namespace rabbit {

namespace {
constexpr const char* FONT = "RocknRollStd";

// The text fitted to the field's own width as the layout made it.
void fitted(DesignedSprite& row, const std::string& name, const std::string& text) {
    auto field = row.textField(name);
    field->setFont(FONT);
    // The width is taken before the text is set, so the limit is the layout's and not one changed
    // by the new text.
    const double width = field->fieldWidth();
    textOverflowEllipsisWidth(*field, text, width);
}
}  // namespace

// The base gets a copy of the data and is initialised first, so moving the data into row_
// afterwards is harmless. The list controller is held by reference and must outlive the cell.
FriendListCellController::FriendListCellController(FriendListController& controller, FriendRow data,
                                                   std::shared_ptr<UserData> userdata)
    : AbstractTableCellController(data), controller_(controller), row_(std::move(data)), userdata_(std::move(userdata)) {}

void FriendListCellController::onShow() {
    if (!SystemAssets::assets) throw platform::Error("[FriendListCellController] the system group is not loaded");
    auto design = SystemAssets::assets->getXML(SystemAssets::DESIGN_UI);
    if (!design) throw platform::Error("[FriendListCellController] the interface design is not loaded");
    view_ = UIDesigner::getComponent(ROW_COMPONENT, *design, *SystemAssets::assets, FONT);
    view_->setScale(1);
    picture_ = std::make_shared<ProfileImageLoader>(ProfileImageLoader::DEFAULT_ICON_SIZE);
    // Without the guide point the picture keeps its default position.
    if (const platform::Point* icon = view_->getGuidePointByName("guideIcon")) picture_->setPosition(icon->x, icon->y);
    view_->addChild(picture_);
    picture_->load(row_.profile_image_url, *userdata_);
    // A missing name leaves the field empty, while a missing screen name hides its field.
    fitted(*view_, "textName", row_.name.value_or(""));
    if (row_.screen_name) fitted(*view_, "textTwitterID", *row_.screen_name);
    else view_->hide("textTwitterID");
    view_->addButtonEvent("buttonDelete", [this](platform::Event&) {
        controller_.dispatchEventWith(FriendListController::SELECT, row_);
    });
    // Hands the finished view to the base class's own field.
    _view = view_;
}

void FriendListCellController::onHide() {
    // The picture goes with the view; one still on its way is dropped when it arrives.
    picture_.reset();
    view_.reset();
    AbstractTableCellController::onHide();
}

}  // namespace rabbit
