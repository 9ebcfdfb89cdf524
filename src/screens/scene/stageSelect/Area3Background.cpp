/*
 * Asks for the fourth island row without the highlight, with rate 0.45 for the first row.
 */
#include "scene/stageSelect/Area3Background.h"

namespace rabbit {

void Area3Background::initScrollParts() { addIslandScenery(0.45, true, false); }

}  // namespace rabbit
