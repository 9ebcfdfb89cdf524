// IActor: what the level model needs of any actor of a play: its place, its shape name for the
// step hit tests, its graphic, and adding further actors to the same play.
#pragma once

#include <memory>
#include <string>

namespace rabbit {

class IActorGraphic;
class IRabbitGameBody;

class IActor {
public:
    // Shape names answered by type().
    static constexpr const char* CYLINDER = "cylinder";
    static constexpr const char* RECTANGULAR = "rectangular";

    virtual ~IActor() = default;

    virtual double x() const = 0;
    virtual void setX(double v) = 0;
    virtual double y() const = 0;
    virtual void setY(double v) = 0;
    virtual double z() const = 0;
    virtual void setZ(double v) = 0;
    // Last tie-break of the depth sort: the larger is drawn in front.
    virtual int prio() const = 0;
    virtual void setPrio(int v) = 0;
    // "cylinder", "rectangular", or "" for a plain actor.
    virtual std::string type() const = 0;
    virtual IActorGraphic& graphic() = 0;
    // The game body that owns the play's actor manager.
    virtual IRabbitGameBody* scene() const = 0;

    // Adds another actor to the same actor manager (which takes ownership, runs its
    // initialisation at once) and returns it.
    virtual IActor& addObject(std::unique_ptr<IActor> actor) = 0;
    // Marks the actor for removal at the end of the fixed step; harmless when already marked.
    virtual void vanish() = 0;
    virtual bool exists() const = 0;
};

}  // namespace rabbit
