// AssetDecoders: the decoder of each asset kind for one run, found by the entry's AssetType. The
// kinds the records layer reads itself are there from the start; a kind whose decoder needs a
// layer above (the 3D models) is added by that layer when the run sets up.
#pragma once

#include <map>
#include <memory>

#include "assets/AssetDecoder.h"
#include "assets/AssetType.h"

namespace rabbit {

class AssetDecoders {
public:
    // The records layer's decoders: pictures, sprite sheets, sounds, music, XML, JSON, timelines.
    AssetDecoders();

    // The table of the current run (ApplicationContext), made on first use; it ends with the run.
    static AssetDecoders& current();

    // Sets the decoder of a kind, replacing any; null removes it.
    void add(const AssetType& type, std::shared_ptr<AssetDecoder> decoder);
    // The decoder of a kind, or null when the run has none for it.
    std::shared_ptr<AssetDecoder> find(const AssetType& type) const;

private:
    // By the kind's single instance: AssetType compares by identity.
    std::map<const AssetType*, std::shared_ptr<AssetDecoder>> decoders_;
};

}  // namespace rabbit
