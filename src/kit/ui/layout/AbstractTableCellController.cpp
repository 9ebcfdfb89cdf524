/*
 * Runs the life of one list row's view. showAndGetView builds it through onShow and then hooks up
 * the tap through readyToDispatchEvent; hide takes both down again, and a later show starts afresh
 * from _data. A tap travels from tapController to cellViewEventListener, which sends it on from
 * the row itself, so the list's code listens to rows and not to their tap controllers.
 */
#include "ui/layout/AbstractTableCellController.h"

#include "platform/display/DisplayObject.h"
#include "platform/runtime/Error.h"
#include "ui/controll/SimpleTableCellButtonController.h"
#include "ui/layout/TableViewEvent.h"

namespace rabbit {

AbstractTableCellController::~AbstractTableCellController() = default;

void AbstractTableCellController::update() {
    if (tapController) tapController->update();
    onUpdate();
}

const std::shared_ptr<platform::DisplayObject>& AbstractTableCellController::showAndGetView() {
    if (!_view) {
        onShow();
        if (!_view) throw platform::Error("[AbstractTableCellController] onShow made no view");
        // Must follow the check above, since the tap controller registers _view.
        readyToDispatchEvent();
    }
    return _view;
}

void AbstractTableCellController::hide() {
    if (_view) onHide();
    // Repeated for subclasses whose onHide does not clear these itself.
    _view.reset();
    tapController.reset();
}

void AbstractTableCellController::cancel() { onCancel(); }

void AbstractTableCellController::dispose() {
    tapController.reset();
    // Removes the view directly; onHide is not called on this path.
    if (_view) _view->removeFromParent(true);
    _view.reset();
}

void AbstractTableCellController::readyToDispatchEvent() {
    tapController = std::make_unique<SimpleTableCellButtonController>(TableViewEvent(TableViewEvent::SELECTED, _data, this));
    tapController->registerView(_view);
    tapController->addEventListener(TableViewEvent::SELECTED, [this](platform::Event& e) { cellViewEventListener(e); });
}

void AbstractTableCellController::onShow() { throw platform::Error("AbstractTableCellController.onShow must be overrided."); }

void AbstractTableCellController::onHide() {
    // The row tap lets go of the view without disposing it twice.
    tapController.reset();
    _view->removeFromParent(true);
    _view.reset();
}

void AbstractTableCellController::onCancel() {
    if (tapController) tapController->cancel();
}

platform::Rectangle AbstractTableCellController::localLayout() const {
    throw platform::Error("AbstractTableCellController.localLayout must be overrided.");
}

void AbstractTableCellController::cellViewEventListener(platform::Event& event) {
    if (auto* e = dynamic_cast<TableViewEvent*>(&event)) {
        // Sends a copy, because the received event is still being dispatched by tapController.
        TableViewEvent again = *e;
        dispatchEvent(again);
    }
}

}  // namespace rabbit
