/*
 * Plays the one sequence named at construction and, when it ends, returns to standing with a sleep
 * count of 0, so the wait for sleep begins afresh.
 */
#include "scene/title/rabbit/AreaSelectGenericMotion.h"

#include <memory>

#include "scene/title/rabbit/AreaSelectStayState.h"

namespace rabbit {

AreaSelectGenericMotion::AreaSelectGenericMotion(std::string label)
    : AreaSelectBaseState(AnimationStateLockKind::SOFT, AnimationStatePlaceKind::AREA_SELECT), label_(std::move(label)) {}

void AreaSelectGenericMotion::initialize() { changeViewLabel(label_); }

void AreaSelectGenericMotion::view_sequenceEndHandler() { changeState(std::make_shared<AreaSelectStayState>(0)); }

}  // namespace rabbit
