// AssetDecoder: turns the local files of one kind of catalogue entry into what the asset provider
// serves under the entry's name.
#pragma once

#include "platform/runtime/Promise.h"

namespace rabbit {

class Asset;
class AssetProvider;

class AssetDecoder {
public:
    virtual ~AssetDecoder();

    // Reads the entry's files (already on the device) and puts what they hold in the provider;
    // settles once it is stored. A file that does not decode throws or rejects with an error
    // naming the entry. A step on a later turn is bound to the provider (AssetProvider::bound),
    // so none runs once the provider is disposed.
    virtual platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) = 0;
};

}  // namespace rabbit
