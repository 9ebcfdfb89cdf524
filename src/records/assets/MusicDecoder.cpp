/*
 * Builds a BGM from the entry's sound clip and loop options, then registers it with the provider
 * before returning a resolved promise.
 */
#include "assets/MusicDecoder.h"

#include "assets/AssetProvider.h"
#include "assets/SoundDecoder.h"
#include "media/BGM.h"

namespace rabbit {

platform::Promise<void> MusicDecoder::decode(const Asset& entry, AssetProvider& provider) {
    auto bgm = std::make_shared<BGM>();
    bgm->sound = SoundDecoder::clipOf(entry);
    // Each option is applied separately; an absent one leaves the value BGM starts with.
    if (auto m = entry.optionNumber("marker")) bgm->marker = *m;
    if (auto s = entry.optionNumber("span")) bgm->span = *s;
    provider.addBGM(entry.getName(), std::move(bgm));
    return platform::Promise<void>::resolved();
}

}  // namespace rabbit
