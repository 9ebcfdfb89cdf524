// Texture atlas XML (the sprite sheets' descriptions): the description is read or refused, and
// every picture it names gives its region, frame and pivot, and a texture inside the atlas.
#include "FuzzInput.h"
#include "platform/display/Texture.h"
#include "platform/display/TextureAtlas.h"
#include "platform/runtime/Error.h"

using fuzzing::FuzzInput;
using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in(data, size);
    // The first byte picks the atlas image's size (16 to 128 pixels a side: the image is filled
    // pixel by pixel for every input).
    const double side = 16.0 * (1 + in.mode() % 8);
    std::shared_ptr<TextureAtlas> atlas;
    try {
        atlas = std::make_shared<TextureAtlas>(Texture::empty(side, side), std::string(in.rest().text()), "FUZZ_ATLAS");
    } catch (const Error&) {
        return 0;
    }
    for (const std::string& name : atlas->getNames()) {
        (void)atlas->getRegion(name);
        (void)atlas->getFrame(name);
        (void)atlas->getPivot(name);
        if (auto texture = atlas->getTexture(name)) {
            if (!(texture->width() >= 0) || !(texture->height() >= 0)) FuzzInput::fail("a picture of negative size");
        } else {
            FuzzInput::fail("a listed picture has no texture: " + name);
        }
    }
    (void)atlas->getTextures("");
    return 0;
}
