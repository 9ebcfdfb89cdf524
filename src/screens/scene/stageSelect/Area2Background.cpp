/*
 * Asks for the fourth island row and the highlight, with rate 0.42 for the first row.
 */
#include "scene/stageSelect/Area2Background.h"

namespace rabbit {

void Area2Background::initScrollParts() { addIslandScenery(0.42, true, true); }

}  // namespace rabbit
