/*
 * Implements the base of the display tree: placement, coordinate conversion, hit tests, disposal
 * and event dispatch. Setters store the separate parts (position, pivot, scale, skew, rotation)
 * and mark the matrix stale; transformationMatrix rebuilds it when next asked. Conversions between
 * objects chain these matrices up to the common root and back down, and bounds, hit tests and
 * masks build on that. Parent links drive the rest: they find the root and stage, and carry
 * bubbling events upwards.
 */
#include "platform/display/DisplayObject.h"

#include <cmath>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/FragmentFilter.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Error.h"

namespace platform {

namespace {

double normalizeAngle(double a) {
    if (a >= -M_PI && a <= M_PI) return a;
    // fmod keeps the sign and leaves less than one full turn, so a single correction is enough:
    // 1.5 pi becomes -0.5 pi.
    a = std::fmod(a, 2 * M_PI);
    if (a < -M_PI) a += 2 * M_PI;
    if (a > M_PI) a -= 2 * M_PI;
    return a;
}

// The transform of an object into the coordinates of its root (its own transform included).
Matrix toRoot(const DisplayObject* o) {
    // Order matters: the object's own matrix applies first, then each ancestor's, going outwards.
    Matrix m;
    for (; o; o = o->parentObject()) m.concat(o->transformationMatrix());
    return m;
}

}  // namespace

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() = default;

void DisplayObject::setX(double v) {
    if (x_ != v) {
        x_ = v;
        transformationChanged_ = true;
    }
}
void DisplayObject::setY(double v) {
    if (y_ != v) {
        y_ = v;
        transformationChanged_ = true;
    }
}
void DisplayObject::setPosition(double px, double py) {
    setX(px);
    setY(py);
}
void DisplayObject::setPivotX(double v) {
    pivotX_ = v;
    transformationChanged_ = true;
}
void DisplayObject::setPivotY(double v) {
    pivotY_ = v;
    transformationChanged_ = true;
}
void DisplayObject::setPivot(double px, double py) {
    setPivotX(px);
    setPivotY(py);
}
void DisplayObject::setScaleX(double v) {
    scaleX_ = v;
    transformationChanged_ = true;
}
void DisplayObject::setScaleY(double v) {
    scaleY_ = v;
    transformationChanged_ = true;
}
void DisplayObject::setScale(double sx, double sy) {
    setScaleX(sx);
    setScaleY(sy);
}
void DisplayObject::setRotation(double radians) {
    rotation_ = normalizeAngle(radians);
    transformationChanged_ = true;
}
void DisplayObject::setSkewX(double radians) {
    skewX_ = normalizeAngle(radians);
    transformationChanged_ = true;
}
void DisplayObject::setSkewY(double radians) {
    skewY_ = normalizeAngle(radians);
    transformationChanged_ = true;
}
// Clamped to 0 .. 1: 1.5 is stored as 1.
void DisplayObject::setAlpha(double v) { alpha_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

void DisplayObject::setBlendMode(const std::string& name) {
    if (name == BlendMode::AUTO) {
        // A null mode stands for "auto"; there is no table entry to point to.
        blendMode_ = nullptr;
    } else {
        const BlendMode* m = BlendMode::get(name);
        // Thrown before either field changes, so the pointer and the stored name keep matching.
        if (!m) throw Error::named("ArgumentError", "[DisplayObject] unknown blend mode '" + name + "'");
        blendMode_ = m;
    }
    blendModeName_ = name;
}

void DisplayObject::setFilter(std::shared_ptr<FragmentFilter> filter) { filter_ = std::move(filter); }

void DisplayObject::setMask(std::shared_ptr<DisplayObject> mask) {
    if (mask.get() == this) throw Error::named("ArgumentError", "[DisplayObject] an object cannot mask itself");
    mask_ = std::move(mask);
}

const Matrix& DisplayObject::transformationMatrix() const {
    // The returned reference is to the cached matrix, whose contents change on a rebuild; copy it
    // to keep an old value.
    if (!transformationChanged_) return matrix_;
    transformationChanged_ = false;
    Matrix& m = matrix_;
    if (skewX_ == 0 && skewY_ == 0) {
        if (rotation_ == 0) {
            // The offset puts the pivot at (x, y): with x 100, pivot 10 and scale 2, tx is 80, and
            // local 10 lands on 10 * 2 + 80 = 100.
            m = Matrix(scaleX_, 0, 0, scaleY_, x_ - pivotX_ * scaleX_, y_ - pivotY_ * scaleY_);
        } else {
            double cs = std::cos(rotation_), sn = std::sin(rotation_);
            double a = scaleX_ * cs, b = scaleX_ * sn, c = scaleY_ * -sn, d = scaleY_ * cs;
            m = Matrix(a, b, c, d, x_ - pivotX_ * a - pivotY_ * c, y_ - pivotX_ * b - pivotY_ * d);
        }
    } else {
        m.identity();
        m.scale(scaleX_, scaleY_);
        m.skew(skewX_, skewY_);
        m.rotate(rotation_);
        // Set last, because the offset needs the finished a, b, c and d.
        m.tx = x_ - m.a * pivotX_ - m.c * pivotY_;
        m.ty = y_ - m.b * pivotX_ - m.d * pivotY_;
    }
    return m;
}

void DisplayObject::setTransformationMatrix(const Matrix& m) {
    constexpr double QUARTER = M_PI / 4;
    // A matrix holds no pivot, so it is reset and the translation becomes the position directly.
    pivotX_ = pivotY_ = 0;
    x_ = m.tx;
    y_ = m.ty;
    double skewX = std::atan2(-m.c, m.d), skewY = std::atan2(m.b, m.a);
    scaleY_ = (skewX > -QUARTER && skewX < QUARTER) ? m.d / std::cos(skewX) : -m.c / std::sin(skewX);
    scaleX_ = (skewY > -QUARTER && skewY < QUARTER) ? m.a / std::cos(skewY) : m.b / std::sin(skewY);
    // Equal skews are a plain rotation: a turn of 30 degrees yields 30 for both. The tolerance
    // absorbs rounding, and storing it as rotation keeps the cheaper path in transformationMatrix.
    if (std::fabs(skewX - skewY) < 1e-12) {
        rotation_ = skewX;
        skewX_ = skewY_ = 0;
    } else {
        rotation_ = 0;
        skewX_ = skewX;
        skewY_ = skewY;
    }
    transformationChanged_ = true;
}

Matrix DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace) const {
    if (targetSpace == this) return Matrix();
    // The common case of the direct parent needs no walk to the root.
    if (targetSpace && targetSpace == parentObject()) return transformationMatrix();
    Matrix mine = toRoot(this);
    if (!targetSpace) return mine;
    // Objects under different roots share no coordinates to convert through.
    if (targetSpace->root() != root())
        throw Error::named("ArgumentError", "[DisplayObject] object not connected to the target space");
    // Up to the root, then down into the target: an object at x 10 in a parent at 100, seen from a
    // target at 30 under the root, is at 110 - 30 = 80.
    mine.concat(toRoot(targetSpace).inverted());
    return mine;
}

Rectangle DisplayObject::transformedBounds(const Rectangle& local, const DisplayObject* targetSpace) const {
    return getTransformationMatrix(targetSpace).transformRect(local);
}

Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
    // With no content of its own, the object counts as an empty rectangle at its origin.
    Point p = getTransformationMatrix(targetSpace).transformPoint(0, 0);
    return {p.x, p.y, 0, 0};
}

