// ActorPool: one update group of the actor manager: its actors in order of registration, run,
// drawn and scrolled in that order, the vanished ones dropped at the end of each fixed step.
#pragma once

#include <memory>
#include <vector>

namespace rabbit {

class Actor;
class ActorManager;

class ActorPool {
public:
    explicit ActorPool(ActorManager* actors) : actors_(actors) {}

    ActorManager* actors() const { return actors_; }
    const std::vector<std::shared_ptr<Actor>>& container() const { return container_; }

    void addObject(std::shared_ptr<Actor> actor);
    // main() of each actor in order; an actor appended during the pass runs in it, after the others.
    void execute();
    void draw();
    void scroll(double dx, double dy);
    // Disposes and drops every actor that no longer exists; the others keep their order.
    void update();
    // Disposes every actor in order and drops them all.
    void dispose();

private:
    ActorManager* actors_;
    std::vector<std::shared_ptr<Actor>> container_;
};

}  // namespace rabbit
