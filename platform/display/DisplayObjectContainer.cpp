/*
 * Keeps the ordered child list of a display container and the parent pointers that mirror it, and
 * runs bounds, hit tests, drawing and disposal over that list. Index order is depth: drawing goes
 * from 0 upwards, hit testing from the top down. Adding links the child first and then sends its
 * notices, while removing sends them first and then unlinks, so ADDED and REMOVED can both bubble
 * through this container. Listeners run in the middle of these changes and may edit the tree
 * themselves, which is why places and parents are checked again after them.
 */
#include "platform/display/DisplayObjectContainer.h"

#include <algorithm>

#include "platform/display/FragmentFilter.h"
#include "platform/display/Painter.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {

// Appends the listening objects of a subtree to out, a parent before its children and children
// from the bottom up. Locking the weak pointer gives null for an object that no shared_ptr owns
// any more, and such an object is left out.
void collect(DisplayObject& o, const std::string& type, std::vector<std::shared_ptr<DisplayObject>>& out) {
    if (o.hasEventListener(type))
        if (auto s = o.weak_from_this().lock()) out.push_back(std::move(s));
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(&o))
        for (auto& child : c->children()) collect(*child, type, out);
}

// Dispatches a non-bubbling notice on the object and everything inside it.
void broadcast(DisplayObject& o, const std::string& type) {
    std::vector<std::shared_ptr<DisplayObject>> targets;
    // The list is complete before the first notice goes out, so a listener can add or remove
    // children without upsetting the walk. A target that a listener takes out of the tree
    // meanwhile is kept alive by the list and still gets its notice.
    collect(o, type, targets);
    for (auto& t : targets) t->dispatchEventWith(type);
}

[[noreturn]] void rangeError(const char* what, int index, int size) {
    throw Error::named("RangeError", std::string("[DisplayObjectContainer] ") + what + ": index " +
                                         std::to_string(index) + " out of range (" + std::to_string(size) + " children)");
}

}  // namespace

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children held by someone else outlive the container, so their raw parent pointer must not
    // stay behind. No REMOVED notice is sent here.
    for (auto& c : children_) c->setParent(nullptr);
}

void DisplayObjectContainer::addChildAt(const std::shared_ptr<DisplayObject>& child, int index) {
    if (!child) throw Error::named("ArgumentError", "[DisplayObjectContainer] cannot add a null child");
    if (index < 0 || index > numChildren()) rangeError("addChildAt", index, numChildren());
    if (child.get() == this) throw Error::named("ArgumentError", "[DisplayObjectContainer] cannot add itself");
    // Adding an ancestor would close a loop of parents, and a walk upwards such as contains()
    // might then never end. Only a container can be an ancestor, hence the cast.
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(child.get()); c && c->contains(this))
        throw Error::named("ArgumentError", "[DisplayObjectContainer] cannot add an ancestor as a child");
    std::shared_ptr<DisplayObject> keep = child;
    if (child->parent() == this) {
        // A child already here only changes place, without notices. It is itself counted in
        // numChildren(), so the top index is clamped: with 3 children, index 3 becomes 2.
        setChildIndex(child.get(), std::min(index, numChildren() - 1));
        return;
    }
    child->removeFromParent(false);
    // Listeners to the removal from the old parent may have shrunk this container since the range
    // check, and inserting past the end is undefined.
    index = std::min(index, numChildren());
    children_.insert(children_.begin() + index, child);
    child->setParent(this);
    child->dispatchEventWith(DisplayEvents::ADDED, {}, true);
    // An ADDED listener may already have moved the child elsewhere, so the stage notice needs the
    // child to be still here.
    if (child->parent() == this && stage()) broadcast(*child, DisplayEvents::ADDED_TO_STAGE);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject* child, bool dispose) {
    int index = getChildIndex(child);
    if (index < 0) return nullptr;
    return removeChildAt(index, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index, bool dispose) {
    if (index < 0) index += numChildren();
    if (index < 0 || index >= numChildren()) rangeError("removeChildAt", index, numChildren());
    std::shared_ptr<DisplayObject> child = children_[static_cast<std::size_t>(index)];
    // Sent while the child is still linked, so that the event can bubble through this container
    // and listeners can still find the parent.
    child->dispatchEventWith(DisplayEvents::REMOVED, {}, true);
    if (stage()) broadcast(*child, DisplayEvents::REMOVED_FROM_STAGE);
    // Listeners may have moved children around: look the child up again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a listener already took the child out, its parent pointer may name a new container and is
    // left alone.
    if (it != children_.end()) {
        children_.erase(it);
        child->setParent(nullptr);
    }
    if (dispose) child->dispose();
    return child;
}

void DisplayObjectContainer::removeChildren(int begin, int end, bool dispose) {
    if (end < 0 || end > numChildren()) end = numChildren();
    for (int i = begin; i < end; ++i) {
        // Listeners may take out further children during the loop, so the list can run short
        // before the count is reached.
        if (begin >= numChildren()) break;
        // The index stays at begin because later children slide down into the gap: begin 1 and end
        // 3 on A B C D remove B, then C, and leave A D.
        removeChildAt(begin, dispose);
    }
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0) index += numChildren();
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
    int old = getChildIndex(child);
    if (old < 0) throw Error::named("ArgumentError", "[DisplayObjectContainer] not a child");
    if (index < 0 || index >= numChildren()) rangeError("setChildIndex", index, numChildren());
    if (old == index) return;
    auto keep = children_[static_cast<std::size_t>(old)];
    children_.erase(children_.begin() + old);
    // The index is the final place, counted with the child already taken out: moving A to 2 in A B
    // C first leaves B C, then gives B C A.
    children_.insert(children_.begin() + index, keep);
}

