// AbstractTableCellController: one row of a scrolling list. It builds its display object only
// while the row lies in the visible range (onShow, from its data, each time) and destroys it when
// the row leaves. By default the whole row is a tap target that sends "TableViewEvent.Selected";
// rows with buttons of their own override readyToDispatchEvent and onCancel with nothing.
#pragma once

#include <any>
#include <memory>

#include "platform/display/Geometry.h"
#include "platform/runtime/EventDispatcher.h"
#include "ui/controll/SimpleTableCellButtonController.h"

namespace platform {
class DisplayObject;
}

namespace rabbit {

class AbstractTableCellController : public platform::EventDispatcher {
public:
    explicit AbstractTableCellController(std::any data) : _data(std::move(data)) {}
    ~AbstractTableCellController() override;

    const std::any& data() const { return _data; }
    const std::shared_ptr<platform::DisplayObject>& view() const { return _view; }

    // Every frame for every row, shown or hidden: the row tap, then onUpdate.
    void update();
    // Builds the view when there is none.
    const std::shared_ptr<platform::DisplayObject>& showAndGetView();
    void hide();
    void cancel();
    platform::Rectangle getLocalLayout() const { return localLayout(); }
    void dispose();

protected:
    virtual void onUpdate() {}
    virtual void readyToDispatchEvent();
    // Must set _view.
    virtual void onShow();
    virtual void onHide();
    virtual void onCancel();
    // The row's rectangle in its view's coordinates: its height stacks the rows, its top-left
    // corner is put at the row's place.
    virtual platform::Rectangle localLayout() const;
    virtual void cellViewEventListener(platform::Event& event);

    std::shared_ptr<platform::DisplayObject> _view;
    std::any _data;
    std::unique_ptr<SimpleTableCellButtonController> tapController;
};

}  // namespace rabbit
