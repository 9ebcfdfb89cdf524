/*
 * Holds one step: it reads the fields from JSON, moves the step along its path, and answers how
 * much room it takes and how far an actor overlaps it. px and py are the base of the path, while x
 * and y are the current position, which update works out afresh from the frame number, so rounding
 * errors do not add up. What differs by step type is left to a behavior object, and state changes
 * are passed on to a bound view. Ground distances count y COMP times, so a step's circle is
 * flattened on the screen and its area divides y by COMP.
 */
#include "game/level/StepData.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

#include "game/actor/ICylinderActor.h"
#include "game/actor/IRectangularActor.h"
#include "game/actor/IStepView.h"
#include "game/YCompression.h"
#include "game/level/JsonConvert.h"
#include "game/level/behavior/DisposedStepBehavior.h"
#include "game/level/behavior/IStepBehavior.h"
#include "game/level/behavior/StepBehaviorFactory.h"
#include "platform/runtime/Error.h"
#include "utils/MathEx.h"

namespace rabbit {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double COMP = YCompression::FACTOR;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

double rad(double degrees) { return degrees * PI / 180.0; }

// The plain distance (y not scaled) from a point to the nearest point of a rectangle.
double distanceToRect(double px, double py, const Rect& r) {
    return MathEx::distanceBetweenPointAndRectangle(Point{px, py}, r);
}

// A bad entry is named by its index, which copyFields puts behind the key, as in "freeXArray: [2]:
// ...".
std::vector<double> numberList(const nlohmann::json& v) {
    if (!v.is_array()) throw JsonConvert::Mismatch("expected an array of numbers, got " + JsonConvert::kindName(v));
    std::vector<double> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        try {
            out.push_back(JsonConvert::requireNumber(v[i]));
        } catch (const JsonConvert::Mismatch& e) {
            throw JsonConvert::Mismatch("[" + std::to_string(i) + "]: " + e.what());
        }
    }
    return out;
}

// An empty text counts as none, so an empty "item" does not switch itemIsAvailable on in the
// constructor.
std::optional<std::string> optionalText(const nlohmann::json& v) {
    auto t = JsonConvert::requireText(v);
    if (t && t->empty()) return std::nullopt;
    return t;
}

using Setter = std::function<void(StepData&, const nlohmann::json&)>;

// Built once, on first use. The setters hold just a member pointer by value, since m and the
// helper lambdas that refer to it are gone once the outer lambda returns.
const std::unordered_map<std::string, Setter>& fieldSetters() {
    static const std::unordered_map<std::string, Setter> setters = [] {
        std::unordered_map<std::string, Setter> m;
        auto num = [&m](const char* key, double StepData::*field) {
            m[key] = [field](StepData& s, const nlohmann::json& v) { s.*field = JsonConvert::requireNumber(v); };
        };
        auto integer = [&m](const char* key, std::int32_t StepData::*field) {
            m[key] = [field](StepData& s, const nlohmann::json& v) { s.*field = JsonConvert::requireInt(v); };
        };
        auto flag = [&m](const char* key, bool StepData::*field) {
            m[key] = [field](StepData& s, const nlohmann::json& v) { s.*field = JsonConvert::requireTruth(v); };
        };
        auto text = [&m](const char* key, std::optional<std::string> StepData::*field) {
            m[key] = [field](StepData& s, const nlohmann::json& v) { s.*field = optionalText(v); };
        };
        auto list = [&m](const char* key, std::vector<double> StepData::*field) {
            m[key] = [field](StepData& s, const nlohmann::json& v) { s.*field = numberList(v); };
        };
        integer("uniqueId", &StepData::uniqueId);
        text("item", &StepData::item);
        num("px", &StepData::px);
        num("py", &StepData::py);
        num("radius", &StepData::radius);
        text("motion", &StepData::motion);
        num("moveRadius", &StepData::moveRadius);
        num("moveSpeed", &StepData::moveSpeed);
        num("offset", &StepData::offset);
        num("pathRotation", &StepData::pathRotation);
        num("minDegree", &StepData::minDegree);
        num("maxDegree", &StepData::maxDegree);
        integer("freeFrameOffset", &StepData::freeFrameOffset);
        flag("pathLoop", &StepData::pathLoop);
        list("freeXArray", &StepData::freeXArray);
        list("freeYArray", &StepData::freeYArray);
        num("x", &StepData::x);
        num("y", &StepData::y);
        num("z", &StepData::z);
        num("height", &StepData::height);
        num("rotation", &StepData::rotation);
        num("preX", &StepData::preX);
        num("preY", &StepData::preY);
        flag("ghost", &StepData::ghost);
        flag("itemIsAvailable", &StepData::itemIsAvailable);
        integer("id", &StepData::id);
        return m;
    }();
    return setters;
}

