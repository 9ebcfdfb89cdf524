/*
 * Builds a new single-colour picture on each request, from the size, pivot and colour listed under
 * its name, and counts the request.
 */
#include "support/level/SizedPictureMedia.h"

#include <vector>

#include "game/actor/ActorGraphic.h"
#include "game/actor/DisplayPicture.h"
#include "platform/display/Texture.h"

namespace testsupport {

std::shared_ptr<rabbit::IActorGraphic> SizedPictureMedia::newContainer() {
    return std::make_shared<rabbit::ActorGraphic>(nullptr);
}

std::shared_ptr<rabbit::IPicture> SizedPictureMedia::picture(const std::string& name) {
    ++made[name];
    const auto it = pictures.find(name);
    // Looked up with find, so asking for an unlisted name does not add it to the table the test
    // filled.
    const Picture p = it == pictures.end() ? Picture{} : it->second;
    return std::make_shared<rabbit::DisplayPicture>(
        name, std::vector{platform::Texture::fromColor(p.width, p.height, p.argb)}, p.pivotX, p.pivotY);
}

}  // namespace testsupport
