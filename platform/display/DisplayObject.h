// DisplayObject: a node of a 2D display tree: position, pivot, scale, rotation, skew, alpha,
// visibility, touchability, blend mode, filter and mask; bounds, hit tests and coordinate
// conversion; bubbling events through its parents.
//
// Objects are held by std::shared_ptr: a container owns its children, anyone else who keeps a
// shared_ptr keeps the object alive too (a disposed object stays valid memory but draws nothing
// and has no listeners). Make them with std::make_shared.
#pragma once

#include <memory>
#include <string>

#include "platform/display/BlendMode.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Geometry.h"
#include "platform/runtime/EventDispatcher.h"

namespace platform {

class DisplayObjectContainer;
class FragmentFilter;
class Painter;
class Stage;

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double px, double py);
    double pivotX() const { return pivotX_; }
    double pivotY() const { return pivotY_; }
    void setPivotX(double v);
    void setPivotY(double v);
    void setPivot(double px, double py);
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double v) { setScale(v, v); }
    void setScale(double sx, double sy);
    // Radians, kept in [-π, π].
    double rotation() const { return rotation_; }
    void setRotation(double radians);
    double skewX() const { return skewX_; }
    double skewY() const { return skewY_; }
    void setSkewX(double radians);
    void setSkewY(double radians);
    double alpha() const { return alpha_; }
    void setAlpha(double v);
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool touchable() const { return touchable_; }
    void setTouchable(bool v) { touchable_ = v; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // "auto" (the parent's mode) or any registered mode; an unknown name throws.
    const std::string& blendMode() const { return blendModeName_; }
    void setBlendMode(const std::string& name);
    // The mode drawn with, or null for "auto".
    const BlendMode* blendModeObject() const { return blendMode_; }

    const std::shared_ptr<FragmentFilter>& filter() const { return filter_; }
    void setFilter(std::shared_ptr<FragmentFilter> filter);
    // A mask in this object's coordinates (unless it is on a stage itself): only what lies under
    // the mask's shape is drawn and touchable.
    const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
    void setMask(std::shared_ptr<DisplayObject> mask);
    bool maskInverted() const { return maskInverted_; }
    void setMaskInverted(bool v) { maskInverted_ = v; }

    // The object's own transform: its coordinates into its parent's.
    const Matrix& transformationMatrix() const;
    // Takes position, scale, rotation and skew from a matrix (the pivot becomes 0).
    void setTransformationMatrix(const Matrix& m);
    // From this object's coordinates into those of targetSpace (the root's for null).
    Matrix getTransformationMatrix(const DisplayObject* targetSpace) const;
    // Bounds in the coordinates of targetSpace (the root's for null).
    virtual Rectangle getBounds(const DisplayObject* targetSpace) const;
    Rectangle bounds() const { return getBounds(parentObject()); }
    double width() const { return bounds().width; }
    double height() const { return bounds().height; }
    // Scales the object so that its bounds in the parent get that size.
    virtual void setWidth(double w);
    virtual void setHeight(double h);
    // Moves the pivot to a side or the centre of the local bounds ("left", "center", "right";
    // "top", "center", "bottom").
    void alignPivot(const std::string& horizontal = "center", const std::string& vertical = "center");

    // The topmost object under a point of this object's coordinates, or null. For touches
    // (forTouch) invisible and untouchable objects are skipped; otherwise only shapes count.
    virtual DisplayObject* hitTest(const Point& localPoint, bool forTouch = true);
    // Whether the point lies inside the mask's shape (true without a mask).
    bool hitTestMask(const Point& localPoint);
    Point localToGlobal(const Point& local) const;
    Point globalToLocal(const Point& global) const;

    DisplayObjectContainer* parent() const { return parent_; }
    DisplayObject* parentObject() const;
    // The topmost ancestor (the object itself without parents).
    DisplayObject* root() const;
    // The stage the object is on, or null.
    Stage* stage() const;
    // Removes the object from its parent, disposing it when asked.
    void removeFromParent(bool dispose = false);

    // Frees what the object holds (GPU data, listeners, filter, mask; a container its children)
    // and leaves it drawing nothing. Safe to call twice.
    virtual void dispose();
    bool isDisposed() const { return lifetime_.ended(); }
    // Cancelled when the object is disposed or destroyed: what moves or listens for the object
    // (its tweens, listeners on others, timers) takes this token and ends with it.
    const CancelToken& lifetime() const { return lifetime_.token(); }

    // Draws the object (its own picture; children for containers) with the painter's state.
    virtual void render(Painter& painter);
    // Whether the object or an ancestor is in 3D space.
    bool is3D() const { return is3D_; }

    // Dispatches with the chain of parents kept alive for the whole dispatch.
    bool dispatchEvent(Event& event);
    bool dispatchEventWith(const std::string& type, std::any data = {}, bool bubbles = false);

protected:
    EventDispatcher* bubbleParent() const override;
    void setTransformationChanged() { transformationChanged_ = true; }
    // The bounds of a rectangle of local coordinates in targetSpace.
    Rectangle transformedBounds(const Rectangle& local, const DisplayObject* targetSpace) const;
    bool is3D_ = false;

private:
    friend class DisplayObjectContainer;
    void setParent(DisplayObjectContainer* p) { parent_ = p; }

    double x_ = 0, y_ = 0, pivotX_ = 0, pivotY_ = 0, scaleX_ = 1, scaleY_ = 1;
    double rotation_ = 0, skewX_ = 0, skewY_ = 0, alpha_ = 1;
    bool visible_ = true;
    bool touchable_ = true;
    bool maskInverted_ = false;
    mutable bool transformationChanged_ = true;
    mutable Matrix matrix_;
    std::string name_;
    std::string blendModeName_ = BlendMode::AUTO;
    const BlendMode* blendMode_ = nullptr;
    std::shared_ptr<FragmentFilter> filter_;
    std::shared_ptr<DisplayObject> mask_;
    DisplayObjectContainer* parent_ = nullptr;
    // Last, so that it ends first on destruction, while the rest is still whole.
    Lifetime lifetime_;
};

}  // namespace platform
