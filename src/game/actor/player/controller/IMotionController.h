// IMotionController: a rabbit model controller as the asset provider holds it: the loaded model it
// drives and its disposal. The controller classes (one per character model) implement it.
#pragma once

#include <memory>

namespace platform {
class Model3D;
}

namespace rabbit {

class IMotionController {
public:
    virtual ~IMotionController() = default;
    // The model root given at construction.
    virtual const std::shared_ptr<platform::Model3D>& model() const = 0;
    // Stops listening to the model and its animation; frees nothing, so initialize may start the
    // same controller again.
    virtual void dispose() = 0;
};

}  // namespace rabbit
