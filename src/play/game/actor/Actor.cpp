/*
 * Gives actors their link to the manager, their state switch and the life of their graphic.
 * Registering and adding go through the manager, so they throw until addObject has set it.
 */
#include "game/actor/Actor.h"

#include "game/actor/ActorManager.h"
#include "platform/runtime/Error.h"

namespace rabbit {

Actor::Actor() : graphic_(std::make_shared<ActorGraphic>(this)) {}

// Virtual calls no longer reach a subclass here, so only Actor's own dispose runs.
Actor::~Actor() { dispose(); }

IActorGraphic& Actor::graphic() {
    if (!graphic_) throw platform::Error::named("IllegalOperationError", "[Actor] graphic used after dispose");
    return *graphic_;
}

IRabbitGameBody* Actor::scene() const { return actors_ ? actors_->scene() : nullptr; }

void Actor::draw() {
    if (graphic_) graphic_->platform::Sprite::setPosition(x_, y_ + z_);
}

void Actor::scroll(double dx, double dy) {
    x_ -= dx;
    y_ -= dy;
}

void Actor::dispose() {
    if (!graphic_) return;
    // The member is emptied first, so a nested dispose during the removal returns at once, and the
    // local keeps the graphic alive until the end.
    auto g = std::move(graphic_);
    graphic_.reset();
    // Whoever still holds the graphic must not reach the actor through it.
    g->actor_ = nullptr;
    g->removeFromParent(true);
    g->dispose();
}

void Actor::changeState(State next, bool execute) {
    state_ = std::move(next);
    // Reset before the handler runs, so a count the handler sets itself is kept.
    count_ = 0;
    if (execute && state_) {
        // The handler may switch the state again: run a copy so the running one stays alive.
        State running = state_;
        running();
    }
}

namespace {
ActorManager& managerOf(ActorManager* m, const char* what) {
    if (!m) throw platform::Error::named("IllegalOperationError", std::string("[Actor] ") + what + " before the actor was added");
    return *m;
}
}  // namespace

void Actor::registerActor(const std::string& pool) { managerOf(actors_, "registerActor").registerActor(*this, pool); }

void Actor::registerGraphic(const std::string& layer) {
    if (!graphic_) throw platform::Error::named("IllegalOperationError", "[Actor] registerGraphic after dispose");
    managerOf(actors_, "registerGraphic").registerGraphic(graphic_, layer);
}

IActor& Actor::addObject(std::unique_ptr<IActor> actor) { return managerOf(actors_, "addObject").addObject(std::move(actor)); }

}  // namespace rabbit
