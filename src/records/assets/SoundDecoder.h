// SoundDecoder: a sound effect entry (a signed sound file), served by getSound.
#pragma once

#include <memory>

#include "assets/AssetDecoder.h"
#include "platform/audio/SoundClip.h"

namespace rabbit {

class SoundDecoder : public AssetDecoder {
public:
    platform::Promise<void> decode(const Asset& entry, AssetProvider& provider) override;

    // The decoded clip of a sound or music entry's file.
    static std::shared_ptr<const platform::SoundClip> clipOf(const Asset& entry);
};

}  // namespace rabbit
