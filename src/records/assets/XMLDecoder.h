// XMLDecoder: an XML entry (a design document, a locale document), enciphered, served by getXML.
#pragma once

#include "assets/AssetDecoder.h"

namespace rabbit {

class XMLDecoder : public AssetDecoder {
public:
    platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) override;
};

}  // namespace rabbit
