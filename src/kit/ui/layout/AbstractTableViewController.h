// AbstractTableViewController: a vertical list inside a fixed content area, polled by its owner:
// update() then draw() once per frame. The finger scrolls it (a drag begins 20 units, strictly
// more, from where the touch went down, and cancels every row's press), it glides on with
// inertia (velocity / 1.1 each frame) until an end stops it, and it never scrolls past its ends
// (a list shorter than its area rests at the top). Only rows in the visible range own views;
// arrows fade in when more rows lie above or below.
//
// A subclass makes its rows in initCells; its constructor stores what initCells needs and then
// calls build(), which makes the rows, lays them out and sets up the arrows.
#pragma once

#include <any>
#include <memory>
#include <vector>

#include "input/TouchInput.h"
#include "platform/display/Geometry.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {
class Image;
class Quad;
class Sprite;
}

namespace rabbit {

class AbstractTableCellController;

class AbstractTableViewController : public platform::EventDispatcher {
public:
    using List = std::vector<std::any>;
    static constexpr double DRAG_THRESHOLD = 20;
    static constexpr double MOVE_THRESHOLD = 1;
    static constexpr double FRICTION = 1.1;
    static constexpr const char* ARROW = "TABLE_ARROW";
    static constexpr const char* BEGAN = "began";
    static constexpr const char* MOVED = "moved";
    static constexpr const char* ENDED = "ended";

    // A null list is the argument error "与えられた list が null です".
    AbstractTableViewController(std::shared_ptr<const List> list, const platform::Rectangle& contentArea);
    ~AbstractTableViewController() override;

    virtual int numRows() const { return _list ? static_cast<int>(_list->size()) : 0; }
    const std::shared_ptr<platform::Sprite>& getView() const { return view; }
    const std::shared_ptr<const List>& getList() const { return _list; }
    double getScrollOffset() const { return contentsOffsetY; }
    // Clamped by the next update.
    void setScrollOffset(double offset) { contentsOffsetY = offset; }
    double getScrollVelocity() const { return scrollVelocity; }
    int getVisibleStartIndex() const { return visibleStartIndex; }
    int getVisibleEndIndex() const { return visibleEndIndex; }
    const std::vector<std::shared_ptr<AbstractTableCellController>>& getCells() const { return cells; }
    const std::shared_ptr<platform::Image>& getTopArrow() const { return topArrow; }
    const std::shared_ptr<platform::Image>& getBottomArrow() const { return bottomArrow; }

    void update();
    void draw();
    void dispose();

protected:
    // The rows, in display order; subscribe to their events here.
    virtual void initCells();
    // Each row's top: the previous row's top plus its layout height.
    virtual void layoutCells();
    // Makes the rows and the arrows; the subclass's constructor calls it last.
    void build();

    std::shared_ptr<platform::Sprite> view;
    std::shared_ptr<platform::Sprite> contents;
    std::shared_ptr<platform::Quad> transBack;
    std::shared_ptr<const List> _list;
    platform::Rectangle _contentArea;
    double contentsOffsetY = 0;
    std::vector<std::shared_ptr<AbstractTableCellController>> cells;
    int visibleStartIndex = 0;
    int visibleEndIndex = 0;
    std::vector<platform::Point> cellLocations;
    double scrollVelocity = 0;
    std::unique_ptr<TouchInput> input;
    bool inputBegan = false;
    std::shared_ptr<platform::Image> topArrow;
    std::shared_ptr<platform::Image> bottomArrow;

private:
    double top(int i) const;
    double bottom(int i) const;
    void updateArrows();

    bool built_ = false;
};

}  // namespace rabbit