// Mathematical remainder: never negative for a positive n.
std::int64_t wrap(std::int64_t t, std::int64_t n) {
    // The C++ remainder takes the sign of t: -1 % 4 is -1, and adding 4 gives 3.
    std::int64_t k = t % n;
    return k < 0 ? k + n : k;
}

bool motionIs(const std::optional<std::string>& motion, std::initializer_list<const char*> names) {
    if (!motion) return false;
    for (const char* n : names) {
        if (*motion == n) return true;
    }
    return false;
}

}  // namespace

// The behavior gets its parameters once the step's own fields are filled, and onInit runs after
// both. The path extents come last, so they match the lists as onInit leaves them. preX and preY
// are NaN until the data, the behavior or the first update sets them.
StepData::StepData(const std::string& type, const nlohmann::json* data)
    : height(NaN), preX(NaN), preY(NaN), type_(type) {
    behavior_ = StepBehaviorFactory::create(type, *this, data);
    if (data) {
        if (!data->is_object()) {
            throw platform::Error("step data: expected an object, got " + JsonConvert::kindName(*data));
        }
        copyFields(*data);
        behavior_->setParams(*data);
    }
    // An item named in the data wins over an "itemIsAvailable" of false beside it.
    if (item) itemIsAvailable = true;
    behavior_->onInit();
    takeFreePathExtents();
}

StepData::~StepData() = default;

void StepData::disposeBehavior() {
    if (retiredBehavior_) return;
    auto inert = std::make_unique<DisposedStepBehavior>(*behavior_);
    behavior_->dispose();
    retiredBehavior_ = std::move(behavior_);
    behavior_ = std::move(inert);
    gameBody = nullptr;
}

void StepData::copyFields(const nlohmann::json& data) {
    const auto& setters = fieldSetters();
    for (auto it = data.begin(); it != data.end(); ++it) {
        auto s = setters.find(it.key());
        // A key without a field here is passed over, and the behavior still sees it, as setParams
        // gets the whole object.
        if (s == setters.end()) continue;
        try {
            s->second(*this, it.value());
        } catch (const JsonConvert::Mismatch& e) {
            throw platform::Error(it.key() + ": " + e.what());
        }
    }
}

void StepData::takeFreePathExtents() {
    // Lists of unequal length are cut to the shorter, so positionAt can index both. A list
    // shortened after this count would be read past its end.
    freeFrames_ = std::min(freeXArray.size(), freeYArray.size());
    // Starting from 0 keeps the base point within the extents: x values of 10 and 30 give 0 to 30,
    // not 10 to 30.
    freeMinX_ = freeMaxX_ = freeMinY_ = freeMaxY_ = 0;
    for (std::size_t i = 0; i < freeFrames_; ++i) {
        freeMinX_ = std::min(freeMinX_, freeXArray[i]);
        freeMaxX_ = std::max(freeMaxX_, freeXArray[i]);
        freeMinY_ = std::min(freeMinY_, freeYArray[i]);
        freeMaxY_ = std::max(freeMaxY_, freeYArray[i]);
    }
}

