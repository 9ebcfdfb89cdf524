/*
 * Reads a signed timeline bundle within the call and lets the platform loader build the timeline.
 * The provider receives it in a continuation, so it is not available when decode returns.
 */
#include "assets/TimelineDecoder.h"

#include "assets/AssetFiles.h"
#include "assets/AssetProvider.h"
#include "platform/timeline/TimelineBundle.h"

namespace rabbit {

platform::Promise<void> TimelineDecoder::decode(const Asset& entry, AssetProvider& provider) {
    const std::string name = entry.getName();
    const std::filesystem::path file = AssetProvider::resolveLocal(entry.getLocal());
    AssetFiles::trace("Load Reel Timeline ...", file);
    AssetProvider* target = &provider;
    return provider.bound(platform::TimelineBundle::load(AssetFiles::readSigned(file), name))
        .then(
            [target, name, file](const std::shared_ptr<const platform::Timeline>& timeline) {
                AssetFiles::trace("Load Reel Timeline Complete", file);
                target->addTimeline(name, timeline);
            },
            [file](const platform::Error& e) {
                AssetFiles::trace("Load Reel Timeline Failed", file);
                throw e;
            });
}

}  // namespace rabbit
