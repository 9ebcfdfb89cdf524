/*
 * Scrolls a column of rows inside a clipped area and keeps views only for the rows in sight. After
 * construction build() must run once; then each frame update() turns touches into contentsOffsetY,
 * holds it within the ends of the list and moves the visible range, and draw() shows, places or
 * hides the rows to match. contentsOffsetY is 0 at the top of the list and negative once scrolled
 * down. The visible range runs from visibleStartIndex up to, but not including, visibleEndIndex.
 */
#include "ui/layout/AbstractTableViewController.h"

#include <algorithm>
#include <cmath>

#include "assets/AssetProvider.h"
#include "assets/SystemAssets.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Error.h"
#include "ui/controll/SimpleTableCellButtonController.h"
#include "ui/layout/AbstractTableCellController.h"

namespace rabbit {

namespace {
std::shared_ptr<platform::Image> arrow() {
    if (SystemAssets::assets) return SystemAssets::assets->getImage(AbstractTableViewController::ARROW);
    return std::make_shared<platform::Image>(AssetProvider::placeholder());
}
}  // namespace

AbstractTableViewController::AbstractTableViewController(std::shared_ptr<const List> list, const platform::Rectangle& contentArea)
    : _list(std::move(list)), _contentArea(contentArea) {
    if (!_list) throw platform::Error::named("ArgumentError", "与えられた list が null です");
    view = std::make_shared<platform::Sprite>();
    transBack = std::make_shared<platform::Quad>(contentArea.width, contentArea.height, 0x000000);
    transBack->setPosition(contentArea.x, contentArea.y);
    transBack->setAlpha(0);
    view->addChild(transBack);
    contents = std::make_shared<platform::Sprite>();
    contents->setPosition(contentArea.x, contentArea.y);
    // Starts at 0, 0 because contents itself already stands at the corner of the area.
    contents->setClipRect(platform::Rectangle(0, 0, contentArea.width, contentArea.height));
    view->addChild(contents);
    input = std::make_unique<TouchInput>(view);
}

AbstractTableViewController::~AbstractTableViewController() {
    if (input) input->dispose();
}

// Kept out of the constructor because initCells is virtual: during base construction the call
// would reach the throwing version here, not the subclass's.
void AbstractTableViewController::build() {
    if (built_) return;
    built_ = true;
    initCells();
    layoutCells();
    const double middle = _contentArea.x + _contentArea.width / 2;
    topArrow = arrow();
    topArrow->setPosition(middle, _contentArea.y - 15);
    // The negative scale turns the same picture upside down.
    topArrow->setScale(2, -2);
    topArrow->setAlpha(0);
    bottomArrow = arrow();
    bottomArrow->setPosition(middle, _contentArea.y + _contentArea.height + 13);
    bottomArrow->setScale(2);
    bottomArrow->setAlpha(0);
    view->addChild(topArrow);
    view->addChild(bottomArrow);
    updateArrows();
}

void AbstractTableViewController::initCells() { throw platform::Error("AbstractTableViewController.initCells must be overrided."); }

// Each row starts where the one before it ends: heights 40, 50, 60 give 0, 40, 90. The places are
// stored, so a row that changes height later needs this to run again.
void AbstractTableViewController::layoutCells() {
    cellLocations.clear();
    double y = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) y += cells[i - 1]->getLocalLayout().height;
        cellLocations.push_back({0, y});
    }
}

double AbstractTableViewController::top(int i) const {
    return cellLocations[std::size_t(i)].y + cells[std::size_t(i)]->getLocalLayout().y + contentsOffsetY;
}

double AbstractTableViewController::bottom(int i) const {
    return cellLocations[std::size_t(i)].y + cells[std::size_t(i)]->getLocalLayout().bottom() + contentsOffsetY;
}

