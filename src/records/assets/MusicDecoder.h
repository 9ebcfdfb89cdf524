// MusicDecoder: a music entry: its sound file and the loop point of its options ("marker",
// "span"), served by getBGM.
#pragma once

#include "assets/AssetDecoder.h"

namespace rabbit {

class MusicDecoder : public AssetDecoder {
public:
    platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) override;
};

}  // namespace rabbit
