/*
 * Turns a picture file into a texture for two callers: single picture entries, which decode stores
 * by name, and sprite sheets, which pass their own store callback to decodeImage. The entry's type
 * picks the path. A packed texture finishes in a continuation bound to the provider, while a PNG
 * is made and stored before the call returns.
 */
#include "assets/TextureDecoder.h"

#include "assets/AssetFiles.h"
#include "assets/AssetProvider.h"
#include "platform/display/Texture.h"

namespace rabbit {

platform::Promise<void> TextureDecoder::decode(const Asset& entry, AssetProvider& provider) {
    const std::string name = entry.getName();
    // The callback may run after decode has returned, so it holds a pointer to the provider and
    // its own copy of the name.
    AssetProvider* target = &provider;
    return decodeImage(entry, AssetProvider::resolveLocal(entry.getLocal()), provider,
                       [target, name](std::shared_ptr<platform::Texture> texture) {
                           target->addTexture(name, std::move(texture));
                           target->addPivot(name, {0, 0});
                       });
}

platform::Promise<void> TextureDecoder::decodeImage(const Asset& entry, const std::filesystem::path& file,
                                                    AssetProvider& provider, Store store) {
    const std::string& name = entry.getName();
    platform::TextureOptions options;
    options.scale = entry.optionNumber("scale", 1);
    options.repeat = entry.optionBool("repeat", false);
    const bool packed = entry.getType() == AssetType::PACKED_TEXTURE || entry.getType() == AssetType::PACKED_SPRITE_SHEET;
    if (packed) {
        // Each path reads its own option for mip maps, "useMipMaps" here and "generateMipMaps" for
        // a PNG; both default to true.
        options.mipMapping = entry.optionBool("useMipMaps", true);
        AssetFiles::trace("Load PackedTexture ...", file);
        platform::Bytes bytes = AssetFiles::readSigned(file);
        return provider.bound(platform::Texture::fromCompressedData(platform::textOf(bytes), options, name))
            .then([store, file](const std::shared_ptr<platform::Texture>& texture) {
                AssetFiles::trace("Load PackedTexture Complete", file);
                store(texture);
            });
    }
    options.mipMapping = entry.optionBool("generateMipMaps", true);
    options.optimizeForRenderToTexture = entry.optionBool("optimizeForRenderToTexture", false);
    options.format = entry.optionText("format", "bgra");
    AssetFiles::trace("Load PNGTexture ...", file);
    platform::Bytes bytes = entry.optionBool("non_encrypted", false) ? AssetFiles::readPlain(file) : AssetFiles::readSigned(file);
    std::shared_ptr<platform::Texture> texture;
    // The catch only adds a trace line. The exception then leaves decodeImage directly, not as a
    // rejected promise, and store is not called.
    try {
        texture = platform::Texture::fromPngBytes(platform::textOf(bytes), options, name);
    } catch (...) {
        AssetFiles::trace("Load PNGTexture Failed", file);
        throw;
    }
    AssetFiles::trace("Load PNGTexture Complete", file);
    store(std::move(texture));
    return platform::Promise<void>::resolved();
}

}  // namespace rabbit
