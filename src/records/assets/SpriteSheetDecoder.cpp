/*
 * Loads a sprite sheet from two files: the atlas description, read and parsed within the call, and
 * the image, which TextureDecoder may deliver on a later turn. Shared pointers carry both into a
 * continuation that builds the atlas and then registers pivots from the same description.
 */
#include "assets/SpriteSheetDecoder.h"

#include <pugixml.hpp>

#include "assets/AssetFiles.h"
#include "assets/AssetProvider.h"
#include "assets/TextureDecoder.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureAtlas.h"

namespace rabbit {

platform::Promise<void> SpriteSheetDecoder::decode(const Asset& entry, AssetProvider& provider) {
    const std::string name = entry.getName();
    // The atlas description first: a sheet whose description does not parse loads no image.
    const auto atlasFile = AssetProvider::resolveLocal(entry.atlasPathOf(entry.getLocal()));
    AssetFiles::trace("Load XML ...", atlasFile);
    platform::Bytes atlasText = AssetFiles::readEnciphered(atlasFile, name);
    auto xml = std::make_shared<std::string>(platform::toString(atlasText));
    pugi::xml_document probe;
    if (!probe.load_buffer(xml->data(), xml->size()))
        throw AssetFiles::error(name + ": the atlas description is not XML", "ParseError");
    AssetFiles::trace("Load XML Complete", atlasFile);
    // The image goes to the atlas, never into the provider's single pictures.
    auto image = std::make_shared<std::shared_ptr<platform::Texture>>();
    auto stored = TextureDecoder::decodeImage(entry, AssetProvider::resolveLocal(entry.getLocal()), provider,
                                              [image](std::shared_ptr<platform::Texture> texture) { *image = std::move(texture); });
    AssetProvider* target = &provider;
    return provider.bound(stored).then([target, name, image, xml] {
        target->addTextureAtlas(name, std::make_shared<platform::TextureAtlas>(*image, *xml, name));
        // probe ended with decode's own call, so the text is parsed afresh; it has already parsed
        // once, hence no check here.
        pugi::xml_document doc;
        doc.load_buffer(xml->data(), xml->size());
        for (pugi::xml_node sub : doc.document_element().children()) {
            std::string n = sub.attribute("name").as_string();
            // "RUN0000" gives the pivot of "RUN", while "RUN0001" is skipped. The size test comes
            // first because size() - 4 would wrap on a shorter name.
            if (n.size() < 4 || n.compare(n.size() - 4, 4, "0000") != 0) continue;
            target->addPivot(n.substr(0, n.size() - 4), {sub.attribute("pivotX").as_double(0), sub.attribute("pivotY").as_double(0)});
        }
    });
}

}  // namespace rabbit
