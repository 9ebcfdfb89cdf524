// EffectActor: the common make of the play's short-lived effects: a cylinder actor of the effect
// pool whose pictures come from the game asset group (through the level media) and whose graphic
// it scales and fades as it runs.
#pragma once

#include <memory>
#include <string>

#include "game/actor/CylinderActor.h"

namespace rabbit {

class IPicture;

class EffectActor : public CylinderActor {
public:
    // Both scales of the graphic.
    void setScale(double s);
    double scale() const;

protected:
    EffectActor() = default;
    // Registers in the effect pool and the graphic in the layer.
    void registerEffect(const char* layer);
    // A picture (frame 0) or a frame clip of the game group, added on top of the graphic.
    std::shared_ptr<IPicture> addImage(const std::string& name);
    std::shared_ptr<IPicture> addClip(const std::string& name);
    // Puts a picture's pivot at its centre (pictures that draw nothing have none).
    static void centrePivot(IPicture& picture);
};

}  // namespace rabbit
