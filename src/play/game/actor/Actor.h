// Actor: the base of everything that moves or is drawn in a play: a world position, a state
// handler with its step counter, and a 2D graphic placed at (x, y + z). The actor manager of the
// play owns it once it is added and has registered in a pool.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/YCompression.h"
#include "game/actor/ActorGraphic.h"
#include "game/actor/IActor.h"
#include "game/level/Point.h"
#include "game/level/Rect.h"

namespace rabbit {

class ActorManager;

class Actor : public virtual IActor, public std::enable_shared_from_this<Actor> {
public:
    // Ground distances along y are this many times their screen length.
    static constexpr double COMP = YCompression::FACTOR;

    using State = std::function<void()>;

    ~Actor() override;
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    // The manager that owns the actor; null until addObject.
    ActorManager* actors() const { return actors_; }

    double x() const override { return x_; }
    void setX(double v) override { x_ = v; }
    double y() const override { return y_; }
    void setY(double v) override { y_ = v; }
    double z() const override { return z_; }
    void setZ(double v) override { z_ = v; }
    int prio() const override { return prio_; }
    void setPrio(int v) override { prio_ = v; }
    int count() const { return count_; }
    void setCount(int v) { count_ = v; }
    const State& state() const { return state_; }

    // The actor's container; throws once the actor was disposed.
    IActorGraphic& graphic() override;
    // Null after dispose().
    const std::shared_ptr<ActorGraphic>& actorGraphic() const { return graphic_; }

    // Height of the actor's top, for the depth sort.
    virtual double top() const { return z_; }
    // The game body that owns the manager (null before addObject).
    IRabbitGameBody* scene() const override;
    // Shape name for the step hit tests: "" for a plain actor.
    std::string type() const override { return ""; }
    // The point whose y is the depth-sort key.
    virtual Point getGraphicCriterion() const { return {x_, y_}; }
    // The height compared with another actor's top when their ground bounds overlap.
    virtual double getZCriterion() const { return z_; }
    // Rectangle on the ground plane, in screen units, for the overlap test of the depth sort.
    virtual Rect getXYBounds() const { return {x_, y_, 0, 0}; }

    // Called once by addObject: register in a pool and a layer, build the pictures.
    virtual void initialize() {}
    // Once per fixed step, by the actor's pool.
    virtual void main() {}
    // Once per drawn frame.
    virtual void draw();
    // A camera move. Actors keeping further world positions override it and call this one.
    virtual void scroll(double dx, double dy);
    // Removes the graphic from its parent, disposing it with its children; twice does nothing.
    virtual void dispose();

    void registerActor(const std::string& pool);
    void registerGraphic(const std::string& layer);
    // Adds another actor to this actor's manager; throws before this actor was added.
    IActor& addObject(std::unique_ptr<IActor> actor) override;
    void vanish() override { deleteflag_ = true; }
    bool exists() const override { return !deleteflag_; }

protected:
    // Only subclasses make actors: a plain Actor is no thing of a play.
    Actor();
    // Sets the handler, restarts the step counter and, with execute, runs the handler at once.
    void changeState(State next, bool execute = true);

    double x_ = 0, y_ = 0, z_ = 0;
    State state_;
    int count_ = 0;
    int prio_ = 0;

private:
    friend class ActorManager;
    ActorManager* actors_ = nullptr;
    bool deleteflag_ = false;
    // Registered in a pool of its manager.
    bool pooled_ = false;
    std::shared_ptr<ActorGraphic> graphic_;
};

}  // namespace rabbit