Point StepData::positionAt(std::int32_t frame) const {
    if (!motion) return {px, py};
    const std::string& m = *motion;
    const double R = moveRadius;
    // An angle in degrees: with moveSpeed 3 and offset 0 it is 90 at frame 30, where a vertical
    // step with R 60 is 40 below py at a COMP of 1.5.
    const double a = frame * moveSpeed + offset;
    const double theta = pathRotation;
    if (m == MOVE_VERTICAL) return {px, py + std::sin(rad(a)) * R / COMP};
    if (m == MOVE_HORIZONTAL) return {px + std::cos(rad(a)) * R, py};
    if (m == MOVE_CIRCLE) return {px + std::cos(rad(a + theta)) * R, py + std::sin(rad(a + theta)) * R / COMP};
    if (m == MOVE_ARCH || m == MOVE_CRESCENT) {
        // Back and forth along half an ellipse: s runs from -180 to 0 degrees and back.
        const double s = (std::sin(rad(a)) - 1) * 90;
        // With R 90 and COMP 1.5 the ends of the arch lie at py + 30 and its middle at py - 30, so
        // R / 3 centres it on py. The crescent is the same curve upside down.
        if (m == MOVE_ARCH) return {px + std::cos(rad(s)) * R, py + R / 3 + std::sin(rad(s)) * R / COMP};
        return {px + std::cos(rad(s)) * R, py - R / 3 - std::sin(rad(s)) * R / COMP};
    }
    if (m == MOVE_FLEX_LINE) {
        // A theta of 0 gives a vertical swing, 90 a horizontal one.
        return {px - std::sin(rad(a)) * R * std::sin(rad(theta)), py + std::sin(rad(a)) * R * std::cos(rad(theta)) / COMP};
    }
    if (m == MOVE_FLEX_ARCH) {
        // The sine is mapped from -1..1 to 0..1, so the angle swings between the limits: -30 and
        // 90 give 30 at a = 0, before theta is added.
        const double phi = theta + minDegree + (maxDegree - minDegree) * (std::sin(rad(a)) + 1) / 2;
        return {px + std::cos(rad(phi)) * R, py + std::sin(rad(phi)) * R / COMP};
    }
    if (m == MOVE_FREE_PATH) {
        // With no frames, wrap would divide by zero.
        if (freeFrames_ == 0) return {px, py};
        const auto n = static_cast<std::int64_t>(freeFrames_);
        // A negative offset in the file must not index before the path: the counter wraps.
        const std::int64_t t = static_cast<std::int64_t>(frame) + freeFrameOffset;
        std::int64_t k;
        if (pathLoop) {
            k = wrap(t, n);
        } else {
            k = wrap(t, 2 * n);
            // The second half mirrors the first: with n 4, k 4, 5, 6, 7 become 3, 2, 1, 0, so each
            // end is held for two frames.
            if (k >= n) k = 2 * n - 1 - k;
        }
        const auto i = static_cast<std::size_t>(k);
        return {px + freeXArray[i], py + freeYArray[i] / COMP};
    }
    return {px, py};
}

void StepData::update(std::int32_t frame) {
    // Kept before the move, so that x - preX is the step's shift in this frame.
    preX = x;
    preY = y;
    Point p = positionAt(frame);
    x = p.x;
    y = p.y;
    behavior_->onUpdate();
    // Taken after onUpdate, so a state asked for there takes effect in the same frame. The pending
    // state is emptied before the view is told, so a deferred request made by the view waits for
    // the next update instead of being wiped.
    if (pendingState_) {
        currentState_ = std::move(pendingState_);
        pendingState_.reset();
        tellView();
    }
}

void StepData::changeState(const std::string& state, bool immediately, bool canChangeToSameState) {
    if (currentState_ == state && !canChangeToSameState) return;
    if (immediately) {
        currentState_ = state;
        // A change still waiting is dropped, or it would override this one at the next update.
        pendingState_.reset();
        tellView();
    } else {
        pendingState_ = state;
    }
}

void StepData::tellView() {
    if (view_ && currentState_) view_->onStepDataChangeState(*currentState_);
}

double StepData::top() const { return behavior_->top(); }

bool StepData::isRespawnable() const { return behavior_->isRespawnable(); }

IItemView* StepData::itemView() const { return view_ ? view_->getItemView() : nullptr; }

void StepData::bind(IStepView& view) { view_ = &view; }

void StepData::unbind() {
    if (!view_) return;
    IStepView* v = view_;
    // Cleared before vanish, so that a call back into unbind from the view returns at once.
    view_ = nullptr;
    v->vanish();
}

void StepData::spawn() {
    if (!view_) return;
    behavior_->addOpeningEffect(*view_);
    ghost = false;
    behavior_->animationOnSpawn(*view_);
}

// Positive values move the step left and up. Base, current and previous position shift together:
// otherwise the next update would jump back to the old base, and x - preX would include the
// scroll.
void StepData::scroll(double vx, double vy) {
    x -= vx;
    y -= vy;
    px -= vx;
    py -= vy;
    preX -= vx;
    preY -= vy;
}