void AbstractTableViewController::update() {
    if (!built_) throw platform::Error("[AbstractTableViewController] a list is used before build()");
    const int n = std::min(numRows(), static_cast<int>(cells.size()));
    if (!_list || n == 0) return;
    const double h = _contentArea.height;
    input->update();
    // ENDED is sent only after a BEGAN; a plain tap sends neither.
    if (inputBegan && input->release()) {
        inputBegan = false;
        dispatchEventWith(ENDED);
    }
    if (input->down()) {
        // In the frame of the press the previous point is the same one: no velocity.
        const TouchInput::Point now = input->touch(), before = input->history(1);
        scrollVelocity = now.y - before.y;
        contentsOffsetY += scrollVelocity;
        const TouchInput::Point head = input->head();
        // Measured from the point of the press, not from the last frame. Once it counts as a drag,
        // the row taps are cancelled so that letting go selects nothing.
        if (!inputBegan && std::hypot(now.x - head.x, now.y - head.y) > DRAG_THRESHOLD) {
            for (auto& c : cells) c->cancel();
            inputBegan = true;
            dispatchEventWith(BEGAN);
        } else if (inputBegan && std::hypot(now.x - before.x, now.y - before.y) > MOVE_THRESHOLD) {
            dispatchEventWith(MOVED);
        }
    } else {
        // After release the list glides on with its last drag speed, divided by FRICTION once per
        // update.
        scrollVelocity /= FRICTION;
        contentsOffsetY += scrollVelocity;
    }
    // The lower end is corrected before the upper, so the upper wins when the rows do not fill the
    // area. With a height of 300 and the last row ending at 120, the offset first grows by 180 and
    // is then taken back to 0, leaving the list at the top.
    if (bottom(n - 1) < h) {
        contentsOffsetY += h - bottom(n - 1);
        scrollVelocity = 0;
    }
    if (top(0) > 0) {
        contentsOffsetY -= top(0);
        scrollVelocity = 0;
    }
    // The visible range moves on from where it was.
    int& start = visibleStartIndex;
    int& end = visibleEndIndex;
    if (start >= n) start = n - 1;
    // Walking on from the last range costs only as many steps as rows have passed. With six rows
    // of 40, a height of 100 and an offset of -50, start becomes 1 and end 4: row 0 ends at -10,
    // row 3 spans 70 to 110.
    if (top(start) > 0) {
        while (start > 0 && top(start) > 0) --start;
    } else if (bottom(start) <= 0) {
        while (start < n && bottom(start) <= 0) ++start;
    }
    if (end >= n) end = n - 1;
    // Keeps end - 1 a valid index for the tests below.
    if (end <= 0) end = 1;
    if (bottom(end - 1) < h) {
        while (end < n && bottom(end - 1) < h) ++end;
    } else if (top(end - 1) >= h) {
        while (end > 0 && top(end - 1) >= h) --end;
    }
    for (auto& c : cells) c->update();
    updateArrows();
}

void AbstractTableViewController::draw() {
    const int n = static_cast<int>(cells.size());
    for (int i = 0; i < n; ++i) {
        auto& cell = cells[std::size_t(i)];
        if (i < visibleStartIndex || i >= visibleEndIndex) {
            cell->hide();
            continue;
        }
        const auto& v = cell->showAndGetView();
        // A view just built by showAndGetView has no parent yet; one already in contents is not
        // added again.
        if (v->parent() != contents.get()) contents->addChild(v);
        const platform::Rectangle layout = cell->getLocalLayout();
        // Subtracting the layout's corner puts that corner at the row's place, even when the
        // view's origin is its centre: a layout x of -100 gives x 100.
        v->setPosition(-layout.x, cellLocations[std::size_t(i)].y - layout.y + contentsOffsetY);
    }
}

void AbstractTableViewController::updateArrows() {
    if (!topArrow || !_list || _list->empty() || cells.empty()) return;
    const int n = static_cast<int>(cells.size());
    const double h = _contentArea.height;
    auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const double scrolled = -contentsOffsetY;
    // Fades in over the first 100 units: an offset of -30 gives 0.3.
    topArrow->setAlpha(visibleStartIndex == 0 && scrolled <= 100 ? clamp01(scrolled / 100) : 1);
    // The first row's bottom stands for every row's.
    const double r = cellLocations.back().y - h + contentsOffsetY + cells.front()->getLocalLayout().bottom();
    // r is how much of the list is left below the area. With the last row at 360 and 60 high, a
    // height of 300 and an offset of -80, 40 is left and the alpha is 0.4.
    bottomArrow->setAlpha(visibleEndIndex == n && r <= 100 ? clamp01(r / 100) : 1);
}

void AbstractTableViewController::dispose() {
    for (auto& c : cells) {
        // Listeners go first, so nothing a row sends while being disposed reaches them.
        c->removeEventListeners();
        c->dispose();
    }
    // With no rows left, a late update() on a built list returns early and draw() has nothing to
    // do.
    cells.clear();
    if (input) input->dispose();
    if (contents) contents->removeFromParent(true);
    if (transBack) transBack->removeFromParent(true);
    if (view) view->removeFromParent(true);
}

}  // namespace rabbit
