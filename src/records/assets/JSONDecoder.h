// JSONDecoder: a JSON entry (tables the game reads), enciphered, served by getJSON.
#pragma once

#include "assets/AssetDecoder.h"

namespace rabbit {

class JSONDecoder : public AssetDecoder {
public:
    platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) override;
};

}  // namespace rabbit
