/*
 * Wraps the mails as table entries, makes one row controller for each and passes the rows' select
 * events on as its own. Rows are later found by mail id to change their look, so the mail box
 * scene never handles a row directly.
 */
#include "scene/MailListTableController.h"

#include "core/AppInfo.h"
#include "locales/Locales.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "scene/MailListCellController.h"
#include "utils/generateEmbedTextTexture.h"

namespace rabbit {

namespace {
std::shared_ptr<const AbstractTableViewController::List> toList(const std::vector<nlohmann::json>& mails) {
    auto list = std::make_shared<AbstractTableViewController::List>();
    for (const auto& m : mails) list->push_back(m);
    return list;
}
}  // namespace

MailListTableController::MailListTableController(const std::vector<nlohmann::json>& list, const platform::Rectangle& contentArea,
                                                 std::int64_t currentTime)
    : AbstractTableViewController(toList(list), contentArea), currentTime_(currentTime) {
    // Called here and not from the base constructor, because initCells is overridden in this class
    // and reads currentTime_, which is set only after the base is constructed.
    build();
    if (list.empty()) {
        emptyText_ = std::make_shared<platform::Image>(
            generateEmbedTextTexture(Locales::text("mail_list_empty"), true, EMPTY_TEXT_WIDTH, 0xFFFFFF, EMPTY_TEXT_SIZE));
        emptyText_->setPivot(emptyText_->width() / 2, emptyText_->height() / 2);
        const AppInfo::View v = AppInfo::view();
        // Centred on the screen, not on the content area, then raised: a view 1000 high with its
        // top at 0 puts the text's middle at 330.
        emptyText_->setPosition(v.left() + v.width / 2, v.top() + v.height / 2 - EMPTY_TEXT_RAISE);
        view->addChild(emptyText_);
    }
}

void MailListTableController::initCells() {
    for (const auto& entry : *_list) {
        auto cell = std::make_shared<MailListCellController>(std::any_cast<const nlohmann::json&>(entry), currentTime_);
        cell->addEventListener(MailListCellController::SELECT, [this](platform::Event& e) { dispatchEventWith(SELECT, e.data()); });
        cells.push_back(cell);
    }
}

MailListCellController* MailListTableController::cellOf(const std::string& mailId) const {
    for (const auto& c : cells) {
        // The cast holds because initCells puts nothing but MailListCellController objects into
        // cells.
        auto* cell = static_cast<MailListCellController*>(c.get());
        const auto it = cell->mail().find("mail_id");
        if (it == cell->mail().end()) continue;
        // An id that is not a string is written as JSON, matching how the scene reads it: 12 is
        // found as "12".
        const std::string id = it->is_string() ? it->get<std::string>() : it->dump();
        if (id == mailId) return cell;
    }
    return nullptr;
}

void MailListTableController::updateReadStatusByMailId(const std::string& mailId) {
    if (auto* cell = cellOf(mailId)) cell->changeViewToRead();
}

}  // namespace rabbit
