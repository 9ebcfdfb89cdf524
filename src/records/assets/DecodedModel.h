// DecodedModel: what a 3D model entry decodes to, as the asset provider holds and serves it; the
// layer that registers the model decoder says what it is (getModel3D<T> gives it back as that).
#pragma once

namespace rabbit {

class DecodedModel {
public:
    virtual ~DecodedModel();

    // Called once the provider lets the model go (disposed, or the name loaded anew): stops
    // whatever the model still runs.
    virtual void dispose() = 0;
};

}  // namespace rabbit
