// DisplayObjectContainer: a display object that owns an ordered list of children, drawn first to
// last (later children over earlier ones).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace platform {

class DisplayObjectContainer : public DisplayObject {
public:
    // Returns a negative number when a belongs before b, a positive one when after, 0 when the
    // order does not matter. Need not be transitive: sorting stays stable, finite and keeps
    // every child whatever it answers.
    using Comparator = std::function<int(DisplayObject& a, DisplayObject& b)>;

    ~DisplayObjectContainer() override;

    int numChildren() const { return static_cast<int>(children_.size()); }
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

    // Adds on top (a child of another container moves over); returns the child.
    template <class T> std::shared_ptr<T> addChild(std::shared_ptr<T> child) {
        addChildAt(child, numChildren());
        return child;
    }
    // index 0 is the bottom; index numChildren() is the top. Out of range throws.
    void addChildAt(const std::shared_ptr<DisplayObject>& child, int index);
    // Removes the child (nothing when it is not a child) and returns it.
    std::shared_ptr<DisplayObject> removeChild(DisplayObject* child, bool dispose = false);
    std::shared_ptr<DisplayObject> removeChildAt(int index, bool dispose = false);
    // Removes children [begin, end); end -1 means to the last one.
    void removeChildren(int begin = 0, int end = -1, bool dispose = false);
    // A negative index counts from the top (-1 is the top child). Out of range gives null.
    std::shared_ptr<DisplayObject> getChildAt(int index) const;
    std::shared_ptr<DisplayObject> getChildByName(const std::string& name) const;
    // -1 when it is not a child.
    int getChildIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, int index);
    void swapChildren(DisplayObject* a, DisplayObject* b);
    void swapChildrenAt(int a, int b);
    // Whether the object is this container or lies inside it.
    bool contains(const DisplayObject* object) const;
    void sortChildren(const Comparator& compare);

    // Dispatches the event on this object and every descendant (each gets its own copy).
    void broadcastEventWith(const std::string& type, std::any data = {});

    // A touch group takes the touches of all its children as its own.
    bool touchGroup() const { return touchGroup_; }
    void setTouchGroup(bool v) { touchGroup_ = v; }

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const Point& localPoint, bool forTouch = true) override;
    void render(Painter& painter) override;
    void dispose() override;

protected:
    // Draws one child with its transform, alpha, blend mode, mask and filter.
    static void renderChild(Painter& painter, DisplayObject& child);

private:
    std::vector<std::shared_ptr<DisplayObject>> children_;
    bool touchGroup_ = false;
};

}  // namespace platform
