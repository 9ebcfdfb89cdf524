#include "game/actor/ActorPool.h"

#include "game/actor/Actor.h"

namespace rabbit {

// Every walk reads the length anew and holds the actor it calls: actors append to the list while
// it is walked, which may move its storage.

void ActorPool::addObject(std::shared_ptr<Actor> actor) { container_.push_back(std::move(actor)); }

void ActorPool::execute() {
    for (std::size_t i = 0; i < container_.size(); ++i) {
        std::shared_ptr<Actor> a = container_[i];
        a->main();
    }
}

void ActorPool::draw() {
    for (std::size_t i = 0; i < container_.size(); ++i) {
        std::shared_ptr<Actor> a = container_[i];
        a->draw();
    }
}

void ActorPool::scroll(double dx, double dy) {
    for (std::size_t i = 0; i < container_.size(); ++i) {
        std::shared_ptr<Actor> a = container_[i];
        a->scroll(dx, dy);
    }
}

void ActorPool::update() {
    std::vector<std::shared_ptr<Actor>> kept;
    kept.reserve(container_.size());
    for (std::size_t i = 0; i < container_.size(); ++i) {
        std::shared_ptr<Actor> a = container_[i];
        if (a->exists())
            kept.push_back(std::move(a));
        else
            a->dispose();
    }
    container_.swap(kept);
}

void ActorPool::dispose() {
    for (std::size_t i = 0; i < container_.size(); ++i) {
        std::shared_ptr<Actor> a = container_[i];
        a->dispose();
    }
    container_.clear();
}

}  // namespace rabbit
