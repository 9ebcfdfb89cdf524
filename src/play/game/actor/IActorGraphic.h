// IActorGraphic: the 2D container of an actor's pictures (opacity, scale, children).
#pragma once

#include <cstddef>
#include <memory>

#include "game/actor/IPicture.h"

namespace rabbit {

class IActorGraphic : public IPicture {
public:
    // Adds the picture on top of the container's children; the container keeps it alive.
    virtual void addChild(std::shared_ptr<IPicture> child) = 0;
    virtual std::size_t numChildren() const = 0;
    virtual IPicture& childAt(std::size_t index) const = 0;
};

}  // namespace rabbit
