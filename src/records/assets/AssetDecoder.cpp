/*
 * Defines the decoder interface's destructor out of line, in one place.
 */
#include "assets/AssetDecoder.h"

namespace rabbit {

AssetDecoder::~AssetDecoder() = default;

}  // namespace rabbit
