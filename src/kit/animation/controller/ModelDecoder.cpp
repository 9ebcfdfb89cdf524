/*
 * Turns a model entry into a controller held by the provider: the file is read and loaded, the
 * factory makes the controller for the entry's name, and the provider receives it under that name.
 */
#include "animation/controller/ModelDecoder.h"

#include "animation/controller/MotionControllerFactory.h"
#include "assets/AssetDecoders.h"
#include "assets/AssetFiles.h"
#include "assets/AssetProvider.h"
#include "platform/scene3d/Model3D.h"
#include "platform/scene3d/ModelLoader3D.h"

namespace rabbit {

platform::Promise<void> ModelDecoder::decode(const Asset& entry, AssetProvider& provider) {
    // Copied out so that the later callback does not depend on the entry still being there.
    const std::string name = entry.getName();
    const std::filesystem::path file = AssetProvider::resolveLocal(entry.getLocal());
    AssetFiles::trace("Load Model3D ...", file);
    // The callback works on the provider itself, not a copy, so the provider must still exist when
    // it runs.
    AssetProvider* target = &provider;
    return provider.bound(platform::ModelLoader3D::load(AssetFiles::readSigned(file), name))
        .then([target, name, file](const std::shared_ptr<platform::Model3D>& model) {
            auto controller = MotionControllerFactory::make(name, model);
            AssetFiles::trace("Load Model3D Complete", file);
            target->addModel3D(name, std::move(controller));
        });
}

void ModelDecoder::registerWith(AssetDecoders& decoders) { decoders.add(AssetType::MODEL3D, std::make_shared<ModelDecoder>()); }

}  // namespace rabbit
