/*
 * Reads a sound entry's signed file and decodes it within the call, so decode hands back a promise
 * that is already resolved.
 */
#include "assets/SoundDecoder.h"

#include "assets/AssetFiles.h"
#include "assets/AssetProvider.h"

namespace rabbit {

std::shared_ptr<const platform::SoundClip> SoundDecoder::clipOf(const Asset& entry) {
    const std::filesystem::path file = AssetProvider::resolveLocal(entry.getLocal());
    AssetFiles::trace("Load Sound ...", file);
    auto clip = platform::SoundClip::decode(AssetFiles::readSigned(file), entry.getName());
    AssetFiles::trace("Load Sound Complete", file);
    return clip;
}

platform::Promise<void> SoundDecoder::decode(const Asset& entry, AssetProvider& provider) {
    // clipOf runs before addSound, so a failed read or decode stores nothing.
    provider.addSound(entry.getName(), clipOf(entry));
    return platform::Promise<void>::resolved();
}

}  // namespace rabbit
