// SpriteSheetDecoder: a sprite sheet entry: its image (a PNG or a packed texture) and, beside it,
// its enciphered atlas description. The pictures are served by name through getTexture, getImage
// and getClip, the sheet by getTextureAtlas; every picture "<base>0000" gives its base name its pivot.
#pragma once

#include "assets/AssetDecoder.h"

namespace rabbit {

class SpriteSheetDecoder : public AssetDecoder {
public:
    platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) override;
};

}  // namespace rabbit