// The width of the whole path, not of the step where it is now: radius 30 and moveRadius 60 give
// 180 for a circle and 60 for a vertical path. The flex motions count their full reach whatever
// their angles.
double StepData::getAreaWidth() const {
    if (motionIs(motion, {MOVE_HORIZONTAL, MOVE_CIRCLE, MOVE_ARCH, MOVE_CRESCENT, MOVE_FLEX_LINE, MOVE_FLEX_ARCH}))
        return 2 * (radius + moveRadius);
    if (motionIs(motion, {MOVE_FREE_PATH})) return 2 * radius + (freeMaxX_ - freeMinX_);
    return 2 * radius;
}

double StepData::getAreaHeight() const {
    if (motionIs(motion, {MOVE_VERTICAL, MOVE_CIRCLE, MOVE_FLEX_LINE, MOVE_FLEX_ARCH}))
        return 2 * (radius + moveRadius) / COMP;
    // An arch strays R / 3 above and below its centre at a COMP of 1.5, hence half the moveRadius.
    if (motionIs(motion, {MOVE_ARCH, MOVE_CRESCENT})) return 2 * (radius + moveRadius / 2) / COMP;
    if (motionIs(motion, {MOVE_FREE_PATH})) return (2 * radius + (freeMaxY_ - freeMinY_)) / COMP;
    return 2 * radius / COMP;
}

Rect StepData::getAreaRect() const {
    const double w = getAreaWidth();
    const double h = getAreaHeight();
    return Rect{px - w / 2, py - h / 2, w, h};
}

// The start step's rectangle spans the full width, so its x position does not matter to a
// visibility test. UNBOUNDED is an eighth of the largest double, so twice that is still finite.
Rect StepData::enlargeForView(Rect r) const {
    if (type_ == TYPE_BEGIN) {
        r.moveTop(-BEGIN_VIEW_MARGIN);
        r.x = -Rect::UNBOUNDED;
        r.width = 2 * Rect::UNBOUNDED;
    } else {
        r = behavior_->calcViewRectFromArea(r);
    }
    // Room for the item comes on top of the behavior's own enlargement, and the bottom edge stays.
    if (itemIsAvailable) r.moveTop(-ITEM_VIEW_MARGIN);
    return r;
}

Rect StepData::getViewRect() const { return enlargeForView(getAreaRect()); }

Rect StepData::getScreenViewSize() const {
    // Built from the current x and y, whereas getViewRect covers the whole path around px and py.
    // x counts from the middle of the screen.
    return enlargeForView(Rect{SCREEN_CENTER_X + x - radius, y - radius / COMP, 2 * radius, 2 * radius / COMP});
}

// At a COMP of 1.5, a point 40 across and 20 down is hypot(40, 30) = 50 away.
double StepData::distance(double tx, double ty) const { return std::hypot(tx - x, COMP * (ty - y)); }

bool StepData::contains(double tx, double ty) const { return distance(tx, ty) <= radius; }

// The type text picks the shape and the cast has to agree with it; an actor failing either counts
// as no contact. Touching the edge is contact.
bool StepData::containsActor(const IActor& actor) const {
    const std::string shape = actor.type();
    if (shape == IActor::CYLINDER) {
        const auto* c = dynamic_cast<const ICylinderActor*>(&actor);
        return c && distance(c->x(), c->y()) <= radius + c->radius();
    }
    if (shape == IActor::RECTANGULAR) {
        const auto* r = dynamic_cast<const IRectangularActor*>(&actor);
        return r && distanceToRect(x, y, r->xyArea()) <= radius;
    }
    return false;
}

// How deep the actor reaches into the step: radius 50, actor radius 20 and distance 60 give 10. An
// exact touch gives 0, although containsActor is true for it.
double StepData::intersectActor(const IActor& actor) const {
    const std::string shape = actor.type();
    if (shape == IActor::CYLINDER) {
        const auto* c = dynamic_cast<const ICylinderActor*>(&actor);
        return c ? std::max(0.0, radius + c->radius() - distance(c->x(), c->y())) : 0.0;
    }
    if (shape == IActor::RECTANGULAR) {
        const auto* r = dynamic_cast<const IRectangularActor*>(&actor);
        return r ? std::max(0.0, radius - distanceToRect(x, y, r->xyArea())) : 0.0;
    }
    return 0.0;
}

}  // namespace rabbit