void DisplayObject::setWidth(double w) {
    double actual;
    // A scale this close to zero cannot be divided out, so it is set to 1 to measure the unscaled
    // width.
    if (std::fabs(scaleX_) < 1e-8 || std::isnan(scaleX_)) {
        setScaleX(1);
        actual = width();
    } else {
        actual = std::fabs(width() / scaleX_);
    }
    // A width of 200 at scale 2 means 100 unscaled, so asking for 50 sets the scale to 0.5. An
    // object without width cannot be stretched and is left alone.
    if (actual != 0) setScaleX(w / actual);
}

void DisplayObject::setHeight(double h) {
    double actual;
    if (std::fabs(scaleY_) < 1e-8 || std::isnan(scaleY_)) {
        setScaleY(1);
        actual = height();
    } else {
        actual = std::fabs(height() / scaleY_);
    }
    if (actual != 0) setScaleY(h / actual);
}

void DisplayObject::alignPivot(const std::string& horizontal, const std::string& vertical) {
    // Taken in the object's own space, as the pivot is: bounds from -20 with width 100 put a
    // centred pivot at 30. Any word other than the named edges means centre.
    Rectangle b = getBounds(this);
    if (horizontal == "left")
        setPivotX(b.x);
    else if (horizontal == "right")
        setPivotX(b.right());
    else
        setPivotX(b.x + b.width / 2);
    if (vertical == "top")
        setPivotY(b.y);
    else if (vertical == "bottom")
        setPivotY(b.bottom());
    else
        setPivotY(b.y + b.height / 2);
}

