/*
 * Keeps the goal in two positions: px, py are the source, and update copies them over x, y. scroll
 * shifts both pairs, so rectangles read between updates already reflect the camera. The view is a
 * borrowed pointer that bind sets and unbind clears, and playEffect needs it set.
 */
#include "game/level/GoalData.h"

#include <memory>

#include "game/IRabbitGameBody.h"
#include "game/YCompression.h"
#include "game/actor/IGoalView.h"
#include "game/actor/IPlayActorFactory.h"
#include "game/level/JsonConvert.h"
#include "platform/runtime/Error.h"

namespace rabbit {

GoalData::GoalData(const nlohmann::json* data) {
    if (!data || data->is_null()) return;
    if (!data->is_object()) throw platform::Error("goal data: expected an object, got " + JsonConvert::kindName(*data));
    // A table of member pointers lets one loop fill all six fields; an absent key keeps the
    // field's default.
    const std::pair<const char*, double GoalData::*> fields[] = {{"px", &GoalData::px}, {"py", &GoalData::py},
                                                                 {"x", &GoalData::x},   {"y", &GoalData::y},
                                                                 {"z", &GoalData::z},   {"height", &GoalData::height}};
    for (const auto& [key, field] : fields) {
        auto it = data->find(key);
        if (it == data->end()) continue;
        try {
            this->*field = JsonConvert::requireNumber(*it);
        } catch (const JsonConvert::Mismatch& e) {
            // The key is put in front, so an array under "px" reports "px: expected a number, got
            // an array".
            throw platform::Error(std::string(key) + ": " + e.what());
        }
    }
}

void GoalData::update(int) {
    x = px;
    y = py;
}

void GoalData::scroll(double vx, double vy) {
    x -= vx;
    y -= vy;
    px -= vx;
    py -= vy;
}

void GoalData::unbind() {
    if (!view_) return;
    IGoalView* v = view_;
    // Cleared before vanish, so isVisible is already false during that call and a nested unbind
    // returns at once.
    view_ = nullptr;
    v->vanish();
}

Rect GoalData::getAreaRect() const {
    // Centred on px and ending at py, since the height equals the distance taken off py.
    return Rect{px - AREA_WIDTH / 2, py - SCREEN_HEIGHT * YCompression::FACTOR, AREA_WIDTH, SCREEN_HEIGHT * YCompression::FACTOR};
}

Rect GoalData::getViewRect() const {
    // The top works out as y + py / FACTOR - 1280; with y and py both 0 the rectangle runs from
    // -1280 to 30.
    return Rect{0, y + (py - SCREEN_HEIGHT * YCompression::FACTOR) / YCompression::FACTOR, AREA_WIDTH, SCREEN_HEIGHT + VIEW_BOTTOM_MARGIN};
}

void GoalData::playEffect(double effectX) {
    if (!view_) throw platform::Error("GoalData.playEffect: the goal view is not shown");
    IRabbitGameBody* body = view_->scene();
    if (!body) throw platform::Error("GoalData.playEffect: the goal view belongs to no play");
    auto effect = body->actorFactory().newReelGoalEffect();
    effect->setX(effectX);
    effect->setY(view_->y() - EFFECT_OFFSET_Y);
    view_->addObject(std::move(effect));
}

}  // namespace rabbit
