/*
 * Maps a type text from the catalogue to the one shared instance of its kind, so that callers can
 * compare kinds by address.
 */
#include "assets/AssetType.h"

#include "utils/ValueConversion.h"

namespace rabbit {

// The candidates are passed as pointers and the result is a reference to one of them, never a
// copy.
const AssetType& AssetType::fromString(std::string_view text) {
    return ValueConversion::byName<AssetType>({&XML, &PNG_SPRITE_SHEET, &PACKED_SPRITE_SHEET, &PNG_TEXTURE,
                                               &PACKED_TEXTURE, &SE, &BGM, &REEL_TIMELINE, &MODEL3D, &JSON},
                                              text);
}

}  // namespace rabbit