DisplayObject* DisplayObject::hitTest(const Point& localPoint, bool forTouch) {
    if (forTouch && (!visible_ || !touchable_)) return nullptr;
    // The mask is tested first, so a point it hides misses even when it lies inside the bounds.
    if (mask_ && !hitTestMask(localPoint)) return nullptr;
    return getBounds(this).contains(localPoint) ? this : nullptr;
}

bool DisplayObject::hitTestMask(const Point& localPoint) {
    if (!mask_) return true;
    // With both on a stage, the point goes through the tree. Otherwise the mask is taken to lie in
    // this object's own coordinates, and its inverse matrix suffices: for a mask at x 30, local 50
    // becomes 20.
    Matrix m = mask_->stage() && stage() ? getTransformationMatrix(mask_.get()) : mask_->transformationMatrix().inverted();
    // Passing false lets a mask that is invisible or untouchable still count.
    bool hit = mask_->hitTest(m.transformPoint(localPoint), false) != nullptr;
    return maskInverted_ ? !hit : hit;
}

Point DisplayObject::localToGlobal(const Point& local) const { return getTransformationMatrix(nullptr).transformPoint(local); }

Point DisplayObject::globalToLocal(const Point& global) const {
    return getTransformationMatrix(nullptr).inverted().transformPoint(global);
}

DisplayObject* DisplayObject::parentObject() const { return parent_; }

DisplayObject* DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->parentObject()) o = o->parentObject();
    // An object without a parent is its own root.
    return const_cast<DisplayObject*>(o);
}

// Null while the topmost ancestor is not a Stage.
Stage* DisplayObject::stage() const { return dynamic_cast<Stage*>(root()); }

void DisplayObject::removeFromParent(bool dispose) {
    if (parent_)
        parent_->removeChild(this, dispose);
    else if (dispose)
        this->dispose();
}

void DisplayObject::dispose() {
    if (lifetime_.ended()) return;
    // Ended before the filter and mask are disposed, so a call that comes back here returns at
    // once.
    lifetime_.end();
    removeEventListeners();
    if (filter_) {
        filter_->dispose();
        filter_.reset();
    }
    if (mask_) {
        // The mask is disposed along with this object even if others still hold a pointer to it.
        mask_->dispose();
        mask_.reset();
    }
}

void DisplayObject::render(Painter&) {}

EventDispatcher* DisplayObject::bubbleParent() const { return parent_; }

bool DisplayObject::dispatchEvent(Event& event) {
    // A listener may remove or release an ancestor: keep the whole chain alive meanwhile.
    std::vector<std::shared_ptr<DisplayObject>> chain;
    // An event that does not bubble needs only this object kept. Objects not owned by a
    // shared_ptr, such as one still under construction, give an empty lock and are skipped.
    for (const DisplayObject* o = this; o; o = event.bubbles() ? o->parentObject() : nullptr)
            if (auto s = const_cast<DisplayObject*>(o)->weak_from_this().lock()) chain.push_back(std::move(s));
    return EventDispatcher::dispatchEvent(event);
}

bool DisplayObject::dispatchEventWith(const std::string& type, std::any data, bool bubbles) {
    Event e(type, std::move(data));
    e.setBubbles(bubbles);
    return dispatchEvent(e);
}

}  // namespace platform
