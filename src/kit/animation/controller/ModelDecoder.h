// ModelDecoder: a 3D model entry (a signed model zip) decoded to the rabbit's motion controller of
// its name (MotionControllerFactory), which the provider serves as getModel3D<MotionController>.
// The records layer has no decoder of its own for models: the run registers this one.
#pragma once

#include "assets/AssetDecoder.h"

namespace rabbit {

class AssetDecoders;

class ModelDecoder : public AssetDecoder {
public:
    platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) override;

    // Sets a model decoder as the table's decoder of MODEL3D (AssetDecoders::current() for the run).
    static void registerWith(AssetDecoders& decoders);
};

}  // namespace rabbit