void DisplayObjectContainer::swapChildren(DisplayObject* a, DisplayObject* b) {
    int ia = getChildIndex(a), ib = getChildIndex(b);
    if (ia < 0 || ib < 0) throw Error::named("ArgumentError", "[DisplayObjectContainer] not a child");
    swapChildrenAt(ia, ib);
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
    if (a < 0 || a >= numChildren()) rangeError("swapChildrenAt", a, numChildren());
    if (b < 0 || b >= numChildren()) rangeError("swapChildrenAt", b, numChildren());
    std::swap(children_[static_cast<std::size_t>(a)], children_[static_cast<std::size_t>(b)]);
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const {
    // Climbs from the object through its parents, so the cost depends on depth and not on the
    // number of descendants. Null gives false.
    for (const DisplayObject* o = object; o; o = o->parentObject())
        if (o == this) return true;
    return false;
}

void DisplayObjectContainer::sortChildren(const Comparator& compare) {
    // Bottom-up merge sort into a scratch copy: stable, always finishes, and every child is
    // moved exactly once per pass whatever the comparator answers. The children change only
    // when the whole sort succeeded (a throwing comparator leaves them as they were).
    std::size_t n = children_.size();
    if (n < 2) return;
    std::vector<std::shared_ptr<DisplayObject>> a = children_, b(n);
    // Each pass merges neighbouring sorted runs of width children from a into b. Five children
    // take passes of width 1, 2 and 4; min() cuts runs at the end, so the last pass merges a run
    // of 4 with a run of 1.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // The right-hand child goes first only when it is strictly before the left one. On
                // 0 the left one is taken, which keeps equal children in their old order.
                if (compare(*a[j], *a[i]) < 0)
                    b[k++] = a[j++];
                else
                    b[k++] = a[i++];
            }
            while (i < mid) b[k++] = a[i++];
            while (j < hi) b[k++] = a[j++];
        }
        a.swap(b);
    }
    children_.swap(a);
}

void DisplayObjectContainer::broadcastEventWith(const std::string& type, std::any data) {
    std::vector<std::shared_ptr<DisplayObject>> targets;
    collect(*this, type, targets);
    for (auto& t : targets) t->dispatchEventWith(type, data);
}

Rectangle DisplayObjectContainer::getBounds(const DisplayObject* targetSpace) const {
    if (children_.empty()) return DisplayObject::getBounds(targetSpace);
    // The union starts from a real child, so no default rectangle can stretch it. Hidden children
    // count too, as visibility is not looked at.
    Rectangle r = children_[0]->getBounds(targetSpace);
    for (std::size_t i = 1; i < children_.size(); ++i) r = r.united(children_[i]->getBounds(targetSpace));
    return r;
}

DisplayObject* DisplayObjectContainer::hitTest(const Point& localPoint, bool forTouch) {
    if (forTouch && (!visible() || !touchable())) return nullptr;
    if (!hitTestMask(localPoint)) return nullptr;
    for (int i = numChildren() - 1; i >= 0; --i) {
        DisplayObject& child = *children_[static_cast<std::size_t>(i)];
        // The point is in this container's coordinates and the inverse matrix takes it into the
        // child's: for a child merely moved to x 10, x 15 becomes 5.
        Point p = child.transformationMatrix().inverted().transformPoint(localPoint);
        // A touch group still needs one of its children to be hit, but then reports itself. Shape
        // tests (forTouch false) get the real object.
        if (DisplayObject* hit = child.hitTest(p, forTouch)) return forTouch && touchGroup_ ? this : hit;
    }
    return nullptr;
}

void DisplayObjectContainer::render(Painter& painter) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (painter.drawRangeEnded()) return;
        DisplayObject& child = *children_[i];
        // Outside the painter's draw range a child is skipped, or entered only on the way to it.
        if (painter.drawRangeStep(child) == 0) continue;
        // A child with zero alpha or a zero scale would show nothing, so it is skipped together
        // with everything inside it.
        if (child.visible() && child.alpha() != 0 && child.scaleX() != 0 && child.scaleY() != 0)
            renderChild(painter, child);
    }
}

void DisplayObjectContainer::renderChild(Painter& painter, DisplayObject& child) {
    painter.pushChildState(child);
    DisplayObject* mask = child.mask().get();
    // The mask is drawn after the child's state is pushed and erased before it is popped, so it
    // covers this child only and not the siblings drawn next.
    if (mask) painter.drawMask(*mask, child);
    if (child.filter())
        child.filter()->render(painter, child);
    else
        child.render(painter);
    if (mask) painter.eraseMask(*mask, child);
    painter.popState();
}

void DisplayObjectContainer::dispose() {
    if (isDisposed()) return;
    // Children are disposed and let go; those nobody else holds are freed.
    auto list = std::move(children_);
    children_.clear();
    for (auto& c : list) {
        // The list was moved out and the child is unlinked before its disposal, so code run by
        // that disposal finds neither children here nor a way back to this container.
        c->setParent(nullptr);
        c->dispose();
    }
    DisplayObject::dispose();
}

}  // namespace platform
