// TextureDecoder: a single picture entry, a PNG (signed, or plain with "non_encrypted") or a
// packed GPU texture, served by getTexture under the entry's name with the pivot (0, 0).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "assets/AssetDecoder.h"

namespace platform {
class Texture;
}

namespace rabbit {

class TextureDecoder : public AssetDecoder {
public:
    using Store = std::function<void(std::shared_ptr<platform::Texture>)>;

    platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) override;

    // The image of a picture or sprite sheet entry, made with the entry's texture options from
    // `file` and handed to `store`: at once for a PNG, on a later turn (bound to the provider) for
    // a packed texture.
    static platform::Promise<void> decodeImage(const Asset& entry, const std::filesystem::path& file,
                                               AssetProvider& provider, Store store);
};

}  // namespace rabbit
