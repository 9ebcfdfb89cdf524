// IStepLayerPosition: what the title rabbit reads of the title scenery: where its step layer has
// slid to, which shifts rabbit space on screen.
#pragma once

namespace rabbit {

class IStepLayerPosition {
public:
    virtual ~IStepLayerPosition() = default;
    // The step layer's x in the coordinates of the scene's background layer.
    virtual double getStepLayerX() const = 0;
};

}  // namespace rabbit
